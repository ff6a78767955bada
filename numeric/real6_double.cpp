// Real6 to and from double (real6.h).
//
// A double's 53-bit significand holds every 40-bit one, and its exponents reach far past
// Real6's on both sides, so ToDouble is exact. FromDouble puts the double's significand at
// the top of a 64-bit word and rounds it with the number library's one rounding step, the
// same as every arithmetic result.
#include <cmath>
#include <cstdint>
#include <cstring>

#include <feldwerk/detail/real6_bits.h>
#include <feldwerk/real6.h>

namespace feldwerk {

using namespace real6_detail;

double ToDouble(Real6 x) {
  const std::uint64_t w = toWord(x);
  if (exponentOf(w) == 0) return 0.0;
  // m * 2^(e - 168): m < 2^40 and e - 168 >= -167, a normal double.
  const double magnitude = std::ldexp(static_cast<double>(significandOf(w)), exponentOf(w) - 168);
  return negativeOf(w) ? -magnitude : magnitude;
}

RealResult FromDouble(double x) {
  std::uint64_t bits;
  static_assert(sizeof bits == sizeof x);
  std::memcpy(&bits, &x, sizeof bits);
  const bool negative = bits >> 63;
  const int biased = static_cast<int>((bits >> 52) & 0x7FF);
  const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
  if (biased == 0x7FF) return {kRealZero, RealError::InvalidArgument};
  // Zero, and the subnormal doubles, which lie far below the smallest Real6.
  if (biased == 0) return {};
  // x = (1 + fraction / 2^52) * 2^(biased - 1023) = (sig / 2^63) * 2^(exponent - 129).
  const std::uint64_t sig = std::uint64_t{1} << 63 | fraction << 11;
  return roundAndPack(negative, biased - 1023 + 129, sig);
}

}  // namespace feldwerk
