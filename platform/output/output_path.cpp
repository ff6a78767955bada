// The checks of output_path.h, on POSIX calls: lstat and read_symlink to follow links, stat
// for what a path is, access for whether its folder may be written.
//
// access() asks with the real user's rights, which is what a program run by its user has;
// a read-only file system shows as a folder that is not writable.
//
// On Windows the checks are windows_files.h's: device names, folders and read-only files,
// with no links followed.
#include "platform/output/output_path.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/output/trace.h"
#include "platform/output/windows_files.h"

namespace feldwerk {
namespace {

// As many as the kernel follows before it gives up (ELOOP).
constexpr int kMaxLinks = 40;

}  // namespace

std::string FolderOf(const std::string& path) {
#ifdef _WIN32
  return windows_files::FolderOf(path);
#else
  const std::string folder = std::filesystem::path(path).parent_path().string();
  return folder.empty() ? "." : folder;
#endif
}

std::string NotRegularKind(unsigned mode) {
  if (S_ISREG(mode)) return "";
  if (S_ISDIR(mode)) return "a directory";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
#ifdef S_ISSOCK
  if (S_ISSOCK(mode)) return "a socket";
#endif
  return "not a regular file";
}

bool ResolveOutputPath(const std::string& path, std::string& target, std::string& why) {
#ifdef _WIN32
  (void)why;
  target = path;
  return true;
#else
  std::string current = path;
  for (int links = 0; links <= kMaxLinks; ++links) {
    struct stat st {};
    if (lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
      target = current;
      return true;
    }
    std::error_code error;
    const std::filesystem::path link = std::filesystem::read_symlink(current, error);
    if (error) {
      why = "the link " + trace::quoted(current) + " cannot be read: " + error.message();
      return false;
    }
    const std::string folder = FolderOf(current);
    current = link.is_absolute() || folder == "." ? link.string() : folder + "/" + link.string();
  }
  why = "more than " + std::to_string(kMaxLinks) + " symbolic links from " + trace::quoted(path);
  return false;
#endif
}

bool CheckOutputPath(const std::string& path, std::string& why) {
#ifdef _WIN32
  return windows_files::CheckOutputPath(path, why);
#else
  std::string target;
  if (!ResolveOutputPath(path, target, why)) return false;
  const std::string via =
      target == path ? "" : " (the link leads to " + trace::quoted(target) + ")";
  struct stat st {};
  if (stat(target.c_str(), &st) == 0) {
    if (const std::string kind = NotRegularKind(st.st_mode); !kind.empty()) {
      why = "it is " + kind + ", not a regular file" + via;
      return false;
    }
  }
  const std::string folder = FolderOf(target);
  if (stat(folder.c_str(), &st) != 0) {
    why = errno == ENOENT
              ? "the folder " + trace::quoted(folder) + " does not exist" + via
              : "the folder " + trace::quoted(folder) + ": " + std::strerror(errno) + via;
    return false;
  }
  if (!S_ISDIR(st.st_mode)) {
    why = trace::quoted(folder) + " is not a folder" + via;
    return false;
  }
  if (access(folder.c_str(), W_OK | X_OK) != 0) {
    why = "the folder " + trace::quoted(folder) + " is not writable: " + std::strerror(errno) + via;
    return false;
  }
  return true;
#endif
}

}  // namespace feldwerk
