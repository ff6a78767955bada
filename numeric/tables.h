// Internal to the number library: the constant tables written by make_tables.py
// (tables.cpp). Fixed-point formats are named Qi.f: i integer bits, f fraction bits.
#pragma once

#include <cstdint>

#include <feldwerk/detail/wide_math.h>

// The tables are internal to the library: hidden visibility lets position-independent
// code address them directly instead of through the global offset table.
#pragma GCC visibility push(hidden)

namespace feldwerk::real6_detail {

struct U128Parts {
  std::uint64_t hi, lo;
  constexpr U128 value() const { return makeU128(hi, lo); }
};

// 5^k = significand * 2^exponent, significand in [2^127, 2^128): exact for k = 0..55,
// rounded down for negative k (so the exact value lies below significand + 1).
struct PowerOfFive {
  U128Parts significand;
  int exponent;
};
inline constexpr int kPowerOfFiveMin = -64;
inline constexpr int kPowerOfFiveMax = 55;
extern const PowerOfFive kPowersOfFive[kPowerOfFiveMax - kPowerOfFiveMin + 1];
inline const PowerOfFive& powerOfFive(int k) {
  return kPowersOfFive[k - kPowerOfFiveMin];
}

// Exp: 2^(j/64) and 2^(j/4096) for j = 0..63, Q1.127, rounded to nearest.
extern const U128Parts kExp2Coarse[64];
extern const U128Parts kExp2Fine[64];
// Exp: 2^64 / n! for n = 3..7.
extern const std::uint64_t kInverseFactorial[5];
// Exp: 4096 / ln 2 * 2^50, rounded: estimates the number of reduction steps in x.
extern const std::uint64_t kExpStepsPerUnitQ50;
// Exp, first pass: the reduction step ln 2 / 4096 * 2^74 and 4096 / ln 2 * 2^44, rounded.
extern const std::uint64_t kExpStepQ74;
extern const std::uint64_t kExpStepsPerUnitQ44;
// Exp: the smallest significand (exponent byte 135) of a magnitude not below 127 ln 2.
extern const std::uint64_t kExpOverflowSignificand;

// Ln: reduction factors (scaled by 2^16 and 2^24) and their negated logarithms (Q0.128).
extern const std::uint32_t kLnCoarseFactor[128];
extern const U128Parts kLnCoarseLog[128];
extern const std::uint32_t kLnFineFactor[65];
extern const U128Parts kLnFineLog[65];
// Ln, first pass for x < 1/2 or x >= 2: one reduction factor for the top eight fraction
// bits (scaled by 2^18) and its negated logarithm (Q8.56).
extern const std::uint32_t kLnStepFactor[256];
extern const std::uint64_t kLnStepLog[256];
// Ln: 2^64 / n for n = 3..9, rounded.
extern const std::uint64_t kInverse[7];
inline std::uint64_t inverseQ64(int n) {
  return kInverse[n - 3];
}

// Ln: n ln 2 for n = 0..128, Q8.120, rounded.
extern const U128Parts kMultiplesOfLn2Q120[129];

extern const U128Parts kLn2Q126;    // ln 2 * 2^126
extern const U128Parts kThirdQ128;  // 2^128 / 3

}  // namespace feldwerk::real6_detail

#pragma GCC visibility pop
