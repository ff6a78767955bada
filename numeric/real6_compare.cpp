// Exact comparison of two Real6 values, and the exact conversion of 32-bit whole numbers.
//
// Every value with exponent byte 0 is zero, whatever its other bytes hold. A 32-bit
// magnitude needs at most 32 of the 40 significand bits, so the conversion never rounds.
#include <bit>
#include <cstdint>

#include <feldwerk/detail/real6_bits.h>
#include <feldwerk/real6.h>

namespace feldwerk {

using namespace real6_detail;

namespace {

// A signed integer that orders Real6 values as the reals they stand for.
std::int64_t orderKey(Real6 r) {
  const std::uint64_t w = toWord(r);
  if (exponentOf(w) == 0) return 0;
  const auto magnitude = static_cast<std::int64_t>(static_cast<std::uint64_t>(exponentOf(w)) << 40 |
                                                   ((w >> 8) & kFractionMask));
  return negativeOf(w) ? -magnitude : magnitude;
}

}  // namespace

Ordering Compare(Real6 x, Real6 y) {
  const std::int64_t kx = orderKey(x);
  const std::int64_t ky = orderKey(y);
  return kx < ky ? Ordering::Less : kx > ky ? Ordering::Greater : Ordering::Equal;
}

Real6 ToReal6(std::int32_t value) {
  if (value == 0) return Real6{};
  const bool negative = value < 0;
  const std::uint64_t magnitude =
      negative ? std::uint64_t{0} - static_cast<std::uint64_t>(static_cast<std::int64_t>(value))
               : static_cast<std::uint64_t>(value);
  const int leadingZeros = std::countl_zero(magnitude);
  // Bit 63 - leadingZeros is the leading one: 2^(63 - leadingZeros) <= magnitude.
  return pack(negative, kBias + 63 - leadingZeros, (magnitude << leadingZeros) >> 24);
}

}  // namespace feldwerk
