// Addition of two Real6 values, rounded to nearest with ties to even.
//
// Both significands are widened to 64 bits (23 bits below the last fraction bit and room
// for the carry); the smaller operand is shifted into place and whatever falls off its end
// is kept as a sticky bit. An alignment of 23 bits or less loses nothing, so cancellation
// of any depth is exact; a longer one can cancel at most one leading bit, and the guard
// bits plus the sticky bit round exactly. The result is therefore the exact sum rounded
// once: within half a step of its own last bit.
#pragma once

#include <bit>
#include <cstdint>

#include <feldwerk/detail/real6_bits.h>
#include <feldwerk/real6_type.h>

namespace feldwerk {

namespace real6_detail {

// x + y from and to words (resultWord).
inline std::uint64_t addResultWord(std::uint64_t wx, std::uint64_t wy) {
  if (exponentOf(wy) == 0) return resultWord(exponentOf(wx) == 0 ? 0 : wx);
  if (exponentOf(wx) == 0) return resultWord(wy);

  // Order by magnitude (exponent byte, then fraction), without a branch: which operand
  // is larger is as unpredictable as the data. Rotating the word brings the exponent byte
  // above the fraction; the sign, now just above the fraction, is cleared.
  const auto magnitude = [](std::uint64_t w) {
    return std::rotr(w, 8) & ~(std::uint64_t{1} << kFractionBits);
  };
  const bool swap = magnitude(wx) < magnitude(wy);
  const std::uint64_t wBig = swap ? wy : wx;
  const std::uint64_t wSmall = swap ? wx : wy;

  // The significands with their leading one at bit 62: the fraction shifted into place,
  // the leading one written over the sign and the exponent byte cleared below it.
  constexpr int kGuardBits = 23;
  const auto widened = [](std::uint64_t w) {
    return (w << (kGuardBits - 8) | kHiddenBit << kGuardBits) &
           ~((std::uint64_t{1} << kGuardBits) - 1);
  };
  const int exponent = exponentOf(wBig);
  const std::uint64_t big = widened(wBig);  // [2^62, 2^63)
  std::uint64_t small = widened(wSmall);
  // A shift of 63 leaves only the sticky bit of small (< 2^63), as any longer one would.
  const int distance = exponent - exponentOf(wSmall);
  const int shift = distance < 63 ? distance : 63;
  const bool lost = (small & ((std::uint64_t{1} << shift) - 1)) != 0;
  small = (small >> shift) | std::uint64_t{lost};

  // Opposite signs subtract (big >= small): add the two's complement.
  const std::uint64_t negate = std::uint64_t{0} - (negativeOf(wx) != negativeOf(wy));
  const std::uint64_t sum = big + ((small ^ negate) - negate);
  if (sum == 0) return resultWord(0);
  const int leadingZeros = std::countl_zero(sum);
  return roundToResultWord(negativeOf(wBig), exponent + 1 - leadingZeros, sum << leadingZeros);
}

}  // namespace real6_detail

inline RealResult Add(Real6 x, Real6 y) {
  using namespace real6_detail;
  return resultOfWord(addResultWord(toWord(x), toWord(y)));
}

}  // namespace feldwerk
