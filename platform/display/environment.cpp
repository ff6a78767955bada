// EnvironmentValue (environment.h). On Windows every value read is kept, one copy per
// name, so that the pointer handed out stays valid as getenv's does; the settings read
// each variable once.
#include "platform/display/environment.h"

#include <cstdlib>

#ifdef _WIN32
#include <windows.h>

#include <map>
#include <string>

#include "platform/output/windows_files.h"
#endif

namespace feldwerk::display {

#ifdef _WIN32

const char* EnvironmentValue(const char* name) {
  static std::map<std::string, std::string> values;
  std::wstring wideName;
  if (!windows_files::Widen(name, wideName)) return nullptr;
  const DWORD size = GetEnvironmentVariableW(wideName.c_str(), nullptr, 0);
  if (size == 0) return nullptr;  // not set (an empty value counts as not set anyway)
  std::wstring value(size, L'\0');
  const DWORD n = GetEnvironmentVariableW(wideName.c_str(), value.data(), size);
  if (n == 0 || n >= size) return nullptr;
  value.resize(n);
  std::string& kept = values[name];
  kept = windows_files::Narrow(value);
  return kept.c_str();
}

#else

const char* EnvironmentValue(const char* name) {
  return std::getenv(name);
}

#endif

}  // namespace feldwerk::display
