// Number/text conversions: whole numbers and Real6 values to and from their texts.
//
// Pure functions: no I/O, no state, no exceptions, no heap. A conversion from text that
// fails delivers the value 0 and the position (counted from 1) at which the text failed;
// error position 0 means success.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/numeric/real6.h"
#include "platform/text.h"

namespace feldwerk {

// Decimal text of value: "-" for a negative value, then the digits without leading zeros.
// Blanks in front up to minWidth characters (nothing for minWidth <= 0); then cut to the
// first capacity characters (capacity 1 to 255).
Text IntToText(std::int32_t value, std::int16_t minWidth, std::uint8_t capacity);

// Exponent text of value with width - 6 significant digits (limited to 2..11), rounded
// exactly from the binary value: sign or blank, digit, ".", digits, "E", sign, two digits.
// Blanks in front up to width; then cut to capacity. decimals < 0 selects this form (the
// only one the system uses); decimals >= 0 gives the fixed-point form with that many
// decimals.
Text RealToText(Real6 value, std::int16_t width, std::int16_t decimals, std::uint8_t capacity);

struct IntParse {
  std::int32_t value = 0;
  std::uint16_t errorPos = 0;  // 0: success
};
// Leading blanks, optional sign, one or more digits, nothing after; magnitude at most
// 2147483647 for either sign.
IntParse TextToInt(std::string_view text);

struct RealParse {
  Real6 value;
  std::uint16_t errorPos = 0;  // 0: success
};
// Leading blanks, optional sign, digits, optional "." and digits, optional "E"/"e" and a
// whole exponent of -63..63. The result is the Real6 nearest to the decimal value (ties
// to even); below the smallest Real6 it is zero, above the largest it fails.
RealParse TextToReal(std::string_view text);

}  // namespace feldwerk
