// Internal to the number library: the exact rounding of TextToReal, for the texts whose
// double product lies too near a half-way point between Real6 neighbours to decide.
#pragma once

#include <cstdint>
#include <string_view>

#include <feldwerk/detail/real6_bits.h>

namespace feldwerk::real6_detail {

// The two stretches of digits of a number that passed the syntax check.
struct NumberDigits {
  std::string_view integer, fraction;
};

// The Real6 nearest to (-1)^negative * (integer.fraction digits) * 10^exponent, ties to
// even, given that value as w * 10^k, plus less than 10^k when `truncated` (w not 0, k in
// the table of powers of five). An overflow comes back as RealError::Overflow.
RoundedWord nearestExactly(bool negative, std::uint64_t w, int k, bool truncated,
                           const NumberDigits& number, int exponent);

}  // namespace feldwerk::real6_detail
