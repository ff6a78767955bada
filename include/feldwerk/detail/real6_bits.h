// Internal to the number library: a Real6 as a 64-bit word, and the one rounding step that
// every arithmetic result and every converted text goes through.
//
// A Real6 read as a little-endian 48-bit word has the exponent byte in bits 0-7, the 39
// fraction bits in bits 8-46 and the sign in bit 47, so unpacking is a few shifts. The
// significand with its implicit leading one is a 40-bit integer m, and the value is
// m * 2^(e - 168) for exponent byte e.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>

#include <feldwerk/detail/wide_math.h>
#include <feldwerk/real6_type.h>

namespace feldwerk::real6_detail {

inline constexpr int kBias = 129;
inline constexpr int kFractionBits = 39;
inline constexpr std::uint64_t kHiddenBit = std::uint64_t{1} << kFractionBits;
inline constexpr std::uint64_t kFractionMask = kHiddenBit - 1;

// On little-endian machines the word is the six bytes themselves. They are copied as four
// and two bytes: that keeps a value in registers, where a byte-wise or six-byte copy made
// the compiler go through memory in ways that stall the load that follows.
inline std::uint64_t toWord(Real6 r) {
  const Real6::Bytes& b = r.bytes();
  if constexpr (std::endian::native == std::endian::little) {
    std::uint32_t low;
    std::uint16_t high;
    std::memcpy(&low, b.data(), 4);
    std::memcpy(&high, b.data() + 4, 2);
    return low | std::uint64_t{high} << 32;
  } else {
    std::uint64_t w = 0;
    for (int i = 5; i >= 0; --i) w = w << 8 | b[static_cast<std::size_t>(i)];
    return w;
  }
}

inline Real6 fromWord(std::uint64_t w) {
  Real6::Bytes b;
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(b.data(), &w, 6);
  } else {
    for (std::size_t i = 0; i < 6; ++i) b[i] = static_cast<std::uint8_t>(w >> (8 * i));
  }
  return Real6::FromBytes(b);
}

// A RealResult as one 64-bit word: the word of the value in bits 0-47 and the report in
// bits 48-55, which on little-endian machines is the RealResult itself. Code that has
// several ways out computes this word and converts it once at the end: converting on each
// path made the compiler merge the results through memory, a store and a reload.
inline constexpr std::uint64_t resultWord(std::uint64_t w, RealError error = RealError::None) {
  return w | std::uint64_t{static_cast<std::uint8_t>(error)} << 48;
}
// (Copied with memcpy rather than a bit cast: GCC 12 stores a bit cast's result to memory
// once for each place it could go, and the web build's standard library lacks
// std::bit_cast.)
inline RealResult resultOfWord(std::uint64_t packed) {
  static_assert(sizeof(RealResult) == 8 && offsetof(RealResult, error) == 6);
  if constexpr (std::endian::native == std::endian::little) {
    RealResult r;
    std::memcpy(static_cast<void*>(&r), &packed, sizeof r);
    return r;
  } else {
    return {fromWord(packed & 0xFFFFFFFFFFFF), static_cast<RealError>(packed >> 48)};
  }
}
// A RealResult from the word of its value.
inline RealResult resultOf(std::uint64_t w, RealError error = RealError::None) {
  return resultOfWord(resultWord(w, error));
}

// A Real6 as the double of the same value, and back. Every Real6 is a double (40
// significant bits, exponents far inside the double's range), and so is every half-way
// point between two neighbouring Real6 values. (Bits copied with memcpy: the web build's
// standard library lacks std::bit_cast.)
static_assert(std::numeric_limits<double>::is_iec559 && sizeof(double) == 8);
inline constexpr int kDoubleExponentOffset = 1023 - kBias;
inline double doubleOfBits(std::uint64_t bits) {
  double d;
  std::memcpy(&d, &bits, sizeof d);
  return d;
}
inline std::uint64_t bitsOfDouble(double d) {
  std::uint64_t bits;
  std::memcpy(&bits, &d, sizeof bits);
  return bits;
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
inline std::uint64_t packWord(bool negative, int exponent, std::uint64_t significand) {
  return static_cast<std::uint64_t>(exponent) | (significand & kFractionMask) << 8 |
         std::uint64_t{negative} << 47;
}
inline Real6 pack(bool negative, int exponent, std::uint64_t significand) {
  return fromWord(packWord(negative, exponent, significand));
}

// Rounds the value (-1)^negative * (sig / 2^63) * 2^(exponent - 129), sig having bit 63
// set, to the nearest Real6, ties to even. The 24 bits below the kept 40 decide; a caller
// that dropped bits further down ORs them into bit 0 (a sticky bit), which keeps the
// rounding exact because bit 0 lies far below the half-way bit 23.
// A result of 2^127 or more is an overflow; a rounded result below 2^-128 is zero (there
// are no values between zero and the smallest Real6).
// Branch-free apart from the range checks: adding 0x7FFFFF plus the last kept bit carries
// into the kept bits exactly when the rest is above half, or half with an odd last bit.
struct RoundedWord {
  std::uint64_t word;  // the Real6 as a word; 0 for zero and for an overflow
  RealError error;
};
inline RoundedWord roundToWord(bool negative, int exponent, std::uint64_t sig) {
  const std::uint64_t lastKept = (sig >> 24) & 1;
  const std::uint64_t significand = (sig >> 24) + (((sig & 0xFFFFFF) + 0x7FFFFF + lastKept) >> 24);
  // Rounded up to 2^40, it is 2^39 one binade up, with the same fraction bits (zeros):
  // packWord keeps only those.
  exponent += static_cast<int>(significand >> 40);
  // Selected rather than returned early: with a single way out the compiler keeps the
  // result in registers, where early returns made it merge them through memory.
  const bool overflow = exponent > 255;
  const bool inRange = !overflow && exponent >= 1;
  return {inRange ? packWord(negative, exponent, significand) : 0,
          overflow ? RealError::Overflow : RealError::None};
}
// The same as a result word (see resultWord).
inline std::uint64_t roundToResultWord(bool negative, int exponent, std::uint64_t sig) {
  const RoundedWord r = roundToWord(negative, exponent, sig);
  return resultWord(r.word, r.error);
}
inline RealResult roundAndPack(bool negative, int exponent, std::uint64_t sig) {
  return resultOfWord(roundToResultWord(negative, exponent, sig));
}

// Rounds value * 2^-scale to the nearest Real6 as roundAndPack does, giving the result
// word; value is not zero.
inline std::uint64_t roundWideToResultWord(bool negative, const U192& value, int scale) {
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
  return roundToResultWord(negative, bits - 1 - scale + kBias, sig | sticky);
}

}  // namespace feldwerk::real6_detail
