// Internal to the number library: the unpacked form of a Real6 and the one rounding step
// that every arithmetic result and every converted text goes through.
//
// A Real6 read as a little-endian 48-bit word has the exponent byte in bits 0-7, the 39
// fraction bits in bits 8-46 and the sign in bit 47, so unpacking is a few shifts. The
// significand with its implicit leading one is a 40-bit integer m, and the value is
// m * 2^(e - 168) for exponent byte e.
#pragma once

#include <bit>
#include <cstdint>

#include "platform/numeric/real6.h"
#include "platform/numeric/wide_math.h"

namespace feldwerk::real6_detail {

inline constexpr int kBias = 129;
inline constexpr int kFractionBits = 39;
inline constexpr std::uint64_t kHiddenBit = std::uint64_t{1} << kFractionBits;
inline constexpr std::uint64_t kFractionMask = kHiddenBit - 1;

inline constexpr std::uint64_t toWord(Real6 r) {
  const Real6::Bytes& b = r.bytes();
  return std::uint64_t{b[0]} | std::uint64_t{b[1]} << 8 | std::uint64_t{b[2]} << 16 |
         std::uint64_t{b[3]} << 24 | std::uint64_t{b[4]} << 32 | std::uint64_t{b[5]} << 40;
}

inline constexpr Real6 fromWord(std::uint64_t w) {
  return Real6::FromBytes({static_cast<std::uint8_t>(w), static_cast<std::uint8_t>(w >> 8),
                           static_cast<std::uint8_t>(w >> 16), static_cast<std::uint8_t>(w >> 24),
                           static_cast<std::uint8_t>(w >> 32), static_cast<std::uint8_t>(w >> 40)});
}

inline constexpr int exponentOf(std::uint64_t w) {
  return static_cast<int>(w & 0xFF);
}
inline constexpr bool negativeOf(std::uint64_t w) {
  return (w >> 47) & 1;
}
// The 40-bit significand with its leading one.
inline constexpr std::uint64_t significandOf(std::uint64_t w) {
  return ((w >> 8) & kFractionMask) | kHiddenBit;
}

// Packs a value that needs no rounding: significand 40 bits with its leading one,
// exponent byte 1 to 255.
inline constexpr Real6 pack(bool negative, int exponent, std::uint64_t significand) {
  return fromWord(static_cast<std::uint64_t>(exponent) | (significand & kFractionMask) << 8 |
                  std::uint64_t{negative} << 47);
}

// Rounds the value (-1)^negative * (sig / 2^63) * 2^(exponent - 129), sig having bit 63
// set, to the nearest Real6, ties to even. The 24 bits below the kept 40 decide; a caller
// that dropped bits further down ORs them into bit 0 (a sticky bit), which keeps the
// rounding exact because bit 0 lies far below the half-way bit 23.
// A result of 2^127 or more is an overflow; a rounded result below 2^-128 is zero (there
// are no values between zero and the smallest Real6).
inline constexpr RealResult roundAndPack(bool negative, int exponent, std::uint64_t sig) {
  std::uint64_t significand = sig >> 24;
  const std::uint64_t rest = sig & 0xFFFFFF;
  if (rest > 0x800000 || (rest == 0x800000 && (significand & 1) != 0)) {
    ++significand;
    if (significand >> 40) {
      significand >>= 1;
      ++exponent;
    }
  }
  if (exponent > 255) return {Real6{}, RealError::Overflow};
  if (exponent < 1) return {Real6{}, RealError::None};
  return {pack(negative, exponent, significand), RealError::None};
}

// Rounds value * 2^-scale to the nearest Real6 as roundAndPack does; value is not zero.
inline constexpr RealResult roundWide(bool negative, const U192& value, int scale) {
  int bits;
  std::uint64_t sig;
  bool sticky;
  if (value.hi != 0) {
    const int lz = std::countl_zero(value.hi);
    bits = 192 - lz;
    sig = lz == 0 ? value.hi : value.hi << lz | value.mid >> (64 - lz);
    sticky = (lz == 0 ? value.mid : value.mid << lz) != 0 || value.lo != 0;
  } else {
    const U128 low = makeU128(value.mid, value.lo);
    const int lz = countLeadingZeros(low);
    bits = 128 - lz;
    const U128 normalised = low << lz;
    sig = hiOf(normalised);
    sticky = loOf(normalised) != 0;
  }
  // The leading one stands for 2^(bits - 1 - scale).
  return roundAndPack(negative, bits - 1 - scale + kBias, sig | sticky);
}

}  // namespace feldwerk::real6_detail
