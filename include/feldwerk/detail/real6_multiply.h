// Multiplication of two Real6 values, rounded to nearest with ties to even.
//
// The exponent bytes decide overflow and underflow before the product is normalised:
// e1 + e2 - 128 is the exponent byte the product has when its significand lies in [2, 4),
// and 256 or more is reported as an overflow even where the normalised product (one
// binade lower) would fit; 0 or less gives zero. Between those bounds the two 40-bit
// significands give an exact 80-bit product, rounded once (within half a step of its last
// bit); a product that still rounds below the smallest Real6 is zero. (No product of two
// 40-bit significands rounds up to 4, so the rule on the bytes is the only overflow.)
#pragma once

#include <cstdint>

#include <feldwerk/detail/real6_bits.h>
#include <feldwerk/detail/wide_math.h>
#include <feldwerk/real6_type.h>

namespace feldwerk {

namespace real6_detail {

// x * y from and to words (resultWord).
inline std::uint64_t multiplyResultWord(std::uint64_t wx, std::uint64_t wy) {
  if (exponentOf(wx) == 0 || exponentOf(wy) == 0) return resultWord(0);

  const int exponent = exponentOf(wx) + exponentOf(wy) - 128;
  if (exponent >= 256) return resultWord(0, RealError::Overflow);
  if (exponent <= 0) return resultWord(0);

  // Both significands moved to the top of 64 bits: the product lies in [2^126, 2^128),
  // its upper word holds the top 63 or 64 bits, the lower word the rest.
  const U128 product = static_cast<U128>(significandOf(wx) << 24) * (significandOf(wy) << 24);
  const std::uint64_t high = hiOf(product), low = loOf(product);
  const bool topBinade = (high >> 63) != 0;  // significand product in [2, 4)
  const std::uint64_t sig = topBinade ? high : high << 1 | low >> 63;
  const std::uint64_t rest = topBinade ? low : low << 1;
  return roundToResultWord(negativeOf(wx) != negativeOf(wy), exponent - 1 + topBinade,
                           sig | std::uint64_t{rest != 0});
}

}  // namespace real6_detail

inline RealResult Multiply(Real6 x, Real6 y) {
  using namespace real6_detail;
  return resultOfWord(multiplyResultWord(toWord(x), toWord(y)));
}

}  // namespace feldwerk
