// FileKind and IsNotRegular (file_kind.h). The tests of the mode bits that a system lacks
// (Windows: links and sockets) are left out there.
#include "platform/system/file_kind.h"

#include <sys/stat.h>

namespace feldwerk {

std::string_view FileKind(unsigned mode) {
  if (S_ISREG(mode)) return {};
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a FIFO (named pipe)";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
#ifdef S_ISSOCK
  if (S_ISSOCK(mode)) return "a socket";
#endif
#ifdef S_ISLNK
  if (S_ISLNK(mode)) return "a symbolic link";
#endif
  return "a special file";
}

std::string IsNotRegular(std::string_view kind) {
  std::string text = " is ";
  text += kind;
  return text += ", not a regular file";
}

}  // namespace feldwerk
