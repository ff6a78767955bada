// Internal to the number library: eight characters of a text as one 64-bit word, for the
// conversions from text, which test and convert eight digits at a time.
//
// The word holds the characters in text order from its lowest byte up (a little-endian
// load; big-endian machines swap the bytes), so the first character is byte 0 and the
// first digit of a number the most significant one. Every load stays inside the text: the
// callers load a word only where eight characters remain, and shorter stretches are
// taken from a word that ends where they end, or assembled from the bytes that are there
// (wordOfTail). Relies on nothing but the compiler's byte-swap builtin.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace feldwerk::real6_detail {

inline constexpr std::uint64_t kEveryByte = 0x0101010101010101;
inline constexpr std::uint64_t kZeroDigits = kEveryByte * '0';  // "00000000"

inline std::uint64_t loadWord(const char* p) {
  std::uint64_t x;
  std::memcpy(&x, p, sizeof x);
  if constexpr (std::endian::native == std::endian::big) x = __builtin_bswap64(x);
  return x;
}

// Bit 7 of each byte set where that character is not a digit: b - '0' wraps or b + 0x46
// reaches 0x80 exactly for the others. Carries and borrows run only upwards and only out
// of bytes that are not digits, so the lowest flagged byte is always the first non-digit;
// bytes above it may be flagged wrongly.
inline std::uint64_t nonDigitBits(std::uint64_t x) {
  return ((x + kEveryByte * 0x46) | (x - kZeroDigits)) & kEveryByte * 0x80;
}

// How many characters of the word, from its first, are digits: 0 to 8.
inline int leadingDigits(std::uint64_t x) {
  return std::countr_zero(nonDigitBits(x)) >> 3;
}

// The value of eight digits: pairs, then the four pairs in two multiplications that place
// pair0 * 10^6 + pair1 * 10^4 + pair2 * 100 + pair3 in the upper half (no partial sum
// reaches into another).
inline std::uint32_t valueOfEightDigits(std::uint64_t x) {
  x -= kZeroDigits;
  x = x * 10 + (x >> 8);  // byte 2j: digit 2j * 10 + digit 2j+1
  constexpr std::uint64_t kPairs = 0x000000FF000000FF;
  return static_cast<std::uint32_t>(((x & kPairs) * (std::uint64_t{1000000} << 32 | 100) +
                                     ((x >> 16) & kPairs) * (std::uint64_t{10000} << 32 | 1)) >>
                                    32);
}

// The last count (1 to 8) characters before end as the top bytes of a word, with '0' in
// the bytes below: a word of eight digits when those characters are digits, of the same
// value. Reads only [begin, end), which holds at least count characters: one load where
// eight characters lie before end, else two overlapping ones or single bytes.
inline std::uint64_t wordOfTail(const char* begin, const char* end, int count) {
  const int fill = 8 * (8 - count);  // bits of '0' below the characters, 0 to 56
  const std::uint64_t below = (std::uint64_t{1} << fill) - 1;
  if (end - begin >= 8) return (loadWord(end - 8) & ~below) | (kZeroDigits & below);
  std::uint64_t x = 0;
  if (count >= 4) {
    std::uint32_t low, high;
    std::memcpy(&low, end - count, 4);
    std::memcpy(&high, end - 4, 4);
    if constexpr (std::endian::native == std::endian::big) {
      low = __builtin_bswap32(low);
      high = __builtin_bswap32(high);
    }
    // Both halves shifted to where they belong in the word; where they overlap they hold
    // the same characters.
    x = std::uint64_t{high} << 32 | std::uint64_t{low} << fill;
  } else {
    // The first, middle and last of one to three characters.
    const auto byte = [&](int j) {
      return std::uint64_t{static_cast<unsigned char>(end[j - count])} << (fill + 8 * j);
    };
    x = byte(0) | byte(count >> 1) | byte(count - 1);
  }
  return x | (kZeroDigits & below);
}

// 10^0 to 10^19: every power of ten of 64 bits.
inline constexpr std::uint64_t kPowersOfTen64[20] = {1,
                                                     10,
                                                     100,
                                                     1000,
                                                     10000,
                                                     100000,
                                                     1000000,
                                                     10000000,
                                                     100000000,
                                                     1000000000,
                                                     10000000000,
                                                     100000000000,
                                                     1000000000000,
                                                     10000000000000,
                                                     100000000000000,
                                                     1000000000000000,
                                                     10000000000000000,
                                                     100000000000000000,
                                                     1000000000000000000,
                                                     10000000000000000000u};

// The value of count (0 to 19) digits from p on, all of them digits.
inline std::uint64_t valueOfDigits(const char* p, int count) {
  std::uint64_t value = 0;
  for (; count >= 8; count -= 8, p += 8)
    value = value * 100000000 + valueOfEightDigits(loadWord(p));
  if (count > 0)
    value = value * kPowersOfTen64[count] + valueOfEightDigits(wordOfTail(p, p + count, count));
  return value;
}

// How many of the length characters from p on are '0' before the first other one.
inline std::size_t leadingZeros(const char* p, std::size_t length) {
  std::size_t i = 0;
  for (; length - i >= 8; i += 8) {
    const std::uint64_t other = loadWord(p + i) ^ kZeroDigits;
    if (other != 0) return i + static_cast<std::size_t>(std::countr_zero(other) >> 3);
  }
  if (i == length) return i;
  // The '0' filled in below the last characters counts first; nothing but '0' gives 64.
  const int count = static_cast<int>(length - i);
  const std::uint64_t other = wordOfTail(p, p + length, count) ^ kZeroDigits;
  return i + static_cast<std::size_t>((std::countr_zero(other) >> 3) - (8 - count));
}

}  // namespace feldwerk::real6_detail
