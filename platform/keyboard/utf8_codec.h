// UTF-8, one character at a time: the decoder and the encoder behind every place where
// feldwerk meets UTF-8 (the key script, the window's and the browser's text input, the
// public conversions of <feldwerk/utf8.h>, the font converter).
//
// Pure code that relies on nothing, so a build-time tool can compile it in as well.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace feldwerk {

struct Utf8Char {
  char32_t codePoint = 0;
  std::uint8_t length = 0;  // bytes of the character; 0: the bytes are no UTF-8 character
};

// The character whose first byte is text[at] (at < text.size()). Malformed (length 0): a
// continuation byte where a character should begin, a lead byte of 0xF8 or above, a
// sequence cut short or with a missing continuation byte, an overlong form (C0 AF for
// "/"), a surrogate (U+D800..U+DFFF), a code point beyond U+10FFFF. A reader that goes on
// after a malformed character skips one byte.
Utf8Char DecodeUtf8(std::string_view text, std::size_t at);

// Writes the UTF-8 of codePoint (a Unicode scalar value: below U+110000, no surrogate)
// into out; returns its length, 1 to 4.
std::size_t EncodeUtf8(char32_t codePoint, char (&out)[4]);

}  // namespace feldwerk
