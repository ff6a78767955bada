// Number/text conversions: whole numbers and Real6 values to and from their texts.
//
// Pure functions: no I/O, no state, no exceptions, no heap. A conversion from text that
// fails delivers the value 0 and the position (counted from 1) at which the text failed;
// error position 0 means success.
#pragma once

#include <cstdint>
#include <string_view>

#include <feldwerk/real6.h>
#include <feldwerk/text.h>

namespace feldwerk {

// Decimal text of value: "-" for a negative value, then the digits without leading zeros
// (-2147483648 is written whole). Blanks in front up to minWidth characters (nothing for
// minWidth <= 0); then cut to the first capacity characters.
Text IntToText(std::int32_t value, std::int16_t minWidth, std::uint8_t capacity);

// decimals < 0 (the form the system uses): the exponent text with n = width - 6
// significant digits, n limited to 2..11: "-" or a blank, the first digit, ".", n - 1
// digits, "E", "+" or "-", two exponent digits; width 17 gives " 2.7000000000E+01".
// The digits are rounded exactly from the binary value, 5 to 9 of the next digit rounding
// up (so the value three steps below 10 reads 1.0000000000E+01); zero gives
// " 0.0000000000E+00". Blanks in front up to width; then cut to the first capacity
// characters.
// decimals >= 0: the fixed-point text, "-" for a negative value, the integer digits (at
// least one), and for decimals > 0 a "." and that many decimals, rounded exactly (half
// away from zero); blanks in front up to width, then cut to capacity.
Text RealToText(Real6 value, std::int16_t width, std::int16_t decimals, std::uint8_t capacity);

// Texts are at most 255 characters (a Text); a longer view fails at position 256.

struct IntParse {
  std::int32_t value = 0;
  std::uint16_t errorPos = 0;  // 0: success
};
// Leading blanks (character 32 only), an optional "+" or "-", one or more digits (leading
// zeros allowed), nothing after. The magnitude is at most 2147483647 for either sign, so
// "-2147483648" fails (at 11). A failure gives the position of the first character that
// breaks these rules, of the digit with which the magnitude would exceed 2147483647, or
// length + 1 where a digit is still required at the end ("", "  ", "-").
IntParse TextToInt(std::string_view text);

struct RealParse {
  Real6 value;
  std::uint16_t errorPos = 0;  // 0: success
};
// Leading blanks, an optional sign, one or more digits, optionally "." and one or more
// digits, optionally "E" (or "e"), an optional sign and one or more digits; nothing after.
// The value is the Real6 nearest to the decimal value of the text, ties to even, for
// texts of any length and digit count; a value that rounds below the smallest Real6 is
// zero ("-0" and "1E-39" give the all-zero value). Failures: the first character that
// breaks the syntax (length + 1 where a digit is still required at the end); an exponent
// outside -63..63 or a value that rounds above the largest Real6 (9E38; 1.7E38 converts)
// fail just after the number, at length + 1.
RealParse TextToReal(std::string_view text);

}  // namespace feldwerk
