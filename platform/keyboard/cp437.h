// Code page 437, the screen's 8-bit character set, against Unicode.
//
// Every code has one Unicode character: 32..126 are ASCII, 1..31 and 127 the graphic
// symbols the screen shows for them (smiley, card suits, arrows, house), 128..255 the
// accented letters, box drawing, Greek and mathematical signs. Code 0 is the blank.
// The reverse direction knows exactly these characters and, for 1..31 and 127, the
// control characters with the same numbers as well.
#pragma once

#include <cstdint>

namespace feldwerk {

// The code page 437 code of a Unicode code point, or -1 when it has none.
int UnicodeToCp437(char32_t codePoint);
// The Unicode character that code page 437 code shows on the screen.
char32_t Cp437ToUnicode(std::uint8_t code);

}  // namespace feldwerk
