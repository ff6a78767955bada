// RealToText: the exponent text of a Real6, rounded exactly from its binary value.
//
// For n significant digits the value v = m * 2^q (m the 40-bit significand) is divided by
// 10^a, where a is chosen from the binary exponent so that G = floor(v / 10^a) has n + 1
// or n + 2 digits; the last digit of the first n + 1 then decides the rounding (5 to 9 up),
// which is exact because it is a digit of the exact value. G comes from one product of m
// with a 128-bit table constant:
//   a <= 0: 5^-a exactly, so G = floor(m * 5^-a * 2^(q - a)) is exact;
//   a > 0:  with c = ceil(2^K / 5^a) in [2^127, 2^128), m * c * 2^(q - a - K) exceeds
//           v / 10^a by less than m * 2^(q - a - K). The fraction of v / 10^a is a
//           multiple of 2^min(q - a, 0) / 5^a, and m * 2^max(q - a, 0) < 2^127 < 2^K / 5^a,
//           so the excess never reaches the next multiple: the floor is exact.
// No general big-number arithmetic is needed: a 64 x 128-bit product and a shift.
#include <cstdint>
#include <string_view>

#include <feldwerk/convert.h>
#include <feldwerk/detail/real6_bits.h>
#include <feldwerk/detail/wide_math.h>

#include "numeric/real_to_fixed_text.h"
#include "numeric/tables.h"
#include "numeric/text_layout.h"

namespace feldwerk {

using namespace real6_detail;

namespace {

constexpr std::uint64_t kPowersOfTen[] = {
    1,        10,        100,        1000,        10000,        100000,        1000000,
    10000000, 100000000, 1000000000, 10000000000, 100000000000, 1000000000000, 10000000000000};

// The twelve decimal digits of value (below 10^12, leading zeros included) into out, two
// at a time from a table, the upper and lower six independently of each other. Written
// byte by byte and read the same way: a wider read of bytes just written stalls.
void writeTwelveDigits(std::uint64_t value, char* out) {
  static constexpr char kPairs[] =
      "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
      "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
      "8081828384858687888990919293949596979899";
  const auto writeSix = [](std::uint32_t six, char* to) {
    const std::uint32_t pairs[3] = {six / 10000, six / 100 % 100, six % 100};
    for (int i = 0; i < 3; ++i) {
      to[2 * i] = kPairs[2 * pairs[i]];
      to[2 * i + 1] = kPairs[2 * pairs[i] + 1];
    }
  };
  writeSix(static_cast<std::uint32_t>(value / 1000000), out);
  writeSix(static_cast<std::uint32_t>(value % 1000000), out + 6);
}

// floor(m * 2^q / 10^a) for a result below 2^64.
std::uint64_t scaledFloor(std::uint64_t m, int q, int a) {
  const PowerOfFive& p = powerOfFive(-a);  // 5^-a = significand * 2^exponent
  U128 c = p.significand.value();
  if (a > 0) c += 1;  // rounded down in the table; the ceiling is needed here
  // v / 10^a = m * 5^-a * 2^(q - a) = m * c * 2^(exponent + q - a)
  const int shift = -(p.exponent + q - a);
  return static_cast<std::uint64_t>(shiftRight192(mul64x128(m, c), shift));
}

}  // namespace

Text RealToText(Real6 value, std::int16_t width, std::int16_t decimals, std::uint8_t capacity) {
  if (decimals >= 0) return realToFixedText(value, width, decimals, capacity);

  const int n = width - 6 < 2 ? 2 : width - 6 > 11 ? 11 : width - 6;
  const std::uint64_t w = toWord(value);
  int decimalExponent = 0;
  std::uint64_t digits = 0;
  if (exponentOf(w) != 0) {
    const int q = exponentOf(w) - 168;
    const int binaryExponent = exponentOf(w) - kBias;  // 2^p <= v < 2^(p+1)
    // floor((p + 1) log10 2): the decimal exponent of v or one more than it.
    const int upper = ((binaryExponent + 1) * 78913) >> 18;
    std::uint64_t g = scaledFloor(significandOf(w), q, upper - 1 - n);
    decimalExponent = upper - 1;
    if (g >= kPowersOfTen[n + 1]) {
      g /= 10;
      decimalExponent = upper;
    }
    digits = g / 10 + (g % 10 >= 5);
    if (digits == kPowersOfTen[n]) {
      digits = kPowersOfTen[n - 1];
      ++decimalExponent;
    }
  }
  // buffer[4..15] takes twelve digits, of which the last n count; the first of them moves
  // one place left to make room for the point, and the sign goes before it.
  char buffer[20];
  writeTwelveDigits(digits, buffer + 4);
  char* const body = buffer + 16 - n - 2;
  body[0] = exponentOf(w) != 0 && negativeOf(w) ? '-' : ' ';
  body[1] = body[2];
  body[2] = '.';
  const int magnitude = decimalExponent < 0 ? -decimalExponent : decimalExponent;
  buffer[16] = 'E';
  buffer[17] = decimalExponent < 0 ? '-' : '+';
  buffer[18] = static_cast<char>('0' + magnitude / 10);
  buffer[19] = static_cast<char>('0' + magnitude % 10);
  return padAndCut({body, static_cast<std::size_t>(n + 6)}, width, capacity);
}

}  // namespace feldwerk
