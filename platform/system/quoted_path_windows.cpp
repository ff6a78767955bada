// PathBackslash on Windows (quoted.h): the backslash is the separator and no file name
// holds one, so it is shown single, as Windows' users write paths. A double quote, which no
// Windows file name holds either, is still escaped, so that a setting's text cannot end the
// quoted path early.
#include "platform/system/quoted.h"

namespace feldwerk {

Backslash PathBackslash() {
  return Backslash::separator;
}

}  // namespace feldwerk
