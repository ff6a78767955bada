// Shared by the number fuzz targets: exact decimal values, the yardstick the conversions
// are measured against.
//
// Every Real6 value, and every half-way point between two neighbouring ones, is a double
// (41 significant bits at most, magnitudes between 2^-170 and 2^128), and the C library
// prints a double's exact decimal expansion when asked for enough digits. Decimal keeps
// such an expansion as significant digits and the power of ten of the first one, so two
// values compare exactly, as strings. Relies on nothing of the code under test.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include <feldwerk/real6.h>

namespace feldwerk::fuzz {

// A non-negative decimal d1.d2d3... * 10^exponent, digits without leading or trailing
// zeros; zero has no digits.
struct Decimal {
  std::string digits;
  int exponent = 0;
  bool isZero() const { return digits.empty(); }
};

inline Decimal makeDecimal(std::string digits, int exponentOfFirst) {
  std::size_t lead = 0;
  while (lead < digits.size() && digits[lead] == '0') ++lead;
  Decimal d;
  if (lead == digits.size()) return d;
  d.exponent = exponentOfFirst - static_cast<int>(lead);
  std::size_t end = digits.size();
  while (digits[end - 1] == '0') --end;
  d.digits = digits.substr(lead, end - lead);
  return d;
}

// The decimal integer and fraction digits of a number, times 10^exponent.
inline Decimal decimalOfDigits(std::string_view integer, std::string_view fraction, int exponent) {
  std::string all(integer);
  all += fraction;
  return makeDecimal(all, static_cast<int>(integer.size()) - 1 + exponent);
}

// The exact decimal value of |v|; v is finite.
inline Decimal exactDecimal(double v) {
  if (v == 0) return {};
  // The values used here are odd multiples of 2^-170 or more of at most 53 bits: 119 digits
  // of 5^170 and 16 of the multiple, so 400 digits always hold the whole expansion.
  char buffer[480];
  std::snprintf(buffer, sizeof buffer, "%.400e", std::fabs(v));
  std::string digits;
  const char* p = buffer;
  for (; *p != 'e'; ++p)
    if (*p != '.') digits += *p;
  return makeDecimal(digits, std::atoi(p + 1));
}

// -1, 0, 1 as a is less than, equal to or greater than b.
inline int compare(const Decimal& a, const Decimal& b) {
  if (a.isZero() || b.isZero()) return a.isZero() == b.isZero() ? 0 : a.isZero() ? -1 : 1;
  if (a.exponent != b.exponent) return a.exponent < b.exponent ? -1 : 1;
  const int c = a.digits.compare(b.digits);  // no trailing zeros: plain string order is exact
  return c < 0 ? -1 : c > 0 ? 1 : 0;
}

// The parts of a Real6: m * 2^(e - 168), m the 40-bit significand with its leading one.
struct Real6Parts {
  int exponent = 0;  // the biased exponent byte; 0 is zero
  std::uint64_t significand = 0;
  bool negative = false;
};

inline Real6Parts partsOf(Real6 r) {
  const Real6::Bytes& b = r.bytes();
  Real6Parts p;
  p.exponent = b[0];
  if (p.exponent == 0) return p;
  std::uint64_t f = b[5] & 0x7F;
  for (int i = 4; i >= 1; --i) f = f << 8 | b[i];
  p.significand = f | std::uint64_t{1} << 39;
  p.negative = (b[5] & 0x80) != 0;
  return p;
}

inline double toDouble(Real6 r) {
  return ToDouble(r);
}

inline std::string hexBytes(Real6 r) {
  std::string s;
  char byte[4];
  for (std::uint8_t b : r.bytes()) {
    std::snprintf(byte, sizeof byte, "%02X ", b);
    s += byte;
  }
  s.pop_back();
  return s;
}

}  // namespace feldwerk::fuzz
