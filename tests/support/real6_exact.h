// Real6 values taken apart and written out, for the tests (tests/) and the fuzz targets
// (fuzz/): the parts of a Real6 and a Real6 made of parts, its six bytes in hex, the next
// value up, and the exact decimal value of a double.
//
// Written from the type's layout (real6.h), independently of the number library: byte 0
// the biased exponent (0 is zero), bytes 1 to 5 the fraction below the hidden leading one,
// the sign in the top bit of byte 5. Every Real6 value, and every half-way point between
// two neighbouring ones, is a double (41 significant bits at most, magnitudes between
// 2^-170 and 2^128), and the C library prints a double's exact decimal expansion when asked
// for enough digits, so the decimal values here are exact. Needs no test framework.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include <feldwerk/real6.h>

namespace feldwerk::support {

// value = (-1)^negative * significand * 2^(exponent - 168).
struct Real6Parts {
  bool negative = false;
  int exponent = 0;               // the biased exponent byte; 0 for zero
  std::uint64_t significand = 0;  // 40 bits with the leading one; 0 for zero
};

inline Real6Parts partsOf(Real6 r) {
  const Real6::Bytes& b = r.bytes();
  if (b[0] == 0) return {};
  std::uint64_t f = b[5] & 0x7F;
  for (int i = 4; i >= 1; --i) f = f << 8 | b[i];
  return {(b[5] & 0x80) != 0, b[0], f | std::uint64_t{1} << 39};
}

// The Real6 of the parts; the significand's bit 39 (the hidden one) is dropped.
inline Real6 makeReal(bool negative, int exponent, std::uint64_t significand) {
  Real6::Bytes b{};
  b[0] = static_cast<std::uint8_t>(exponent);
  const std::uint64_t f = significand & ((std::uint64_t{1} << 39) - 1);
  for (int i = 1; i <= 5; ++i) b[i] = static_cast<std::uint8_t>(f >> (8 * (i - 1)));
  if (negative) b[5] |= 0x80;
  return Real6::FromBytes(b);
}

inline double toDouble(Real6 r) {
  return ToDouble(r);
}

// Exact: a long double holds the 40 bits and the whole exponent range.
inline long double toLongDouble(Real6 r) {
  const Real6Parts p = partsOf(r);
  if (p.exponent == 0) return 0;
  const long double v = std::ldexp(static_cast<long double>(p.significand), p.exponent - 168);
  return p.negative ? -v : v;
}

// The Real6 one step of the last fraction bit above r (r positive, below the largest).
inline Real6 nextUp(Real6 r) {
  Real6::Bytes b = r.bytes();
  for (int i = 1; i <= 5; ++i) {
    const int limit = i == 5 ? 0x7F : 0xFF;
    if ((b[i] & limit) != limit) {
      ++b[i];
      return Real6::FromBytes(b);
    }
    b[i] = static_cast<std::uint8_t>(b[i] & ~limit);
  }
  ++b[0];
  return Real6::FromBytes(b);
}

// The six bytes in hex, exponent byte first: "81 00 00 00 00 00".
inline std::string hexBytes(Real6 r) {
  static const char* hex = "0123456789ABCDEF";
  std::string s;
  for (std::uint8_t b : r.bytes()) {
    if (!s.empty()) s += ' ';
    s += hex[b >> 4];
    s += hex[b & 15];
  }
  return s;
}

// A non-negative decimal d1.d2d3... * 10^exponent, digits without leading or trailing
// zeros; zero has no digits.
struct Decimal {
  std::string digits;
  int exponent = 0;
  bool isZero() const { return digits.empty(); }
};

inline Decimal makeDecimal(std::string_view digits, int exponentOfFirst) {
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

// The exact decimal value of |v|; v is finite and a Real6 value or a half-way point.
inline Decimal exactDecimal(double v) {
  if (v == 0) return {};
  // Odd multiples of 2^-170 or more of at most 53 bits: 119 digits of 5^170 and 16 of the
  // multiple, so 400 digits always hold the whole expansion.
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

}  // namespace feldwerk::support
