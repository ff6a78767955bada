// PathBackslash on POSIX (quoted.h): the separator is the slash, so a backslash in a path
// is an ordinary character and is escaped as in any text.
#include "platform/system/quoted.h"

namespace feldwerk {

Backslash PathBackslash() {
  return Backslash::escaped;
}

}  // namespace feldwerk
