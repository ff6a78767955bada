// OpenOutputFile and OutputFileRemoved on POSIX (output_file.h), on the open folder of an
// OutputPlace (output_place_posix.h).
//
// A new file is made with O_EXCL, so nothing that stands at the name is opened by it.
// Where a file stands, it is looked at first (fstatat) and opened only when it may be
// written, without O_CREAT or O_TRUNC; what was opened is then asked on the handle
// (fstat) whether it is the file looked at and still one to write, and only then emptied.
// O_NOFOLLOW keeps a link planted at the name from being followed, and O_NONBLOCK keeps a
// FIFO swapped in from stopping the program (it is cleared again for the writes).
#include "platform/system/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/system/output_place_posix.h"

namespace feldwerk {
namespace {

constexpr int kOpenFlags = O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

// Times a file may vanish between being looked at and being opened before the place
// counts as changing under the program.
constexpr int kAttempts = 3;

// Whether the open file fd at the place may be written, asked on the handle; before is
// what fstatat saw at the name, nullptr for a file just made. False with the reason.
bool checkOpened(const OutputPlace& place, int fd, const struct stat* before, std::string& why) {
  struct stat st {};
  if (fstat(fd, &st) != 0) {
    why = std::strerror(errno);
    return false;
  }
  if (!CheckEntry(place, st, why)) return false;
  if (before != nullptr && (st.st_dev != before->st_dev || st.st_ino != before->st_ino)) {
    why = ChangedWhileChecked(place);
    return false;
  }
  return true;
}

// Empties a file that stood at the name and clears O_NONBLOCK; false with errno.
bool prepare(int fd, bool existed) {
  const int flags = fcntl(fd, F_GETFL);
  return (!existed || ftruncate(fd, 0) == 0) && flags >= 0 &&
         fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0;
}

}  // namespace

int OpenOutputFile(const std::string& path, std::string& why) {
  OutputPlace place;
  if (!ResolveOutputPath(path, place, why)) return -1;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    int fd = openat(place.folder, place.name.c_str(), kOpenFlags | O_CREAT | O_EXCL, 0666);
    struct stat before {};
    const bool existed = fd < 0 && errno == EEXIST;
    if (existed) {
      if (fstatat(place.folder, place.name.c_str(), &before, AT_SYMLINK_NOFOLLOW) != 0) continue;
      if (!CheckEntry(place, before, why)) return -1;
      fd = openat(place.folder, place.name.c_str(), kOpenFlags);
      if (fd < 0 && errno == ENOENT) continue;
      // A link (ELOOP) or a FIFO without a reader (ENXIO) where the regular file was.
      if (fd < 0 && (errno == ELOOP || errno == ENXIO)) {
        why = ChangedWhileChecked(place);
        return -1;
      }
    }
    if (fd < 0) {
      why = std::strerror(errno);
      return -1;
    }
    if (!checkOpened(place, fd, existed ? &before : nullptr, why)) {
      ::close(fd);
      return -1;
    }
    if (!prepare(fd, existed)) {
      why = std::strerror(errno);
      ::close(fd);
      return -1;
    }
    return fd;
  }
  why = ChangedWhileChecked(place);
  return -1;
}

bool OutputFileRemoved(int fd) {
  struct stat st {};
  return fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink == 0;
}

}  // namespace feldwerk
