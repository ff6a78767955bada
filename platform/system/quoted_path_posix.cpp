// QuotedPath on POSIX (quoted.h): the separator is the slash, so a backslash in a path is
// an ordinary character and is escaped as in any text.
#include "platform/system/quoted.h"

namespace feldwerk {

std::string QuotedPath(std::string_view path) {
  return Quoted(path, Backslash::escaped);
}

}  // namespace feldwerk
