// Addition of two Real6 values, rounded to nearest with ties to even.
//
// Both significands are widened to 64 bits (23 bits below the last fraction bit and room
// for the carry); the smaller operand is shifted into place and whatever falls off its end
// is kept as a sticky bit. An alignment of 23 bits or less loses nothing, so cancellation
// of any depth is exact; a longer one can cancel at most one leading bit, and the guard
// bits plus the sticky bit round exactly. The result is therefore the exact sum rounded
// once: within half a step of its own last bit.
#include <bit>
#include <cstdint>
#include <utility>

#include "platform/numeric/real6.h"
#include "platform/numeric/real6_bits.h"

namespace feldwerk {

using namespace real6_detail;

RealResult Add(Real6 x, Real6 y) {
  std::uint64_t wx = toWord(x);
  std::uint64_t wy = toWord(y);
  if (exponentOf(wy) == 0) return {exponentOf(wx) == 0 ? Real6{} : x, RealError::None};
  if (exponentOf(wx) == 0) return {y, RealError::None};

  // Order by magnitude: exponent byte, then fraction.
  const auto magnitude = [](std::uint64_t w) {
    return static_cast<std::uint64_t>(exponentOf(w)) << 40 | ((w >> 8) & kFractionMask);
  };
  if (magnitude(wx) < magnitude(wy)) std::swap(wx, wy);

  constexpr int kGuardBits = 23;
  const int exponent = exponentOf(wx);
  const int shift = exponent - exponentOf(wy);
  const std::uint64_t big = significandOf(wx) << kGuardBits;
  std::uint64_t small = significandOf(wy) << kGuardBits;
  if (shift >= 64) {
    small = 1;
  } else if (shift > 0) {
    const bool lost = (small & ((std::uint64_t{1} << shift) - 1)) != 0;
    small = (small >> shift) | std::uint64_t{lost};
  }

  const std::uint64_t sum =
      negativeOf(wx) == negativeOf(wy) ? big + small : big - small;  // big >= small
  if (sum == 0) return {Real6{}, RealError::None};
  const int leadingZeros = std::countl_zero(sum);
  return roundAndPack(negativeOf(wx), exponent + 1 - leadingZeros, sum << leadingZeros);
}

}  // namespace feldwerk
