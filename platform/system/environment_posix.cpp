// EnvironmentValue on POSIX (environment.h): getenv.
#include "platform/system/environment.h"

#include <cstdlib>

namespace feldwerk {

const char* EnvironmentValue(const char* name) {
  return std::getenv(name);
}

}  // namespace feldwerk
