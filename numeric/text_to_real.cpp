// TextToReal: the Real6 nearest to the decimal value of a text (ties to even).
//
// Syntax: leading blanks, an optional sign, one or more digits, optionally "." and one or
// more digits, optionally "E" or "e", an optional sign and one or more digits; nothing
// after. The exponent must lie in -63..63. A failure reports the first character that
// breaks the syntax (length + 1 where a digit is still missing at the end); an exponent
// out of range or a value that rounds above the largest Real6 fails just after the number.
//
// Two ways. The short way takes the common texts (no blanks, at most 18 digits, an
// exponent of one or two digits) with few branches, reading the digits eight at once
// (digit_words.h) where eight follow and one by one after; it gives up on anything else,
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
constexpr std::size_t kShortDigits = 18;  // the short way's limit: w below 2^63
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
    return __builtin_bit_cast(RealParse, packed);
  } else {
    return {fromWord(packed & 0xFFFFFFFFFFFF), static_cast<std::uint16_t>(packed >> 48)};
  }
}

// Reads the digits from p + i on, up to the end n of the text: how many there are, and
// value * 10^count + their value, modulo 2^64. Eight at once where eight digits follow,
// then one by one: a typed number's stretches are mostly short, and a word that would
// hold only a few of them costs more than those few steps. One word, not a loop over
// words: the short way takes at most 18 digits, and a loop kept the word's six constants
// in registers throughout, which cost the conversion six saved registers on every call.
// (Where the word holds fewer than eight digits it tells how many, but a loop over that
// count without tests was slower on the benchmark's texts, with fewer instructions.)
struct DigitRun {
  std::size_t count;
  std::uint64_t value;
};
[[gnu::always_inline]] inline DigitRun readDigits(const char* p, std::size_t i, std::size_t n,
                                                  std::uint64_t value) {
  const std::size_t start = i;
  if (n - i >= 8) {
    const std::uint64_t word = loadWord(p + i);
    if (nonDigitBits(word) == 0) {
      value = value * 100000000 + valueOfEightDigits(word);
      i += 8;
    }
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

// 10^k for k = -118..99 as the doubles nearest to them (the compiler rounds each literal):
// every k the short way can meet (at most 18 digits after the point, an exponent of at
// most two digits), so that it needs no range check before the look-up.
constexpr int kPowerOfTenMin = -118, kPowerOfTenMax = 99;
constexpr double kPowersOfTenAsDoubles[] = {
    1e-118, 1e-117, 1e-116, 1e-115, 1e-114, 1e-113, 1e-112, 1e-111, 1e-110, 1e-109, 1e-108, 1e-107,
    1e-106, 1e-105, 1e-104, 1e-103, 1e-102, 1e-101, 1e-100, 1e-99,  1e-98,  1e-97,  1e-96,  1e-95,
    1e-94,  1e-93,  1e-92,  1e-91,  1e-90,  1e-89,  1e-88,  1e-87,  1e-86,  1e-85,  1e-84,  1e-83,
    1e-82,  1e-81,  1e-80,  1e-79,  1e-78,  1e-77,  1e-76,  1e-75,  1e-74,  1e-73,  1e-72,  1e-71,
    1e-70,  1e-69,  1e-68,  1e-67,  1e-66,  1e-65,  1e-64,  1e-63,  1e-62,  1e-61,  1e-60,  1e-59,
    1e-58,  1e-57,  1e-56,  1e-55,  1e-54,  1e-53,  1e-52,  1e-51,  1e-50,  1e-49,  1e-48,  1e-47,
    1e-46,  1e-45,  1e-44,  1e-43,  1e-42,  1e-41,  1e-40,  1e-39,  1e-38,  1e-37,  1e-36,  1e-35,
    1e-34,  1e-33,  1e-32,  1e-31,  1e-30,  1e-29,  1e-28,  1e-27,  1e-26,  1e-25,  1e-24,  1e-23,
    1e-22,  1e-21,  1e-20,  1e-19,  1e-18,  1e-17,  1e-16,  1e-15,  1e-14,  1e-13,  1e-12,  1e-11,
    1e-10,  1e-9,   1e-8,   1e-7,   1e-6,   1e-5,   1e-4,   1e-3,   1e-2,   1e-1,   1e0,    1e1,
    1e2,    1e3,    1e4,    1e5,    1e6,    1e7,    1e8,    1e9,    1e10,   1e11,   1e12,   1e13,
    1e14,   1e15,   1e16,   1e17,   1e18,   1e19,   1e20,   1e21,   1e22,   1e23,   1e24,   1e25,
    1e26,   1e27,   1e28,   1e29,   1e30,   1e31,   1e32,   1e33,   1e34,   1e35,   1e36,   1e37,
    1e38,   1e39,   1e40,   1e41,   1e42,   1e43,   1e44,   1e45,   1e46,   1e47,   1e48,   1e49,
    1e50,   1e51,   1e52,   1e53,   1e54,   1e55,   1e56,   1e57,   1e58,   1e59,   1e60,   1e61,
    1e62,   1e63,   1e64,   1e65,   1e66,   1e67,   1e68,   1e69,   1e70,   1e71,   1e72,   1e73,
    1e74,   1e75,   1e76,   1e77,   1e78,   1e79,   1e80,   1e81,   1e82,   1e83,   1e84,   1e85,
    1e86,   1e87,   1e88,   1e89,   1e90,   1e91,   1e92,   1e93,   1e94,   1e95,   1e96,   1e97,
    1e98,   1e99,
};
static_assert(sizeof kPowersOfTenAsDoubles / sizeof(double) == kPowerOfTenMax - kPowerOfTenMin + 1);
static_assert(kPowerOfTenMin <= kPowerOfFiveMin && kPowerOfFiveMax <= kPowerOfTenMax);
constexpr const double* kTenToThe = kPowersOfTenAsDoubles - kPowerOfTenMin;  // [k]: 10^k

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
// of a half-way point. Rounded half-way up on the 13 bits dropped (no product that
// decides is a tie); a carry runs on into the exponent field, which then becomes the
// exponent byte.
struct DoubleRounding {
  std::uint64_t word;
  std::int64_t exponentByte;
  bool decided;
};
// w comes as a double, converted by the caller: the short way's w (at most 18 digits)
// lies below 2^63 and converts as a signed integer, without the test an unsigned one needs.
[[gnu::always_inline]] inline DoubleRounding roundedByDouble(bool negative, double w,
                                                             std::ptrdiff_t k) {
  const double product = w * kTenToThe[k];
  // Rounded at bit 13, half-way up: ties do not matter, as a product with the half-way
  // pattern (1 and 12 zeros) lies inside the window and decides nothing. The pattern's
  // window in the sum is the 13 low bits from -kDoubleWindow to kDoubleWindow.
  const std::uint64_t sum = bitsOfDouble(product) + 0x1000;
  const bool decided = ((sum + kDoubleWindow) & 0x1FFF) > 2 * kDoubleWindow;
  // Shifted by 5, the 39 fraction bits lie where the Real6 word has them (bits 8-46), and
  // the exponent field from bit 47 up.
  const std::uint64_t shifted = sum >> 5;
  const std::int64_t exponentByte =
      static_cast<std::int64_t>(shifted >> 47) - kDoubleExponentOffset;
  return {(shifted & kFractionMask << 8) | static_cast<std::uint64_t>(exponentByte) |
              std::uint64_t{negative} << 47,
          exponentByte, decided};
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
  const DoubleRounding r = roundedByDouble(s.negative, static_cast<double>(v.w), v.k);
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
std::uint64_t textToRealWordInFull(std::string_view text) {
  NumberSyntax s;
  const std::size_t errorPos = readSyntax(text, s);
  if (errorPos != 0) return parseWord(0, errorPos);
  return nearestWord(s, decimalValueOf(s.number, text.data() + text.size()), text.size() + 1);
}
// The same as a RealParse, out of line: the short way's every way out to it is then a jump
// (a result word returned from a call had to become a RealParse after it, in a frame of
// the short way's own, with saved registers on every call).
[[gnu::noinline]] RealParse textToRealInFull(std::string_view text) {
  return parseResultOf(textToRealWordInFull(text));
}

// The common texts with as little as can be: no blanks, at most 18 digits, an exponent
// of one or two digits, a value that the double product decides inside the Real6 range.
// Anything else, and every failure, goes the whole way (which reads the text again).
// Zero goes the whole way too: its product has no exponent in the range. So do exponents
// beyond the limit of 63: with at most 18 digits, a value times 10^64 or more lies above
// the largest Real6 (at least 10^-17 * 10^64) and one times 10^-64 or less below the
// smallest (below 10^18 * 10^-64); the range check after the product catches them, and
// the whole way reports them.
RealParse textToRealShortWay(std::string_view text) {
  const std::size_t n = text.size();
  const char* const p = text.data();
  if (n == 0 || p[0] == ' ') return textToRealInFull(text);  // blanks: the whole way
  const bool negative = p[0] == '-';
  std::size_t i = negative || p[0] == '+';
  const DigitRun integer = readDigits(p, i, n, 0);
  if (integer.count == 0) return textToRealInFull(text);
  i += integer.count;
  std::uint64_t w = integer.value;
  std::size_t digits = integer.count;
  std::ptrdiff_t k = 0;  // the value is w * 10^k
  if (i < n && p[i] == '.') {
    const DigitRun fraction = readDigits(p, i + 1, n, w);
    if (fraction.count == 0) return textToRealInFull(text);
    digits += fraction.count;
    k = -static_cast<std::ptrdiff_t>(fraction.count);
    w = fraction.value;
    i += 1 + fraction.count;
  }
  if (i < n) {
    // Only an exponent may follow: 'E' or 'e' (no other character is 'e' with bit 5 set),
    // an optional sign, one or two digits, the end. Read from the end: the last digit,
    // the one before it if that is a digit, the sign or the 'E' before those, and where
    // that was a sign the 'E' before it, which must be the one at i. With p[i] an 'E' and
    // the last character a digit, every read lies within [i, n).
    const unsigned last = static_cast<unsigned char>(p[n - 1]) - unsigned{'0'};
    if ((p[i] | 0x20) != 'e' || last > 9) return textToRealInFull(text);
    const unsigned tens = static_cast<unsigned char>(p[n - 2]) - unsigned{'0'};
    const bool twoDigits = tens <= 9;
    const char sign = p[n - 2 - twoDigits];
    const bool hasSign = sign == '-' || sign == '+';
    if (n - 2 - twoDigits - hasSign != i) return textToRealInFull(text);
    const auto exponent = static_cast<std::ptrdiff_t>(last + (twoDigits ? 10 * tens : 0));
    k += sign == '-' ? -exponent : exponent;
  }
  if (digits > kShortDigits) return textToRealInFull(text);
  const DoubleRounding r =
      roundedByDouble(negative, static_cast<double>(static_cast<std::int64_t>(w)), k);
  if (!r.decided || static_cast<std::uint64_t>(r.exponentByte - 1) > 254)
    return textToRealInFull(text);
  return parseResultOf(parseWord(r.word, 0));
}

}  // namespace

RealParse TextToReal(std::string_view text) {
  return textToRealShortWay(text);
}

}  // namespace feldwerk
