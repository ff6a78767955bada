// ToNative and FromNative on Windows (native_text.h): UTF-8 to UTF-16 and back with
// MultiByteToWideChar, refusing bytes that are not UTF-8, and WideCharToMultiByte.
#include "platform/system/native_text.h"

#include <windows.h>

namespace feldwerk {

bool ToNative(const std::string& utf8, NativeText& native) {
  native.clear();
  if (utf8.empty()) return true;
  const int size = static_cast<int>(utf8.size());
  const int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), size, nullptr, 0);
  if (n <= 0) return false;
  native.resize(static_cast<std::size_t>(n));
  return MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), size, native.data(), n) ==
         n;
}

std::string FromNative(const NativeText& native) {
  if (native.empty()) return "";
  const int size = static_cast<int>(native.size());
  const int n = WideCharToMultiByte(CP_UTF8, 0, native.data(), size, nullptr, 0, nullptr, nullptr);
  if (n <= 0) return "";
  std::string utf8(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, native.data(), size, utf8.data(), n, nullptr, nullptr);
  return utf8;
}

}  // namespace feldwerk
