// Internal to the number library: the exact comparison of a decimal digit string with a
// binary value, for the rare texts that the fast path of TextToReal cannot round alone.
#pragma once

#include <cstdint>
#include <string_view>

namespace feldwerk::real6_detail {

// The significant digits of a decimal number: digits[0] != '0' unless the string is
// empty. The number is (digits read as a whole number) * 10^exponent, plus something
// positive below 10^exponent when `more` is set (nonzero digits that were not kept).
struct DecimalDigits {
  const char* digits;
  int count;
  int exponent;
  bool more;
};

// Sign of (decimal - odd * 2^binaryExponent): -1, 0 or 1. Exact for up to 140 digits and
// every binary value within a factor of two of the decimal one between 2^-200 and 2^200.
int compareDecimalWithBinary(const DecimalDigits& decimal, std::uint64_t odd, int binaryExponent);

}  // namespace feldwerk::real6_detail
