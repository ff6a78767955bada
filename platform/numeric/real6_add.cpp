// Addition of two Real6 values, rounded to nearest with ties to even.
//
// Both significands are widened to 64 bits (23 bits below the last fraction bit and room
// for the carry); the smaller operand is shifted into place and whatever falls off its end
// is kept as a sticky bit. An alignment of 23 bits or less loses nothing, so cancellation
// of any depth is exact; a longer one can cancel at most one leading bit, and the guard
// bits plus the sticky bit round exactly. The result is therefore the exact sum rounded
// once: within half a step of its own last bit.
#include <algorithm>
#include <bit>
#include <cstdint>

#include "platform/numeric/real6.h"
#include "platform/numeric/real6_bits.h"

namespace feldwerk {

using namespace real6_detail;

RealResult Add(Real6 x, Real6 y) {
  const std::uint64_t wx = toWord(x);
  const std::uint64_t wy = toWord(y);
  if (exponentOf(wy) == 0) return resultOf(exponentOf(wx) == 0 ? 0 : wx);
  if (exponentOf(wx) == 0) return resultOf(wy);

  // Order by magnitude (exponent byte, then fraction), without a branch: which operand
  // is larger is as unpredictable as the data.
  const auto magnitude = [](std::uint64_t w) {
    return static_cast<std::uint64_t>(exponentOf(w)) << 40 | ((w >> 8) & kFractionMask);
  };
  const bool swap = magnitude(wx) < magnitude(wy);
  const std::uint64_t wBig = swap ? wy : wx;
  const std::uint64_t wSmall = swap ? wx : wy;

  constexpr int kGuardBits = 23;
  const int exponent = exponentOf(wBig);
  const std::uint64_t big = significandOf(wBig) << kGuardBits;  // [2^62, 2^63)
  std::uint64_t small = significandOf(wSmall) << kGuardBits;
  // A shift of 63 leaves only the sticky bit of small (< 2^63), as any longer one would.
  const int shift = std::min(exponent - exponentOf(wSmall), 63);
  const bool lost = (small & ((std::uint64_t{1} << shift) - 1)) != 0;
  small = (small >> shift) | std::uint64_t{lost};

  // Opposite signs subtract (big >= small): add the two's complement.
  const std::uint64_t negate = std::uint64_t{0} - (negativeOf(wx) != negativeOf(wy));
  const std::uint64_t sum = big + ((small ^ negate) - negate);
  if (sum == 0) return resultOf(0);
  const int leadingZeros = std::countl_zero(sum);
  return roundAndPack(negativeOf(wBig), exponent + 1 - leadingZeros, sum << leadingZeros);
}

}  // namespace feldwerk
