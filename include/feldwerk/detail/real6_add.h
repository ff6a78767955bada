// Addition of two Real6 values, rounded to nearest with ties to even.
//
// The common path adds in hardware doubles (real6_via_double.h). A double sum that lies
// on a half-way point between Real6 neighbours, zeros, and results outside the exponent
// range take the exact integer path below.
//
// The exact path: both significands are widened to 64 bits (22 bits below the last fraction
// bit and two above the leading one, room for the carry and for rounding without overflow); the
// smaller operand is shifted into place and whatever falls off its end is kept as a sticky
// bit. An alignment of 22 bits or less loses nothing, so cancellation of any depth is
// exact; a longer one can cancel at most one leading bit, and the guard bits plus the
// sticky bit round exactly (the sticky bit keeps the inexact sum odd, off every half-way
// point). The result is therefore the exact sum rounded once: within half a step of its
// own last bit.
//
// Neither path has a branch on the data that ordinary operands take both ways (which
// operand is larger, and by how much, is as unpredictable as the operands).
#pragma once

#include <bit>
#include <cstdint>

#include <feldwerk/detail/real6_bits.h>
#include <feldwerk/detail/real6_via_double.h>
#include <feldwerk/real6_type.h>

namespace feldwerk {

namespace real6_detail {

// x + y from and to words (resultWord), in integers. Out of line: the common path needs
// it rarely and keeps its registers.
[[gnu::noinline]] inline std::uint64_t addExactResultWord(std::uint64_t wx, std::uint64_t wy) {
  if (exponentOf(wy) == 0) [[unlikely]]
    return resultWord(exponentOf(wx) == 0 ? 0 : wx);
  if (exponentOf(wx) == 0) [[unlikely]]
    return resultWord(wy);

  // Order by magnitude (exponent byte, then fraction). Rotating the word brings the
  // exponent byte above the fraction; the sign, now just above the fraction, is cleared.
  // The swap is a mask, which the compiler keeps as arithmetic; what does not depend on it
  // (the widened significands, the exponent difference) is formed beside it.
  const auto magnitude = [](std::uint64_t w) {
    return std::rotr(w, 8) & ~(std::uint64_t{1} << kFractionBits);
  };
  const std::uint64_t swap = std::uint64_t{0} - (magnitude(wx) < magnitude(wy));

  // The significands with their leading one at bit 61: the fraction shifted into place,
  // the leading one written over the sign and the exponent byte cleared below it.
  constexpr int kGuardBits = 22;
  const auto widened = [](std::uint64_t w) {
    return (w << (kGuardBits - 8) | kHiddenBit << kGuardBits) &
           ~((std::uint64_t{1} << kGuardBits) - 1);
  };
  const std::uint64_t sx = widened(wx), sy = widened(wy);
  const std::uint64_t big = sx ^ ((sx ^ sy) & swap);  // [2^61, 2^62)
  const std::uint64_t small = sy ^ ((sx ^ sy) & swap);
  const std::uint64_t wBig = wx ^ ((wx ^ wy) & swap);
  const int exponent = exponentOf(wBig);
  // |e1 - e2|; a shift of 63 leaves only the sticky bit of small (< 2^62), as any longer
  // one would.
  const int difference = exponentOf(wx) - exponentOf(wy);
  const int distance = (difference ^ static_cast<int>(swap)) - static_cast<int>(swap);
  const int shift = distance < 63 ? distance : 63;
  // The bits shifted out, if any, make a sticky bit; the mask that finds them is formed
  // beside the shift.
  const std::uint64_t lost = small & ((std::uint64_t{1} << shift) - 1);
  const std::uint64_t aligned = small >> shift | std::uint64_t{lost != 0};

  // Opposite signs subtract (big >= small): add the two's complement, whose + 1 goes to
  // big first.
  const std::uint64_t negate = std::uint64_t{0} - (((wx ^ wy) >> 47) & 1);
  const std::uint64_t sum = (big - negate) + (aligned ^ negate);  // < 2^63
  if (sum == 0) [[unlikely]]
    return resultWord(0);

  // The leading one moved to bit 62 and the sum rounded at bit 23: adding 2^22 - 1 plus
  // the last kept bit carries into the kept bits exactly when the rest is above half, or
  // half with an odd last bit, and cannot overflow.
  const int top = static_cast<int>(std::bit_width(sum)) - 1;
  const std::uint64_t sig = sum << (62 - top);
  const std::uint64_t rounded = (sig + 0x3FFFFF + ((sig >> 23) & 1)) >> 23;  // [2^39, 2^40]
  // 2^40 is 2^39 one binade up, whose fraction bits are the same zeros.
  const int biased = exponent + top - 61 + static_cast<int>(rounded >> 40);
  if (static_cast<unsigned>(biased - 1) > 254) [[unlikely]]
    return biased > 255 ? resultWord(0, RealError::Overflow) : resultWord(0);
  return static_cast<std::uint64_t>(biased) | (rounded & kFractionMask) << 8 |
         (wBig & std::uint64_t{1} << 47);
}

}  // namespace real6_detail

inline RealResult Add(const Real6& x, const Real6& y) {
  using namespace real6_detail;
  const std::uint64_t w = packScaledDouble(scaledDouble(x) + scaledDouble(y));
  if (w & kNotPacked) [[unlikely]]
    return resultOfWord(addExactResultWord(toWord(x), toWord(y)));
  return resultOfWord(w);
}

}  // namespace feldwerk
