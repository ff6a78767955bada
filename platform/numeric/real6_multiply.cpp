// Multiplication of two Real6 values, rounded to nearest with ties to even.
//
// The exponent bytes decide overflow and underflow before the product is normalised:
// e1 + e2 - 128 is the exponent byte the product has when its significand lies in [2, 4),
// and 256 or more is reported as an overflow even where the normalised product (one
// binade lower) would fit; 0 or less gives zero. Between those bounds the two 40-bit
// significands give an exact 80-bit product, rounded once; a product that rounds up out
// of the top binade, or lands below the smallest Real6, is an overflow or zero.
#include <cstdint>

#include "platform/numeric/real6.h"
#include "platform/numeric/real6_bits.h"
#include "platform/numeric/wide_math.h"

namespace feldwerk {

using namespace real6_detail;

RealResult Multiply(Real6 x, Real6 y) {
  const std::uint64_t wx = toWord(x);
  const std::uint64_t wy = toWord(y);
  if (exponentOf(wx) == 0 || exponentOf(wy) == 0) return {Real6{}, RealError::None};

  const int exponent = exponentOf(wx) + exponentOf(wy) - 128;
  if (exponent >= 256) return {Real6{}, RealError::Overflow};
  if (exponent <= 0) return {Real6{}, RealError::None};

  const U128 product = static_cast<U128>(significandOf(wx)) * significandOf(wy);  // [2^78, 2^80)
  const bool topBinade = (product >> 79) != 0;
  const int dropped = topBinade ? 16 : 15;  // keep the top 64 bits
  const bool sticky = (loOf(product) & ((std::uint64_t{1} << dropped) - 1)) != 0;
  const std::uint64_t sig = static_cast<std::uint64_t>(product >> dropped) | sticky;
  return roundAndPack(negativeOf(wx) != negativeOf(wy), topBinade ? exponent : exponent - 1, sig);
}

}  // namespace feldwerk
