// Internal to the number library: unsigned 128-bit arithmetic and the few wider products
// that Ln, Exp and the decimal conversions need.
//
// Relies on the compiler's unsigned __int128 (GCC and Clang on 64-bit targets); the
// __extension__ keeps -Wpedantic quiet about it. Everything here is exact unless its
// comment says otherwise.
#pragma once

#include <bit>
#include <cstdint>

namespace feldwerk::real6_detail {

__extension__ typedef unsigned __int128 U128;
__extension__ typedef __int128 S128;

inline constexpr U128 makeU128(std::uint64_t hi, std::uint64_t lo) {
  return static_cast<U128>(hi) << 64 | lo;
}
inline constexpr std::uint64_t hiOf(U128 x) {
  return static_cast<std::uint64_t>(x >> 64);
}
inline constexpr std::uint64_t loOf(U128 x) {
  return static_cast<std::uint64_t>(x);
}

inline constexpr int countLeadingZeros(U128 x) {
  return hiOf(x) != 0 ? std::countl_zero(hiOf(x)) : 64 + std::countl_zero(loOf(x));
}

// floor(a * b / 2^64).
inline constexpr std::uint64_t mulHigh64(std::uint64_t a, std::uint64_t b) {
  return hiOf(static_cast<U128>(a) * b);
}

// floor(a * b / 2^128) - e with 0 <= e <= 2: the low-by-low partial product and the carry
// out of the dropped low words are ignored. Fixed-point code accounts for the error.
inline constexpr U128 mulHigh128(U128 a, U128 b) {
  const U128 hh = static_cast<U128>(hiOf(a)) * hiOf(b);
  const U128 hl = static_cast<U128>(hiOf(a)) * loOf(b);
  const U128 lh = static_cast<U128>(loOf(a)) * hiOf(b);
  return hh + (hl >> 64) + (lh >> 64);
}

// A 192-bit unsigned integer as three words, most significant first.
struct U192 {
  std::uint64_t hi = 0, mid = 0, lo = 0;
};

// a * b exactly, for a 64-bit a and a 128-bit b.
inline constexpr U192 mul64x128(std::uint64_t a, U128 b) {
  const U128 low = static_cast<U128>(a) * loOf(b);
  const U128 high = static_cast<U128>(a) * hiOf(b) + hiOf(low);
  return {hiOf(high), loOf(high), loOf(low)};
}

// floor(x / 2^shift) for 0 <= shift < 192, as long as the result fits 128 bits.
inline constexpr U128 shiftRight192(const U192& x, int shift) {
  const U128 top = makeU128(x.hi, x.mid);
  if (shift == 0) return top << 64 | x.lo;
  if (shift < 64) return top << (64 - shift) | (x.lo >> shift);
  if (shift < 192) return top >> (shift - 64);
  return 0;
}

}  // namespace feldwerk::real6_detail
