// TextToReal: the Real6 nearest to the decimal value of a text (ties to even).
//
// Syntax: leading blanks, an optional sign, one or more digits, optionally "." and one or
// more digits, optionally "E" or "e", an optional sign and one or more digits; nothing
// after. The exponent must lie in -63..63. A failure reports the first character that
// breaks the syntax (length + 1 where a digit is still missing at the end); an exponent
// out of range or a value that rounds above the largest Real6 fails just after the number.
//
// Fast path: the first 19 significant digits w, read in one pass over the mantissa, so that
// the value is w * 10^k (plus less than 10^k when digits were left out). w * 10^k is formed
// as a 64 x 128-bit product with the table's 5^k. The table's rounding (for negative k)
// and the left-out digits put the exact value within less than 64 units of the product's
// 64th bit above it, and none at all otherwise; so the product rounds as the exact value
// does unless its bits below the kept 40 lie at, or that little below, the half-way
// point. Only then (for values within about 2^-58 of their last bit from a half-way
// point, and for exact half-way texts) the text is compared exactly with that half-way
// point, using its first 140 significant digits: every half-way point between Real6
// values has at most 131 significant decimal digits, so a truncated text that equals one
// on 140 digits lies above it exactly when some later digit is not zero.
// Magnitudes that round below the smallest Real6 give zero.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include <feldwerk/convert.h>
#include <feldwerk/detail/real6_bits.h>
#include <feldwerk/detail/wide_math.h>

#include "numeric/decimal_compare.h"
#include "numeric/tables.h"

namespace feldwerk {

using namespace real6_detail;

namespace {

constexpr int kFastDigits = 19;
constexpr int kExactDigits = 140;
constexpr int kExponentLimit = 63;

bool isDigit(char c) {
  return static_cast<unsigned char>(c) - unsigned{'0'} <= 9;
}

// The two stretches of digits of a number that passed the syntax check.
struct NumberDigits {
  std::string_view integer, fraction;
};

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

// A RealParse built as one 64-bit value on little-endian machines (value in bytes 0-5,
// the position in bytes 6-7), so that it is returned in a register: member by member the
// compiler assembled it in memory and the caller's load of it stalled.
RealParse parseResult(std::uint64_t word, std::uint16_t errorPos) {
  static_assert(sizeof(RealParse) == 8 && offsetof(RealParse, errorPos) == 6);
  if constexpr (std::endian::native == std::endian::little) {
    // The builtin, not std::bit_cast: the web build's standard library lacks the latter.
    return __builtin_bit_cast(RealParse, word | std::uint64_t{errorPos} << 48);
  } else {
    return {fromWord(word), errorPos};
  }
}

}  // namespace

RealParse TextToReal(std::string_view text) {
  const auto failAt = [](std::size_t index) {
    return parseResult(0, static_cast<std::uint16_t>(index + 1));
  };
  const std::size_t n = text.size();
  if (n > Text::kCapacity) return failAt(Text::kCapacity);

  // Syntax, and the first digits on the way.
  std::size_t i = 0;
  while (i < n && text[i] == ' ') ++i;
  bool negative = false;
  if (i < n && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  if (i == n || !isDigit(text[i])) return failAt(i);

  // The mantissa in one pass: digits with at most one point among them.
  std::uint64_t w = 0;  // the first kFastDigits significant digits
  int stored = 0;       // how many digits w holds
  int k = 0;            // value = w * 10^k, plus less than 10^k when `truncated`
  bool truncated = false;
  const std::size_t mantissaStart = i;
  std::size_t point = n;  // index of the point, n for none
  for (; i < n; ++i) {
    const unsigned digit = static_cast<unsigned char>(text[i]) - unsigned{'0'};
    const bool inFraction = point != n;
    if (digit <= 9) {
      if (stored < kFastDigits) {
        w = w * 10 + digit;
        stored += w != 0;  // leading zeros are not stored
        k -= inFraction;
      } else {
        truncated |= digit != 0;
        k += !inFraction;
      }
    } else if (text[i] == '.' && !inFraction) {
      point = i;
    } else {
      break;
    }
  }
  if (point != n && point + 1 == i) return failAt(i);  // a point needs digits after it
  const NumberDigits number = point == n
                                  ? NumberDigits{text.substr(mantissaStart, i - mantissaStart), {}}
                                  : NumberDigits{text.substr(mantissaStart, point - mantissaStart),
                                                 text.substr(point + 1, i - point - 1)};

  int exponent = 0;
  if (i < n && (text[i] == 'E' || text[i] == 'e')) {
    ++i;
    bool exponentNegative = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) exponentNegative = text[i++] == '-';
    if (i == n || !isDigit(text[i])) return failAt(i);
    for (; i < n && isDigit(text[i]); ++i)
      if (exponent <= kExponentLimit) exponent = exponent * 10 + (text[i] - '0');
    if (exponentNegative) exponent = -exponent;
  }
  if (i < n) return failAt(i);
  if (exponent < -kExponentLimit || exponent > kExponentLimit) return failAt(n);
  if (w == 0) return parseResult(0, 0);

  // value = w * 10^k in [10^(decimalPlaces - 1), 10^decimalPlaces)
  k += exponent;
  const int decimalPlaces = k + stored;
  if (decimalPlaces > 39) return failAt(n);           // at least 1E39
  if (decimalPlaces < -38) return parseResult(0, 0);  // below 1E-39 < 2^-129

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
  RoundedWord result = roundToWord(negative, bits - 1 - scale + kBias, sig | below);

  // The exact value lies in [product, product + error): error = w for the table's rounding
  // of 5^k when k < 0, plus 5^k's significand + 1 when digits were left out; either way
  // less than 64 units of sig's last bit. Only a product just below (or at) the half-way
  // point under the kept 40 bits can round otherwise than the exact value.
  const std::uint32_t rest = static_cast<std::uint32_t>(sig & 0xFFFFFF);
  if ((k < 0 || truncated) && rest <= 0x800000 && rest >= 0x800000 - 64) {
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
    result = roundToWord(negative, halfBit - scale + 40 + kBias, standIn << 21);
  }
  if (result.error != RealError::None) return failAt(n);
  return parseResult(result.word, 0);
}

}  // namespace feldwerk
