// The exact rounding of TextToReal (text_to_real.cpp), where one double product is too
// near a half-way point to decide.
//
// First the integer path: w times all 128 bits of the table's 5^k (10^k = 5^k * 2^k),
// whose error, from the table's rounding and the left-out digits, stays below 64 units of
// the product's 64th bit from the top. Only for values within about 2^-58 of their last bit
// from a half-way point, and for exact half-way texts, the text is then compared exactly
// with that half-way point, using its first 140 significant digits: every half-way point
// between Real6 values has at most 131 significant decimal digits, so a truncated text that
// equals one on 140 digits lies above it exactly when some later digit is not zero.
#include "numeric/text_to_real_exact.h"

#include <bit>
#include <cstdint>
#include <string_view>

#include <feldwerk/detail/wide_math.h>

#include "numeric/decimal_compare.h"
#include "numeric/tables.h"

namespace feldwerk::real6_detail {

namespace {

constexpr int kExactDigits = 140;

// The first kExactDigits significant digits of the number digits * 10^exponent.
DecimalDigits significantDigits(const NumberDigits& number, int exponent, char* out) {
  int count = 0, dropped = 0;
  bool more = false, started = false;
  for (const std::string_view part : {number.integer, number.fraction}) {
    for (char c : part) {
      if (!started && c == '0') continue;
      started = true;
      if (count < kExactDigits) {
        out[count++] = c;
      } else {
        ++dropped;
        more |= c != '0';
      }
    }
  }
  return {out, count, exponent - static_cast<int>(number.fraction.size()) + dropped, more};
}

}  // namespace

RoundedWord nearestExactly(bool negative, std::uint64_t w, int k, bool truncated,
                           const NumberDigits& number, int exponent) {
  const PowerOfFive& power = powerOfFive(k);  // 10^k = significand * 2^(exponent + k)
  const U128 significand = power.significand.value();
  const int scale = -power.exponent - k;           // value ~ product * 2^-scale
  const U192 product = mul64x128(w, significand);  // at least 2^127
  // Its top 64 bits (the leading one at bit 63) and whether anything below them is set.
  const int lz = std::countl_zero(product.hi);  // 64 when the upper word is empty
  const int bits = 192 - lz;
  const std::uint64_t sig = lz == 0    ? product.hi
                            : lz == 64 ? product.mid
                                       : product.hi << lz | product.mid >> (64 - lz);
  const bool below = (lz == 0 || lz == 64 ? product.lo : product.mid << lz | product.lo) != 0 ||
                     (lz == 0 && product.mid != 0);
  const RoundedWord result = roundToWord(negative, bits - 1 - scale + kBias, sig | below);

  // The exact value lies in [product, product + error): error = w for the table's rounding
  // of 5^k when k < 0, plus 5^k's significand + 1 when digits were left out; either way
  // less than 64 units of sig's last bit. Only a product just below (or at) the half-way
  // point under the kept 40 bits can round otherwise than the exact value.
  const std::uint32_t rest = static_cast<std::uint32_t>(sig & 0xFFFFFF);
  if (!((k < 0 || truncated) && rest <= 0x800000 && rest >= 0x800000 - 64)) return result;
  // Compare the text exactly with that half-way point.
  const int halfBit = bits - 41;
  const std::uint64_t odd = (sig >> 24) * 2 + 1;
  char digits[kExactDigits];
  const int order =
      compareDecimalWithBinary(significantDigits(number, exponent, digits), odd, halfBit - scale);
  // A stand-in just above, at or just below the half-way point rounds as the text does.
  const std::uint64_t midpoint = odd << 2;
  const std::uint64_t standIn = order > 0 ? midpoint + 1 : order < 0 ? midpoint - 1 : midpoint;
  // standIn has 43 bits: its leading one stands for 2^(42 - (scale - halfBit + 2)).
  return roundToWord(negative, halfBit - scale + 40 + kBias, standIn << 21);
}

}  // namespace feldwerk::real6_detail
