// Internal to the number library: the last step of a first pass, the quick evaluation that
// Ln and Exp try before their full one.
//
// A first pass gives sig, the result's significand with its leading one at bit 63, and a
// bound on its error in units of bit 0. Where sig lies farther than that bound from a
// half-way point (bit 23 and below: 2^23), the true value lies on the same side, so it
// rounds to the same Real6 as the full evaluation, which is far more accurate; the
// caller then takes this result and skips the full evaluation. Elsewhere, and for the
// largest sig (which would round up into the next binade), the full evaluation decides.
#pragma once

#include <cstdint>

namespace feldwerk::real6_detail {

inline bool firstPassDecides(std::uint64_t sig, std::uint64_t margin) {
  const std::uint64_t rest = sig & 0xFFFFFF;
  return rest - ((std::uint64_t{1} << 23) - margin) >= 2 * margin &&
         sig < ~std::uint64_t{0} - 0x7FFFFF;
}

// The Real6 word of (-1)^negative * (sig / 2^63) * 2^(exponent - 129) for a sig that
// firstPassDecides, exponent 1 to 255: far from a half-way point rounding is adding half
// and cutting, and the leading one of the rounded significand, at bit 47, stands where the
// sign goes, so it is subtracted.
inline std::uint64_t firstPassWord(bool negative, int exponent, std::uint64_t sig) {
  const std::uint64_t rounded = (sig + (std::uint64_t{1} << 23)) >> 24 << 8;
  return rounded + (static_cast<std::uint64_t>(exponent) | std::uint64_t{negative} << 47) -
         (std::uint64_t{1} << 47);
}

}  // namespace feldwerk::real6_detail
