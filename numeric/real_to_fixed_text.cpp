// The fixed-point form of RealToText: integer digits, point, a given number of decimals.
//
// The system itself shows reals only through the exponent form; this form serves other
// callers. A Real6 is m * 2^q with q >= -167, so its fraction is an exact binary fraction
// of at most 167 bits and has at most 167 decimal digits; each digit comes from
// multiplying that fraction by ten in 192-bit arithmetic, and the digit after the last one
// shown decides the rounding exactly. Digits beyond 255 characters can never be shown (a
// text holds 255) and beyond the 167th they are zero, so at most 255 are formed.
#include "numeric/real_to_fixed_text.h"

#include <cstdint>
#include <string_view>

#include <feldwerk/detail/real6_bits.h>
#include <feldwerk/detail/wide_math.h>

#include "numeric/text_layout.h"

namespace feldwerk::real6_detail {

namespace {

constexpr int kMostDigitsFormed = 255;

// A fraction f / 2^bits, 0 <= f < 2^bits, bits <= 167, in three words (least significant
// first).
struct BinaryFraction {
  std::uint64_t word[3] = {0, 0, 0};
  int bits = 0;

  bool isZero() const { return (word[0] | word[1] | word[2]) == 0; }
  // Multiplies by ten and returns the integer part that this produces (0 to 9).
  int nextDigit() {
    std::uint64_t carry = 0;
    for (std::uint64_t& part : word) {
      const U128 product = static_cast<U128>(part) * 10 + carry;
      part = loOf(product);
      carry = hiOf(product);
    }
    // The digit occupies the four bits from bit `bits` up, which may straddle two words.
    const int index = bits / 64, offset = bits % 64;
    if (index == 2) {
      const int digit = static_cast<int>(word[2] >> offset);
      word[2] &= (std::uint64_t{1} << offset) - 1;
      return digit;
    }
    const U128 pair = makeU128(word[index + 1], word[index]);
    const int digit = static_cast<int>(pair >> offset);
    const U128 rest = pair & ((U128{1} << offset) - 1);
    word[index] = loOf(rest);
    word[index + 1] = hiOf(rest);
    return digit;
  }
};

// The decimal digits of x, most significant first, "0" for zero; returns their count.
int integerDigits(U128 x, char* out) {
  char reversed[40];
  int count = 0;
  do {
    reversed[count++] = static_cast<char>('0' + static_cast<int>(x % 10));
    x /= 10;
  } while (x != 0);
  for (int i = 0; i < count; ++i) out[i] = reversed[count - 1 - i];
  return count;
}

}  // namespace

Text realToFixedText(Real6 value, int width, int decimals, std::uint8_t capacity) {
  const std::uint64_t w = toWord(value);
  U128 integer = 0;
  BinaryFraction fraction;
  if (exponentOf(w) != 0) {
    const std::uint64_t m = significandOf(w);
    const int q = exponentOf(w) - 168;
    if (q >= 0) {
      integer = static_cast<U128>(m) << q;
    } else {
      const int s = -q;
      fraction.bits = s;
      if (s < 64) {
        integer = m >> s;
        fraction.word[0] = m & ((std::uint64_t{1} << s) - 1);
      } else {
        // m sits wholly below the point; place it at bit 0 of the 2^-s scale.
        fraction.word[0] = m;
      }
    }
  }

  const int shown = decimals < kMostDigitsFormed ? decimals : kMostDigitsFormed;
  char fractionDigits[kMostDigitsFormed];
  for (int i = 0; i < shown; ++i) fractionDigits[i] = static_cast<char>('0' + fraction.nextDigit());
  if (!fraction.isZero() && fraction.nextDigit() >= 5) {
    int i = shown - 1;
    for (; i >= 0 && fractionDigits[i] == '9'; --i) fractionDigits[i] = '0';
    if (i >= 0)
      ++fractionDigits[i];
    else
      ++integer;
  }

  char body[1 + 40 + 1 + kMostDigitsFormed];
  int length = 0;
  if (exponentOf(w) != 0 && negativeOf(w)) body[length++] = '-';
  length += integerDigits(integer, body + length);
  if (shown > 0) {
    body[length++] = '.';
    for (int i = 0; i < shown; ++i) body[length++] = fractionDigits[i];
  }
  // The decimals not formed (zeros, never shown) still belong to the text: they count
  // against the width, so the blanks in front are those of the whole text.
  const int unformed = decimals - shown;
  return padAndCut({body, static_cast<std::size_t>(length)}, width - unformed, capacity);
}

}  // namespace feldwerk::real6_detail
