// The texts of the real output fields, built without painting. Internal to the module:
// ShowFloat and ShowFixed paint what these functions return.
//
// All of them work on the 17-character exponent text that RealToText gives for width 17
// without decimals (" 1.2345600000E+02": sign or blank, 11 significant digits, "E",
// exponent sign, two exponent digits), cutting, joining and inserting characters. The
// only arithmetic is the fixed-point range test, made with the exact Real6 comparison.
#pragma once

#include <cstdint>

#include <feldwerk/real6.h>
#include <feldwerk/text.h>

namespace feldwerk {

// What ShowFloat shows: the mantissa cut to width, "E", and the exponent without "+" and
// leading zeros; the whole exponent text at width 17 or more; "lD" when the width is too
// small for the sign, one digit, "E" and the exponent.
Text floatText(Real6 value, std::uint16_t width);

// The fixed-point text of value: the sign character, then the 11 digits with the point
// placed by the exponent, cut to its first width characters. Meant for values of the
// fixed-point range; a value below 1 has no digit before the point (0.5 gives .50000000000).
Text FixedText(const Real6& value, std::uint8_t width);

// Zero, or a magnitude strictly between the Real6 nearest 1E-11 and 1E11.
bool inFixedRange(Real6 value);

// What ShowFixed shows: FixedText at width modulo 256 for a value of the fixed-point range
// whose integer digits all fit that width and whose exponent text does not read E+11
// (a value just below 1E11 rounded up); floatText at width for every other value.
Text fixedFieldText(Real6 value, std::uint16_t width);

}  // namespace feldwerk
