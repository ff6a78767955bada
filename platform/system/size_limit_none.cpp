// SizeLimitAsError where no write ends the program at a size limit (size_limit.h): the
// browser's file system has no size limit and no SIGXFSZ, nor has Windows (a write past a
// disk quota fails with an error). The guard does nothing.
#include "platform/system/size_limit.h"

namespace feldwerk {

SizeLimitAsError::SizeLimitAsError() = default;
SizeLimitAsError::~SizeLimitAsError() = default;

}  // namespace feldwerk
