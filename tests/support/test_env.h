// Setting and removing environment variables in a test, on POSIX (setenv, unsetenv) and on
// Windows (_putenv_s, where an empty value removes the variable). getenv sees the change at
// once on both. And the id a test's scratch folder is named after.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <string>

namespace feldwerk::test {

inline void SetEnv(const char* name, const char* value) {
#ifdef _WIN32
  _putenv_s(name, value);
#else
  setenv(name, value, 1);
#endif
}

inline void UnsetEnv(const char* name) {
#ifdef _WIN32
  _putenv_s(name, "");
#else
  unsetenv(name);
#endif
}

// The process id of the test program, the same in a death test's child: on POSIX the
// child is a fork that keeps it; on Windows the child is a new run of the program, which
// finds the parent's id in the environment the parent set before it started the child.
inline std::string TestProcessId() {
#ifdef _WIN32
  if (const char* id = std::getenv("FELDWERK_TEST_PROCESS"); id != nullptr && *id != '\0')
    return id;
  const std::string id = std::to_string(getpid());
  SetEnv("FELDWERK_TEST_PROCESS", id.c_str());
  return id;
#else
  return std::to_string(getpid());
#endif
}

}  // namespace feldwerk::test
