// OpenToRead and AnotherUsersFile on Windows (read_file.h): the C runtime's _wopen on the
// path converted to UTF-16 (its narrow calls would read it in the ANSI code page). Windows
// never waits in opening a file and has neither FIFOs nor terminals under such names; the
// file is opened in binary mode and not handed on to child processes. A folder, which
// Windows opens as no file (EACCES), is told apart by _wstat64. No file is another user's
// in the sense of other_users_posix.h.
#include "platform/system/read_file.h"

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <cerrno>

#include "platform/system/native_text.h"

namespace feldwerk {

int OpenToRead(const std::string& path) {
  NativeText wide;
  if (!ToNative(path, wide)) {
    errno = EILSEQ;
    return -1;
  }
  const int fd = ::_wopen(wide.c_str(), O_RDONLY | O_BINARY | O_NOINHERIT);
  struct _stat64 info {};
  if (fd < 0 && errno == EACCES && ::_wstat64(wide.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
    errno = EISDIR;
  return fd;
}

std::string AnotherUsersFile(int, const std::string&) {
  return "";
}

}  // namespace feldwerk
