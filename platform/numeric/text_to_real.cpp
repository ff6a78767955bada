// TextToReal: the Real6 nearest to the decimal value of a text (ties to even).
//
// Syntax: leading blanks, an optional sign, one or more digits, optionally "." and one or
// more digits, optionally "E" or "e", an optional sign and one or more digits; nothing
// after. The exponent must lie in -63..63. A failure reports the first character that
// breaks the syntax (length + 1 where a digit is still missing at the end); an exponent
// out of range or a value that rounds above the largest Real6 fails just after the number.
//
// Fast path: the first 19 significant digits w, so that the value is w * 10^k (plus less
// than 10^k when digits were left out). w * 10^k is formed as a 64 x 128-bit product with
// the table's 5^k, whose error (below w for negative k, none for k >= 0) and the left-out
// digits bound the exact value to an interval; if both ends of it round to the same Real6,
// that is the answer. Otherwise (for values within about 2^-60 of their last bit from a
// half-way point, and for exact half-way texts) the text is compared exactly with that
// half-way point, using its first 140 significant digits: every half-way point between
// Real6 values has at most 131 significant decimal digits, so a truncated text that
// equals one on 140 digits lies above it exactly when some later digit is not zero.
// Magnitudes that round below the smallest Real6 give zero.
#include <bit>
#include <cstdint>
#include <string_view>

#include "platform/numeric/convert.h"
#include "platform/numeric/decimal_compare.h"
#include "platform/numeric/real6_bits.h"
#include "platform/numeric/tables.h"
#include "platform/numeric/wide_math.h"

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

}  // namespace

RealParse TextToReal(std::string_view text) {
  const auto failAt = [](std::size_t index) {
    return RealParse{Real6{}, static_cast<std::uint16_t>(index + 1)};
  };
  const std::size_t n = text.size();
  if (n > Text::kCapacity) return failAt(Text::kCapacity);

  // Syntax, and the first digits on the way.
  std::size_t i = 0;
  while (i < n && text[i] == ' ') ++i;
  bool negative = false;
  if (i < n && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  if (i == n || !isDigit(text[i])) return failAt(i);

  std::uint64_t w = 0;  // the first kFastDigits significant digits
  int stored = 0;       // how many digits w holds
  int k = 0;            // value = w * 10^k, plus less than 10^k when `truncated`
  bool truncated = false;
  const std::size_t integerStart = i;
  for (; i < n && isDigit(text[i]); ++i) {
    const unsigned digit = static_cast<unsigned>(text[i] - '0');
    if (stored < kFastDigits) {
      w = w * 10 + digit;
      stored += w != 0;
    } else {
      ++k;
      truncated |= digit != 0;
    }
  }
  NumberDigits number{text.substr(integerStart, i - integerStart), {}};
  if (i < n && text[i] == '.') {
    ++i;
    if (i == n || !isDigit(text[i])) return failAt(i);
    const std::size_t fractionStart = i;
    for (; i < n && isDigit(text[i]); ++i) {
      const unsigned digit = static_cast<unsigned>(text[i] - '0');
      if (stored < kFastDigits) {
        w = w * 10 + digit;
        stored += w != 0;
        --k;
      } else {
        truncated |= digit != 0;
      }
    }
    number.fraction = text.substr(fractionStart, i - fractionStart);
  }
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
  if (w == 0) return {Real6{}, 0};

  // value = w * 10^k in [10^(decimalPlaces - 1), 10^decimalPlaces)
  k += exponent;
  const int decimalPlaces = k + stored;
  if (decimalPlaces > 39) return failAt(n);      // at least 1E39
  if (decimalPlaces < -38) return {Real6{}, 0};  // below 1E-39 < 2^-129

  const PowerOfFive& power = powerOfFive(k);  // 10^k = significand * 2^(exponent + k)
  const U128 significand = power.significand.value();
  const int scale = -power.exponent - k;  // value ~ product * 2^-scale
  const U192 product = mul64x128(w, significand);
  RealResult result = roundWide(negative, product, scale);

  // The exact value lies below (w + more) * (significand + inexact) * 2^-scale.
  const std::uint64_t wUpper = w + truncated;
  U192 upper = mul64x128(wUpper, significand);
  if (k < 0) {  // the table rounded 5^k down by less than one unit
    const std::uint64_t lo = upper.lo + wUpper;
    const bool carry = lo < wUpper;
    upper.lo = lo;
    upper.mid += carry;
    upper.hi += carry && upper.mid == 0;
  }
  const RealResult upperResult = roundWide(negative, upper, scale);
  if (upperResult.error != result.error || !(upperResult.value == result.value)) {
    // The interval holds the half-way point above the product's top 40 bits; compare the
    // text with it exactly.
    const int bits = 192 - std::countl_zero(product.hi);  // product >= 2^127 * w >= 2^127
    const int halfBit = bits - 41;
    const std::uint64_t odd =
        static_cast<std::uint64_t>(shiftRight192(product, halfBit + 1)) * 2 + 1;
    char digits[kExactDigits];
    const int order =
        compareDecimalWithBinary(significantDigits(number, exponent, digits), odd, halfBit - scale);
    // A stand-in just above, at or just below the half-way point rounds as the text does.
    const std::uint64_t midpoint = odd << 2;
    const std::uint64_t standIn = order > 0 ? midpoint + 1 : order < 0 ? midpoint - 1 : midpoint;
    result = roundWide(negative, U192{0, 0, standIn}, scale - halfBit + 2);
  }
  if (result.error != RealError::None) return failAt(n);
  return {result.value, 0};
}

}  // namespace feldwerk
