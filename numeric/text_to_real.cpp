// TextToReal: the Real6 nearest to the decimal value of a text (ties to even).
//
// Syntax: leading blanks, an optional sign, one or more digits, optionally "." and one or
// more digits, optionally "E" or "e", an optional sign and one or more digits; nothing
// after. The exponent must lie in -63..63. A failure reports the first character that
// breaks the syntax (length + 1 where a digit is still missing at the end); an exponent
// out of range or a value that rounds above the largest Real6 fails just after the number.
//
// Two ways. The short way takes the common texts (no blanks, at most 19 digits, an
// exponent of one or two digits) with few branches, reading the digits eight at a time
// (digit_words.h) while eight follow and one by one after; it gives up on anything else,
// and the whole way then reads the text again in three steps: the syntax (readSyntax),
// counting the digits; the value of the first 19 significant ones (w, decimalValueOf), so
// that the value is w * 10^k, plus less than 10^k when digits were left out ("truncated";
// left-out zeros count too); and the rounding (nearestWord).
//
// Rounding, first try (both ways, roundedByDouble): one double product, w times the double
// nearest to 10^k. w, 10^k and the product are each rounded once, by at most half a unit of
// the double's last bit, and the left-out digits add less than 10^-18 of the value: the
// product lies within 3.1 units of the exact value. Every half-way point between Real6
// neighbours is a double, so where the product's 13 bits below the kept 40 lie more than
// 8 units from the half-way pattern, the exact value lies on the same side of that point,
// and the product, rounded to 40 bits, is the answer (about 16 products in 8192 are not).
// The rest goes the exact way (text_to_real_exact.cpp). The doubles are IEEE doubles
// rounding to nearest, as everywhere in this library. Magnitudes that round below the
// smallest Real6 give zero.
#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include <feldwerk/convert.h>
#include <feldwerk/detail/real6_bits.h>

#include "numeric/digit_words.h"
#include "numeric/tables.h"
#include "numeric/text_to_real_exact.h"

namespace feldwerk {

using namespace real6_detail;

namespace {

constexpr int kFastDigits = 19;
constexpr int kExponentLimit = 63;

bool isDigit(char c) {
  return static_cast<unsigned char>(c) - unsigned{'0'} <= 9;
}

// The result of a conversion as one 64-bit word: the Real6 word in bits 0-47, the error
// position in bits 48-63; on little-endian machines that is the RealParse itself. The
// conversion has many ways out and computes this word on each; it becomes a RealParse
// once, at the end, so that it stays in a register (a RealParse built on each way out was
// merged through memory, and the caller's load of it stalled).
constexpr std::uint64_t parseWord(std::uint64_t word, std::size_t errorPos) {
  return word | static_cast<std::uint64_t>(errorPos) << 48;
}
RealParse parseResultOf(std::uint64_t packed) {
  static_assert(sizeof(RealParse) == 8 && offsetof(RealParse, errorPos) == 6);
  if constexpr (std::endian::native == std::endian::little) {
    RealParse r;
    std::memcpy(static_cast<void*>(&r), &packed, sizeof r);
    return r;
  } else {
    return {fromWord(packed & 0xFFFFFFFFFFFF), static_cast<std::uint16_t>(packed >> 48)};
  }
}

// Reads the digits from p + i on, up to the end n of the text: how many there are, and
// value * 10^count + their value, modulo 2^64. Eight at a time while eight digits follow,
// then one by one: a typed number's stretches are mostly short, and a word that would
// hold only a few of them costs more than those few steps.
struct DigitRun {
  std::size_t count;
  std::uint64_t value;
};
[[gnu::always_inline]] inline DigitRun readDigits(const char* p, std::size_t i, std::size_t n,
                                                  std::uint64_t value) {
  const std::size_t start = i;
  for (; n - i >= 8; i += 8) {
    const std::uint64_t word = loadWord(p + i);
    if (nonDigitBits(word) != 0) break;
    value = value * 100000000 + valueOfEightDigits(word);
  }
  for (; i < n; ++i) {
    const unsigned digit = static_cast<unsigned char>(p[i]) - unsigned{'0'};
    if (digit > 9) break;
    value = value * 10 + digit;
  }
  return {i - start, value};
}

// How many digits follow from p + i on, up to the end n of the text.
std::size_t countDigits(const char* p, std::size_t i, std::size_t n) {
  const std::size_t start = i;
  for (; n - i >= 8; i += 8) {
    const std::uint64_t nonDigits = nonDigitBits(loadWord(p + i));
    if (nonDigits != 0)
      return i - start + static_cast<std::size_t>(std::countr_zero(nonDigits) >> 3);
  }
  if (i == n) return i - start;
  const int count = static_cast<int>(n - i);  // '0' fills the word below these
  return i - start +
         static_cast<std::size_t>(leadingDigits(wordOfTail(p, p + n, count)) - (8 - count));
}

// The value of a number's digits as w * 10^k (k before the exponent is added), plus less
// than 10^k when `truncated`: its first kFastDigits significant digits, `stored` of them
// in w.
struct DecimalValue {
  std::uint64_t w = 0;
  int k = 0;
  int stored = 0;
  bool truncated = false;
};
// More than kFastDigits digits: read again, from the first that is not 0.
[[gnu::noinline]] DecimalValue leadingDigitsOf(NumberDigits number, const char* end) {
  DecimalValue d;
  const char* const s = number.integer.data();
  if (s[0] != '0' && end - s >= 25) {
    // The common case, without loops: the 19 digits from the first, which is not 0, lie
    // in the 20 characters from it (19 if the point comes later), and 25 can be read.
    // Each word of eight digits takes its bytes before the point from a load at its place
    // and those after it from a load one character on, a mask choosing between them.
    const std::size_t point = number.fraction.empty() ? kFastDigits : number.integer.size();
    const auto digitsWord = [&](std::size_t at) {
      const std::size_t before = point > at ? std::min<std::size_t>(point - at, 8) : 0;
      const std::uint64_t fromHere =
          before == 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * before)) - 1;
      return (loadWord(s + at) & fromHere) | (loadWord(s + at + 1) & ~fromHere);
    };
    const std::uint64_t lastThree = digitsWord(16) << 40 | kZeroDigits >> 24;
    d.w = (std::uint64_t{valueOfEightDigits(digitsWord(0))} * 100000000 +
           valueOfEightDigits(digitsWord(8))) *
              1000 +
          valueOfEightDigits(lastThree);
    d.k = static_cast<int>(number.integer.size()) - kFastDigits;
    d.stored = kFastDigits;
    d.truncated = true;  // more than 19 digits from the first
    return d;
  }
  const std::size_t zeros =
      number.integer[0] == '0' ? leadingZeros(number.integer.data(), number.integer.size()) : 0;
  number.integer.remove_prefix(zeros);
  if (number.integer.empty()) {  // 0.000ddd: the fraction's zeros are places, not digits
    const std::size_t fractionZeros = leadingZeros(number.fraction.data(), number.fraction.size());
    number.fraction.remove_prefix(fractionZeros);
    d.k = -static_cast<int>(fractionZeros);
  }
  const std::size_t fromInteger = std::min<std::size_t>(number.integer.size(), kFastDigits);
  const std::size_t fromFraction =
      std::min<std::size_t>(number.fraction.size(), kFastDigits - fromInteger);
  d.w = valueOfDigits(number.integer.data(), static_cast<int>(fromInteger));
  if (fromFraction > 0)
    d.w = d.w * kPowersOfTen64[fromFraction] +
          valueOfDigits(number.fraction.data(), static_cast<int>(fromFraction));
  d.stored = static_cast<int>(fromInteger + fromFraction);
  d.k += static_cast<int>(number.integer.size() - fromInteger) - static_cast<int>(fromFraction);
  // Left-out digits that are all zeros leave w * 10^k exact; counting them as truncation
  // only widens the rounding's error window, where the exact comparison decides anyway.
  d.truncated = fromInteger < number.integer.size() || fromFraction < number.fraction.size();
  return d;
}

// How many decimal digits w (not 0) has: the estimate from its bit length is exact or one
// too many.
int digitCount(std::uint64_t w) {
  const int estimate = (64 - std::countl_zero(w)) * 1233 >> 12;  // 1233 / 4096 ~ log10 2
  return estimate + (w >= kPowersOfTen64[estimate]);
}

// The value of the digits of any number the syntax passed.
DecimalValue decimalValueOf(const NumberDigits& number, const char* end) {
  const std::size_t integerDigits = number.integer.size(), fractionDigits = number.fraction.size();
  if (integerDigits + fractionDigits > kFastDigits) return leadingDigitsOf(number, end);
  DecimalValue d;
  d.w = valueOfDigits(number.integer.data(), static_cast<int>(integerDigits)) *
            kPowersOfTen64[fractionDigits] +
        valueOfDigits(number.fraction.data(), static_cast<int>(fractionDigits));
  d.k = -static_cast<int>(fractionDigits);
  d.stored = d.w == 0 ? 0 : digitCount(d.w);
  return d;
}

// 10^k for k = -64..55 as the doubles nearest to them (the compiler rounds each literal).
constexpr double kPowersOfTenAsDoubles[] = {
    1e-64, 1e-63, 1e-62, 1e-61, 1e-60, 1e-59, 1e-58, 1e-57, 1e-56, 1e-55, 1e-54, 1e-53,
    1e-52, 1e-51, 1e-50, 1e-49, 1e-48, 1e-47, 1e-46, 1e-45, 1e-44, 1e-43, 1e-42, 1e-41,
    1e-40, 1e-39, 1e-38, 1e-37, 1e-36, 1e-35, 1e-34, 1e-33, 1e-32, 1e-31, 1e-30, 1e-29,
    1e-28, 1e-27, 1e-26, 1e-25, 1e-24, 1e-23, 1e-22, 1e-21, 1e-20, 1e-19, 1e-18, 1e-17,
    1e-16, 1e-15, 1e-14, 1e-13, 1e-12, 1e-11, 1e-10, 1e-9,  1e-8,  1e-7,  1e-6,  1e-5,
    1e-4,  1e-3,  1e-2,  1e-1,  1e0,   1e1,   1e2,   1e3,   1e4,   1e5,   1e6,   1e7,
    1e8,   1e9,   1e10,  1e11,  1e12,  1e13,  1e14,  1e15,  1e16,  1e17,  1e18,  1e19,
    1e20,  1e21,  1e22,  1e23,  1e24,  1e25,  1e26,  1e27,  1e28,  1e29,  1e30,  1e31,
    1e32,  1e33,  1e34,  1e35,  1e36,  1e37,  1e38,  1e39,  1e40,  1e41,  1e42,  1e43,
    1e44,  1e45,  1e46,  1e47,  1e48,  1e49,  1e50,  1e51,  1e52,  1e53,  1e54,  1e55,
};
static_assert(sizeof kPowersOfTenAsDoubles / sizeof(double) ==
              kPowerOfFiveMax - kPowerOfFiveMin + 1);

// How far (in units of the double's last bit) the double w * 10^k may lie from the exact
// value, with room to spare: w and 10^k are rounded once each and their product once more,
// each time by at most half a unit relative to the value (2^-53), and left-out digits add
// less than 10^-18 of it: in all less than 3.1 units. A double whose 13 bits below the
// kept 40 lie farther than this from the half-way pattern (1 and 12 zeros) rounds as the
// exact value does.
constexpr std::uint64_t kDoubleWindow = 8;

// The double product's verdict on (-1)^negative * w * 10^k (k in the table): the Real6
// word and its exponent byte, which may lie outside 1..255 (then the word means nothing,
// and the caller decides), or not `decided` where the product lies within kDoubleWindow
// of a half-way point. Ties to even on the 13 bits dropped (none is a tie where it
// decides); a carry runs on into the exponent field, which then becomes the exponent byte.
struct DoubleRounding {
  std::uint64_t word;
  int exponentByte;
  bool decided;
};
[[gnu::always_inline]] inline DoubleRounding roundedByDouble(bool negative, std::uint64_t w,
                                                              int k) {
  const double product = static_cast<double>(w) * kPowersOfTenAsDoubles[k - kPowerOfFiveMin];
  const std::uint64_t bits = bitsOfDouble(product);
  const std::uint64_t rounded = (bits + 0xFFF + ((bits >> 13) & 1)) >> 13;
  const int exponentByte = static_cast<int>(rounded >> kFractionBits) - kDoubleExponentOffset;
  return {(rounded & kFractionMask) << 8 | static_cast<std::uint64_t>(exponentByte) |
              std::uint64_t{negative} << 47,
          exponentByte, (bits & 0x1FFF) - (0x1000 - kDoubleWindow) > 2 * kDoubleWindow};
}

// A number as the syntax reads it: the sign, the digits and the exponent.
struct NumberSyntax {
  bool negative = false;
  NumberDigits number;
  int exponent = 0;
};
// Reads the text into s: the result's error position, 0 where the syntax holds and the
// exponent lies within the limit. (Filled in place: returned as a value, the struct went
// through a copy in memory, and the long texts took 7 % longer.)
std::size_t readSyntax(std::string_view text, NumberSyntax& s) {
  const auto failAt = [](std::size_t index) { return index + 1; };
  const std::size_t n = text.size();
  if (n > Text::kCapacity) return failAt(Text::kCapacity);
  const char* const p = text.data();

  // Blanks in front: up to seven counted in one word.
  std::size_t i = 0;
  if (n >= 8) {
    const std::uint64_t other = loadWord(p) ^ kEveryByte * ' ';
    if (other != 0) i = static_cast<std::size_t>(std::countr_zero(other) >> 3);
  }
  while (i < n && p[i] == ' ') ++i;
  if (i < n && (p[i] == '+' || p[i] == '-')) s.negative = p[i++] == '-';
  if (i == n || !isDigit(p[i])) return failAt(i);

  const std::size_t integerStart = i;
  const std::size_t integerDigits = countDigits(p, i, n);
  i += integerDigits;
  std::size_t fractionStart = i, fractionDigits = 0;
  if (i < n && p[i] == '.') {
    fractionStart = ++i;
    fractionDigits = countDigits(p, i, n);
    if (fractionDigits == 0) return failAt(i);  // a point needs digits after it
    i += fractionDigits;
  }
  s.number = {{p + integerStart, integerDigits}, {p + fractionStart, fractionDigits}};

  if (i < n && (p[i] == 'E' || p[i] == 'e')) {
    ++i;
    bool exponentNegative = false;
    if (i < n && (p[i] == '+' || p[i] == '-')) exponentNegative = p[i++] == '-';
    if (i == n || !isDigit(p[i])) return failAt(i);
    for (; i < n && isDigit(p[i]); ++i)
      if (s.exponent <= kExponentLimit) s.exponent = s.exponent * 10 + (p[i] - '0');
    if (exponentNegative) s.exponent = -s.exponent;
  }
  if (i < n) return failAt(i);
  if (s.exponent < -kExponentLimit || s.exponent > kExponentLimit) return failAt(n);
  return 0;
}

// The rounding of a number the syntax passed, as a result word; overflowAt is the error
// position of a value too large.
std::uint64_t nearestWord(const NumberSyntax& s, DecimalValue v, std::size_t overflowAt) {
  if (v.w == 0) return parseWord(0, 0);
  // value = w * 10^k in [10^(decimalPlaces - 1), 10^decimalPlaces)
  v.k += s.exponent;
  const int decimalPlaces = v.k + v.stored;
  if (decimalPlaces > 39) return parseWord(0, overflowAt);  // at least 1E39
  if (decimalPlaces < -38) return parseWord(0, 0);          // below 1E-39 < 2^-129
  const DoubleRounding r = roundedByDouble(s.negative, v.w, v.k);
  if (r.decided) {
    if (r.exponentByte > 255) return parseWord(0, overflowAt);
    if (r.exponentByte < 1) return parseWord(0, 0);  // below the smallest Real6
    return parseWord(r.word, 0);
  }
  const RoundedWord exact = nearestExactly(s.negative, v.w, v.k, v.truncated, s.number, s.exponent);
  if (exact.error != RealError::None) return parseWord(0, overflowAt);
  return parseWord(exact.word, 0);
}

// TextToReal as a result word (parseWord): every text.
[[gnu::noinline]] std::uint64_t textToRealWordInFull(std::string_view text) {
  NumberSyntax s;
  const std::size_t errorPos = readSyntax(text, s);
  if (errorPos != 0) return parseWord(0, errorPos);
  return nearestWord(s, decimalValueOf(s.number, text.data() + text.size()), text.size() + 1);
}

// The common texts with as little as can be: no blanks, at most 19 digits, an exponent
// of one or two digits, a value that the double product decides inside the Real6 range.
// Anything else, and every failure, goes the whole way (which reads the text again).
std::uint64_t textToRealWord(std::string_view text) {
  const std::size_t n = text.size();
  const char* const p = text.data();
  if (n == 0 || p[0] == ' ') return textToRealWordInFull(text);  // blanks: the whole way
  const bool negative = p[0] == '-';
  std::size_t i = negative || p[0] == '+';
  const DigitRun integer = readDigits(p, i, n, 0);
  if (integer.count == 0) return textToRealWordInFull(text);
  i += integer.count;
  std::uint64_t w = integer.value;
  std::size_t fractionDigits = 0;
  if (i < n && p[i] == '.') {
    const DigitRun fraction = readDigits(p, i + 1, n, w);
    if (fraction.count == 0) return textToRealWordInFull(text);
    fractionDigits = fraction.count;
    w = fraction.value;
    i += 1 + fractionDigits;
  }
  int k = -static_cast<int>(fractionDigits);
  if (i < n && (p[i] == 'E' || p[i] == 'e')) {
    std::size_t j = i + 1;
    const bool exponentNegative = j < n && p[j] == '-';
    j += j < n && (p[j] == '-' || p[j] == '+');
    // One or two digits, and then the end.
    const unsigned first = j < n ? static_cast<unsigned char>(p[j]) - unsigned{'0'} : 10;
    const unsigned second = j + 1 < n ? static_cast<unsigned char>(p[j + 1]) - unsigned{'0'} : 0;
    if (first > 9 || second > 9 || j + 2 < n) return textToRealWordInFull(text);
    const int exponent = static_cast<int>(j + 1 < n ? first * 10 + second : first);
    k += exponentNegative ? -exponent : exponent;
    i = n;
  }
  if (i != n || integer.count + fractionDigits > kFastDigits || w == 0)
    return textToRealWordInFull(text);
  // Outside the table the value lies far outside the Real6 range; inside it, a value out
  // of the range shows in the exponent below.
  if (static_cast<unsigned>(k - kPowerOfFiveMin) > kPowerOfFiveMax - kPowerOfFiveMin)
    return textToRealWordInFull(text);
  const DoubleRounding r = roundedByDouble(negative, w, k);
  if (!r.decided || static_cast<unsigned>(r.exponentByte - 1) > 254)
    return textToRealWordInFull(text);
  return parseWord(r.word, 0);
}

}  // namespace

RealParse TextToReal(std::string_view text) {
  return parseResultOf(textToRealWord(text));
}

}  // namespace feldwerk
