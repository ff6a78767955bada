// Whole numbers to and from their decimal texts.
//
// TextToInt accepts leading blanks (character 32 only), an optional sign and one or more
// digits with nothing after them. The magnitude is limited to 2147483647 for either sign,
// so -2147483648 is refused although IntToText writes it. A failure reports the position
// of the first character that breaks these rules, or length + 1 where a digit is still
// missing at the end.
//
// TextToInt reads the digits eight at a time (digit_words.h). A short way takes the
// common texts (a sign or none and up to ten digits, nothing else) with few branches and
// gives up on anything unusual; the whole way then reads the text again: blanks and
// leading zeros passed eight at a time, up to eight significant digits as one word (which
// cannot exceed the limit), and the rest (two at most before the limit is passed) one by
// one with the limit checked at each, which also finds every error position.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include <feldwerk/convert.h>

#include "numeric/digit_words.h"
#include "numeric/text_layout.h"

namespace feldwerk {

using namespace real6_detail;

Text IntToText(std::int32_t value, std::int16_t minWidth, std::uint8_t capacity) {
  char digits[11];  // a sign and ten digits
  char* start = digits + sizeof digits;
  const bool negative = value < 0;
  std::uint32_t magnitude =
      negative ? 0u - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
  do {
    *--start = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (negative) *--start = '-';
  return padAndCut({start, static_cast<std::size_t>(digits + sizeof digits - start)}, minWidth,
                   capacity);
}

namespace {

// The whole conversion, for every text: blanks, leading zeros, long numbers and failures.
[[gnu::noinline]] IntParse textToIntInFull(std::string_view text) {
  const auto failAt = [](std::size_t index) {
    return IntParse{0, static_cast<std::uint16_t>(index + 1)};
  };
  const std::size_t n = text.size();
  if (n > Text::kCapacity) return failAt(Text::kCapacity);
  const char* const p = text.data();

  std::size_t i = 0;
  while (i < n && p[i] == ' ') ++i;
  bool negative = false;
  if (i < n && (p[i] == '+' || p[i] == '-')) negative = p[i++] == '-';
  if (i == n) return failAt(i);  // a digit is still required

  // Leading zeros change nothing; passed eight at a time.
  if (p[i] == '0') {
    i += leadingZeros(p + i, n - i);
    if (i == n) return {0, 0};
  }

  // From the first significant digit (or the first character that is not a digit): up to
  // eight digits in one word, which cannot exceed the limit; the rest one by one.
  std::uint32_t magnitude;
  if (n - i <= 8) {
    const int count = static_cast<int>(n - i);
    const std::uint64_t word = wordOfTail(p, p + n, count);
    const std::uint64_t nonDigits = nonDigitBits(word);
    if (nonDigits != 0)
      return failAt(i + static_cast<std::size_t>((std::countr_zero(nonDigits) >> 3) - (8 - count)));
    magnitude = valueOfEightDigits(word);
  } else {
    const std::uint64_t word = loadWord(p + i);
    const int digits = leadingDigits(word);
    if (digits < 8) return failAt(i + static_cast<std::size_t>(digits));
    // At least 10^7 unless the word was all zeros, which it is not: three more digits at
    // most reach the limit, so the 64-bit magnitude cannot wrap.
    std::uint64_t wide = valueOfEightDigits(word);
    constexpr std::uint64_t kLargest = 2147483647;
    for (i += 8; i < n; ++i) {
      const unsigned digit = static_cast<unsigned char>(p[i]) - unsigned{'0'};
      if (digit > 9) return failAt(i);
      wide = wide * 10 + digit;
      if (wide > kLargest) return failAt(i);
    }
    magnitude = static_cast<std::uint32_t>(wide);
  }
  const auto signedMagnitude = static_cast<std::int32_t>(magnitude);
  return {negative ? -signedMagnitude : signedMagnitude, 0};
}

// A sign (or none) and nine or ten digits: eight as a word, the rest one by one; the whole
// way for anything else.
[[gnu::noinline]] IntParse nineOrTenDigits(std::string_view text, bool sign) {
  const std::size_t n = text.size();
  const char* const p = text.data();
  const std::uint64_t high = loadWord(p + sign);
  if (nonDigitBits(high) == 0) {
    std::uint64_t magnitude = valueOfEightDigits(high);
    unsigned notDigits = 0;  // above 9 where a character is not a digit
    for (std::size_t i = sign + 8; i < n; ++i) {
      const unsigned digit = static_cast<unsigned char>(p[i]) - unsigned{'0'};
      notDigits |= digit;
      magnitude = magnitude * 10 + digit;
    }
    if (notDigits <= 9 && magnitude <= 2147483647) {
      const auto value = static_cast<std::int32_t>(magnitude);
      return {p[0] == '-' ? -value : value, 0};
    }
  }
  return textToIntInFull(text);
}

}  // namespace

// The common texts first, with few branches: an optional sign and 1 to 10 digits, one by
// one up to three, else as one word (and one or two digits after it). Anything else (and
// a ten-digit magnitude above the limit) goes the whole way, which also finds every error
// position.
IntParse TextToInt(std::string_view text) {
  const std::size_t n = text.size();
  const char* const p = text.data();
  const bool sign = n != 0 && (p[0] == '-' || p[0] == '+');
  const std::size_t digits = n - sign;
  if (digits - 1 < 3) {  // one to three digits: one by one costs less than a word
    std::uint32_t magnitude = 0;
    for (std::size_t i = sign; i < n; ++i) {
      const unsigned digit = static_cast<unsigned char>(p[i]) - unsigned{'0'};
      if (digit > 9) return textToIntInFull(text);
      magnitude = magnitude * 10 + digit;
    }
    const auto value = static_cast<std::int32_t>(magnitude);
    return {p[0] == '-' ? -value : value, 0};
  }
  if (digits - 1 < 8) {
    const std::uint64_t word = wordOfTail(p, p + n, static_cast<int>(digits));
    if (nonDigitBits(word) == 0) {
      const auto magnitude = static_cast<std::int32_t>(valueOfEightDigits(word));
      return {p[0] == '-' ? -magnitude : magnitude, 0};
    }
  } else if (digits - 9 < 2) {
    return nineOrTenDigits(text, sign);
  }
  return textToIntInFull(text);
}

}  // namespace feldwerk
