// The system's message for one of its error codes, in UTF-8, for the end of a reason
// ("cannot create \"s.png.12.part\": Access is denied").
#pragma once

#include <string>

namespace feldwerk {

// The message for error, without a final full stop or line break: on POSIX error is an
// errno value (strerror); on Windows a code of GetLastError (FormatMessageW), which is not
// one of the C runtime's errno values. "system error N" where the system has no message.
std::string SystemMessage(unsigned long error);

}  // namespace feldwerk
