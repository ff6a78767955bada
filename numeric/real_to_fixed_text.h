// Internal to the number library: the fixed-point form of RealToText (decimals >= 0).
#pragma once

#include <cstdint>

#include <feldwerk/real6.h>
#include <feldwerk/text.h>

namespace feldwerk::real6_detail {

// "-" for a negative value, the integer digits (at least one), and for decimals > 0 a "."
// followed by that many digits, rounded exactly from the binary value (half away from
// zero); blanks in front up to width, then cut to capacity.
Text realToFixedText(Real6 value, int width, int decimals, std::uint8_t capacity);

}  // namespace feldwerk::real6_detail
