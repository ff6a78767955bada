// Utf8ToText and TextToUtf8 (<feldwerk/utf8.h>): texts between code page 437 and UTF-8.
//
// Relies on the UTF-8 decoder and encoder (utf8_codec.h) and the code page 437 table
// (cp437.h), the same that read the key script and the typed text of the displays.
#include <feldwerk/utf8.h>

#include "platform/keyboard/cp437.h"
#include "platform/keyboard/utf8_codec.h"

namespace feldwerk {

TextFromUtf8 Utf8ToText(std::string_view utf8) {
  TextFromUtf8 result;
  auto leaveOut = [&](Utf8Error error, std::size_t at) {
    if (result.ok()) {
      result.error = error;
      result.errorPos = at + 1;
    }
  };
  for (std::size_t at = 0; at < utf8.size();) {
    const Utf8Char c = DecodeUtf8(utf8, at);
    if (c.length == 0) {
      leaveOut(Utf8Error::Malformed, at);
      ++at;
      continue;
    }
    const int code = UnicodeToCp437(c.codePoint);
    if (code < 0) {
      leaveOut(Utf8Error::NoCode, at);
    } else if (!result.text.push_back(static_cast<char>(code))) {
      leaveOut(Utf8Error::TooLong, at);
      break;  // nothing more fits
    }
    at += c.length;
  }
  return result;
}

Utf8Text TextToUtf8(const Text& text) {
  Utf8Text utf8;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Code 0 shows a blank: U+0020, so the UTF-8 never holds a zero byte.
    char bytes[4];
    const std::size_t n = EncodeUtf8(Cp437ToUnicode(text.code(i)), bytes);
    for (std::size_t k = 0; k < n; ++k) utf8.bytes_[utf8.length_++] = bytes[k];
  }
  utf8.bytes_[utf8.length_] = '\0';
  return utf8;
}

}  // namespace feldwerk
