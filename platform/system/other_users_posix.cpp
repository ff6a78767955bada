// AnotherUsersEntry (other_users_posix.h): the folder's mode and owner, the entry's owner
// and the effective user.
#include "platform/system/other_users_posix.h"

#include <unistd.h>

#include "platform/system/quoted.h"

namespace feldwerk {
namespace {

// Whether what owner owns is the user's own: the effective user's, or root's.
bool usersOwn(unsigned owner) {
  return owner == geteuid() || owner == 0;
}

// Whether another user may write to the folder.
bool othersMayWrite(const struct stat& folder) {
  if ((folder.st_mode & S_IWOTH) != 0) return true;
  return !usersOwn(folder.st_uid) && (folder.st_mode & S_IWUSR) != 0;
}

// What the folder is, in a reason about an entry of owner there.
std::string describe(const struct stat& folder, unsigned owner) {
  if ((folder.st_mode & S_IWOTH) != 0)
    return (folder.st_mode & S_ISVTX) != 0 ? "a sticky folder that everyone may write to"
                                           : "a folder that everyone may write to";
  if (folder.st_uid == owner) return "a folder of that user's";
  return "a folder of another user (uid " + std::to_string(folder.st_uid) +
         "), who may write to it";
}

}  // namespace

std::string AnotherUsersEntry(const struct stat& folder, const std::string& shownFolder,
                              unsigned owner) {
  if (usersOwn(owner) || !othersMayWrite(folder)) return "";
  return "belongs to another user (uid " + std::to_string(owner) + ") in " + Quoted(shownFolder) +
         ", " + describe(folder, owner);
}

}  // namespace feldwerk
