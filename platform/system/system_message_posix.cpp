// SystemMessage on POSIX (system_message.h): strerror.
#include "platform/system/system_message.h"

#include <cstring>

namespace feldwerk {

std::string SystemMessage(unsigned long error) {
  return std::strerror(static_cast<int>(error));
}

}  // namespace feldwerk
