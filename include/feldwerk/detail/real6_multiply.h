// Multiplication of two Real6 values, rounded to nearest with ties to even.
//
// The exponent bytes decide overflow and underflow before the product is normalised:
// e1 + e2 - 128 is the exponent byte the product has when its significand lies in [2, 4),
// and 256 or more is reported as an overflow even where the normalised product (one
// binade lower) would fit; 0 or less gives zero. Between those bounds the two 40-bit
// significands give an exact 80-bit product, rounded once (within half a step of its last
// bit); a product that still rounds below the smallest Real6 is zero. (No product of two
// 40-bit significands rounds up to 4, so the rule on the bytes is the only overflow.)
//
// The common path multiplies in hardware doubles (real6_via_double.h); a double product
// that lies on a half-way point between Real6 neighbours, zeros, and exponent bytes outside
// the common range take the exact integer path.
#pragma once

#include <cstdint>

#include <feldwerk/detail/real6_bits.h>
#include <feldwerk/detail/real6_via_double.h>
#include <feldwerk/detail/wide_math.h>
#include <feldwerk/real6_type.h>

namespace feldwerk {

namespace real6_detail {

// The products whose exponent bytes sum to 129 (e1 + e2 - 128 = 1): normalised one binade
// down they may fall below the smallest Real6, which the general rounding step decides.
// Out of line and apart, so that the common path keeps its registers.
[[gnu::noinline, gnu::cold]] inline std::uint64_t multiplyAtBottom(std::uint64_t wx,
                                                                   std::uint64_t wy) {
  const U128 product = static_cast<U128>(significandOf(wx) << 24) * (significandOf(wy) << 24);
  const std::uint64_t high = hiOf(product), low = loOf(product);
  const bool topBinade = (high >> 63) != 0;  // significand product in [2, 4)
  const std::uint64_t sig = topBinade ? high : high << 1 | low >> 63;
  const std::uint64_t rest = topBinade ? low : low << 1;
  return roundToResultWord(negativeOf(wx) != negativeOf(wy), topBinade, sig | (rest != 0));
}

// x * y from and to words (resultWord), in integers. Out of line: the common path needs
// it rarely and keeps its registers.
[[gnu::noinline]] inline std::uint64_t multiplyExactResultWord(std::uint64_t wx, std::uint64_t wy) {
  const int exponent = exponentOf(wx) + exponentOf(wy) - 128;
  // One test for the common case, 2 <= exponent <= 255, and the rest sorted out apart.
  if (static_cast<unsigned>(exponent - 2) > 253) [[unlikely]] {
    if (exponentOf(wx) == 0 || exponentOf(wy) == 0 || exponent <= 0) return resultWord(0);
    if (exponent >= 256) return resultWord(0, RealError::Overflow);
    return multiplyAtBottom(wx, wy);
  }
  // A zero operand (with 130 or more on the other side); one multiplication tests both.
  if (exponentOf(wx) * exponentOf(wy) == 0) [[unlikely]]
    return resultWord(0);

  // Both significands moved to the top of 64 bits: the product lies in [2^126, 2^128) and
  // its upper word holds all that rounding needs, the lower word only whether it is zero. The kept
  // 40 bits end at bit 24 (product in [2, 4)) or at bit 23 (in [1, 2)); the bits below decide.
  // Rounding at either place by a shift, not by a choice between the two, keeps the common path
  // free of a branch on data: which binade a product falls in is as unpredictable as the operands.
  const auto atTop = [](std::uint64_t w) {
    return (w << 16 | std::uint64_t{1} << 63) & ~std::uint64_t{0xFFFFFF};
  };
  const U128 product = static_cast<U128>(atTop(wx)) * atTop(wy);
  const std::uint64_t high = hiOf(product);
  const int topBinade = static_cast<int>(high >> 63);
  const int dropped = 23 + topBinade;
  // Adding half less one, plus one where the last kept bit or the lower word (a sticky
  // bit below the half-way bit) is set, carries into the kept bits exactly when the rest
  // is above half, or half with an odd last bit (see roundToWord). The parts are formed
  // side by side from high; the largest product, (2^40 - 1)^2 * 2^48, leaves room.
  const std::uint64_t halfLessOne = 0x3FFFFF + ((high >> 41) & 0x400000);
  const std::uint64_t carryIn = ((high >> dropped) | std::uint64_t{loOf(product) != 0}) & 1;
  const std::uint64_t rounded = (high + halfLessOne + carryIn) >> dropped;  // [2^39, 2^40]
  // 2^40 (only from [1, 2)) is 2^39 one binade up, whose fraction bits are the same zeros.
  // The exponent stays within 1..255 here.
  const int biased = exponent - 1 + topBinade + static_cast<int>(rounded >> 40);
  return static_cast<std::uint64_t>(biased) | (rounded & kFractionMask) << 8 |
         ((wx ^ wy) & std::uint64_t{1} << 47);
}

}  // namespace real6_detail

inline RealResult Multiply(const Real6& x, const Real6& y) {
  using namespace real6_detail;
  // Each factor carries the scale of its own exponent byte, so the product's exponent byte
  // comes out as e1 + e2 - 128, or one less for a significand product below 2. Wherever the
  // rule above gives zero or an overflow, that byte is 0 or less, or 255 or more (byte 255
  // one binade down is such an overflow), and bytes outside 1..254 do not pack; nor does the
  // zero that a zero operand makes. All of these take the integer path.
  const std::uint64_t w =
      packScaledDouble(scaledDouble(x) * (signedSignificand(y) * kValueScale[y.bytes()[0]]));
  if (w & kNotPacked) [[unlikely]]
    return resultOfWord(multiplyExactResultWord(toWord(x), toWord(y)));
  return resultOfWord(w);
}

}  // namespace feldwerk
