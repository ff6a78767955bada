// ToNative and FromNative on POSIX (native_text.h): the system takes feldwerk's bytes as
// they are.
#include "platform/system/native_text.h"

namespace feldwerk {

bool ToNative(const std::string& utf8, NativeText& native) {
  native = utf8;
  return true;
}

std::string FromNative(const NativeText& native) {
  return native;
}

}  // namespace feldwerk
