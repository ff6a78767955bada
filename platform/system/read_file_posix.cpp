// OpenToRead and AnotherUsersFile on POSIX (read_file.h): open with O_NONBLOCK and
// O_NOCTTY, again where a signal interrupts it; the owners and modes of fstat and stat
// under the rule of other_users_posix.h.
#include "platform/system/read_file.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "platform/system/other_users_posix.h"

namespace feldwerk {

int OpenToRead(const std::string& path) {
  int fd;
  do {
    fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

std::string AnotherUsersFile(int fd, const std::string& folder) {
  struct stat file {};
  struct stat where {};
  if (fstat(fd, &file) != 0 || stat(folder.c_str(), &where) != 0) return "";
  return AnotherUsersEntry(where, folder, file.st_uid);
}

}  // namespace feldwerk
