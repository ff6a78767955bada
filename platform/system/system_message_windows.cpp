// SystemMessage on Windows (system_message.h): FormatMessageW, converted to UTF-8.
#include "platform/system/system_message.h"

#include <windows.h>

#include "platform/system/native_text.h"

namespace feldwerk {

std::string SystemMessage(unsigned long error) {
  wchar_t* buffer = nullptr;
  // With ALLOCATE_BUFFER the system allocates the text and stores its address in buffer, hence the
  // cast. IGNORE_INSERTS leaves marks such as %1 alone, as no arguments are passed for them.
  const DWORD n = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::wstring text = n > 0 && buffer != nullptr ? std::wstring(buffer, n) : std::wstring();
  LocalFree(buffer);
  // "Access is denied.\r\n" loses \n, \r and the full stop in turn. Text made of nothing else ends
  // up empty and gets the numbered message below.
  while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' ' ||
                           text.back() == L'.'))
    text.pop_back();
  if (text.empty()) return "system error " + std::to_string(error);
  return FromNative(text);
}

}  // namespace feldwerk
