// OpenToRead on POSIX (read_file.h): open with O_NONBLOCK and O_NOCTTY, again where a
// signal interrupts it.
#include "platform/system/read_file.h"

#include <fcntl.h>

#include <cerrno>

namespace feldwerk {

int OpenToRead(const std::string& path) {
  int fd;
  do {
    fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

}  // namespace feldwerk
