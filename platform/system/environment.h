// The program's environment as UTF-8, for the platform settings: getenv on POSIX; on
// Windows the environment's own UTF-16 strings (GetEnvironmentVariableW), converted, since
// getenv there gives them in the ANSI code page, which cannot hold every character of a
// key script or a path.
#pragma once

namespace feldwerk {

// The value of the variable name, nullptr when it is not set (or, on Windows, not
// convertible). The text stays valid for the rest of the process.
const char* EnvironmentValue(const char* name);

}  // namespace feldwerk
