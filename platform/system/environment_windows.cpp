// EnvironmentValue on Windows (environment.h): GetEnvironmentVariableW, converted to UTF-8.
// Every value read is kept, one copy per name, so that the pointer handed out stays valid
// as getenv's does; the settings read each variable once.
#include "platform/system/environment.h"

#include <windows.h>

#include <map>
#include <string>

#include "platform/system/native_text.h"

namespace feldwerk {

const char* EnvironmentValue(const char* name) {
  static std::map<std::string, std::string> values;
  NativeText wideName;
  if (!ToNative(name, wideName)) return nullptr;
  const DWORD size = GetEnvironmentVariableW(wideName.c_str(), nullptr, 0);
  if (size == 0) return nullptr;  // not set (an empty value counts as not set anyway)
  std::wstring value(size, L'\0');
  const DWORD n = GetEnvironmentVariableW(wideName.c_str(), value.data(), size);
  if (n == 0 || n >= size) return nullptr;
  value.resize(n);
  std::string& kept = values[name];
  kept = FromNative(value);
  return kept.c_str();
}

}  // namespace feldwerk
