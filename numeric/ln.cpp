// Ln: the natural logarithm of a positive Real6, rounded to nearest.
//
// x = 2^K * M with M in [1, 2). Away from 1 (|x - 1| >= 2^-12):
//   ln x = K ln 2 - ln a - ln b + ln(1 + z),
// where a (17 bits, from the top seven fraction bits) and b (25 bits, from the next few)
// are table factors that make M * a * b = 1 + z exactly, with 0 <= z < 2^-12.9. The series
// for ln(1 + z) stops after z^7 (the rest is below 2^-107); z^2/2 is formed in 128 bits,
// the terms from z^3 on in 64-bit fixed point (within 2^-99). The table logarithms and the
// multiples of ln 2 are correctly rounded to 2^-121 or better. The absolute error stays
// below 2^-98: relative to ln x, below 2^-86 where it is smallest on this path (about
// 2^-12, for x close to 1) and below 2^-97 once |ln x| >= 1/2.
// Near 1 the logarithm is small and absolute accuracy is not enough, so there
// ln(1 + z) = z * (1 - z/2 + z^2/3 - ...) is formed from the exact z = x - 1 (|z| < 2^-12)
// with the factor accurate to 2^-98 relative.
// Either way the result is the correctly rounded ln x unless ln x lies within 2^-46 (in
// most of the range 2^-57) of its last bit from a half-way point between two Real6 values.
// Ln(1) is exactly zero.
//
// Away from 1 a first pass in 64-bit words comes before all that. For x < 1/2 and x >= 2
// (|ln x| > ln 2) it reduces in one step, M * c = 1 + z with c from the top eight fraction
// bits and z < 2^-8, and sums the series up to z^6 in Q8.56 (within three units of
// 2^-56); between 1/2 and 2 it takes the reduction above and the series up to z^4 at the
// result's own scale (absolute error below 2^-66). Either way its error is below 2^-14 of
// the last bit, and its result is taken when it lies more than 2^-12 of the last bit from
// a half-way point. Then the true value lies on the same side, and the full evaluation,
// far more accurate, rounds to the same Real6; only the rare rest (about one in 2000)
// goes the full way. So every result is the one the full evaluation gives.
#include <algorithm>
#include <bit>
#include <cstdint>

#include <feldwerk/detail/real6_bits.h>
#include <feldwerk/detail/wide_math.h>
#include <feldwerk/real6.h>

#include "numeric/first_pass.h"
#include "numeric/tables.h"

namespace feldwerk {

using namespace real6_detail;

namespace {

// ln(1 + z) = z - z^2/2 + z^3 P(z), P = 1/3 - z/4 + z^2/5 - z^3/6 + z^4/7, for
// 0 <= z < 2^-12.9 in Q0.128; the terms left out are below 2^-107. Only z^2/2 needs
// 128 bits; z^3 P (below 2^-40) is formed in 64-bit fixed point from normalised words,
// within 2^-99. P is evaluated in independent pieces rather than by Horner's rule, so
// that its multiplications overlap. The two parts are returned apart: the caller adds the
// first while the second, the longest chain of multiplications, is still being formed.
struct LnOnePlus {
  U128 quadratic;       // z - z^2/2, Q0.128
  std::uint64_t cubic;  // z^3 P, Q0.100
};
LnOnePlus lnOnePlus(U128 z) {
  const std::uint64_t zHigh = hiOf(z), zLow = loOf(z);
  // z^2 = zHigh^2 + 2 zHigh zLow / 2^64 (+ below 2^-128)
  const U128 z2 = static_cast<U128>(zHigh) * zHigh + (static_cast<U128>(zHigh) * zLow >> 63);

  const std::uint64_t zz = hiOf(z2);  // z^2, Q0.64
  const std::uint64_t a = inverseQ64(3) - mulHigh64(zHigh, inverseQ64(4));
  const std::uint64_t b = inverseQ64(5) - mulHigh64(zHigh, inverseQ64(6));
  const std::uint64_t p = a + mulHigh64(zz, b + mulHigh64(zz, inverseQ64(7)));

  const std::uint64_t zTop = hiOf(z << 12);                        // z * 2^76
  const std::uint64_t z2Top = hiOf(z2 << 24);                      // z^2 * 2^88
  const std::uint64_t z3p = mulHigh64(mulHigh64(z2Top, zTop), p);  // z^3 P * 2^100
  return {z - (z2 >> 1), z3p};
}

// ln(1 + z) / z for |z| < 2^-12 given as its magnitude (Q0.128) and sign; Q1.127.
U128 lnRatio(U128 z, bool negative) {
  const std::uint64_t z64 = hiOf(z);
  std::uint64_t inner = inverseQ64(9);
  for (int n = 8; n >= 4; --n)
    inner =
        negative ? inverseQ64(n) + mulHigh64(z64, inner) : inverseQ64(n) - mulHigh64(z64, inner);
  const U128 z2 = mulHigh128(z, z);
  const U128 z3 = mulHigh128(z2, z);
  const U192 tail = mul64x128(inner, z3);                        // z^3 (1/4 -+ z/5 + ... -+ z^5/9)
  const U128 oddTerms = (z >> 1) + makeU128(tail.hi, tail.mid);  // z/2 + z^3/4 + ...
  const U128 evenTerms = mulHigh128(z2, kThirdQ128.value());     // z^2/3
  const U128 one = U128{1} << 127;
  // For negative z every term adds: -ln(1 - w)/w = 1 + w/2 + w^2/3 + ...
  return negative ? one + ((oddTerms + evenTerms) >> 1) : one - ((oddTerms - evenTerms) >> 1);
}

// ln(1 + z) for z = f * 2^-39, or z = -f * 2^-40 when below. Kept out of line: inlined,
// its registers slowed down the common path.
[[gnu::noinline]] std::uint64_t lnNearOne(std::uint64_t f, bool below) {
  if (f == 0) return resultWord(0);
  const int scale = below ? 40 : 39;
  const U128 ratio = lnRatio(static_cast<U128>(f) << (128 - scale), below);
  return roundWideToResultWord(below, mul64x128(f, ratio), scale + 127);
}

// The full evaluation away from 1, for the few values the first pass leaves open.
[[gnu::noinline]] std::uint64_t lnAwayFromOne(int exponent, std::uint64_t significand) {
  // M * a = 1 + z1 in units of 2^-55, then (1 + z1) * b = 1 + z2 in units of 2^-79.
  const unsigned coarse = static_cast<unsigned>(significand >> 32) & 127;
  const std::uint64_t reduced = significand * kLnCoarseFactor[coarse];
  const unsigned fine = static_cast<unsigned>((reduced - (std::uint64_t{1} << 55)) >> 42);
  const U128 z2 = static_cast<U128>(reduced) * kLnFineFactor[fine] - (U128{1} << 79);

  // ln x = K ln 2 + ln M in Q8.120, as a magnitude: |K| ln 2 plus or minus ln M (which is
  // below ln 2). The table part and the quadratic part of the series are combined while
  // the cubic part is still being formed. Its word stands 28 bits up in Q0.128, so the
  // conversion to Q8.120 can shift the two parts apart and add them: no bit of the sum
  // that is shifted out depends on the cubic part.
  const int k = exponent - kBias;
  const bool negative = k < 0;
  const U128 multiple = kMultiplesOfLn2Q120[negative ? -k : k].value();
  const U128 tableLogs = (kLnCoarseLog[coarse].value() + kLnFineLog[fine].value()) >> 8;
  const LnOnePlus series = lnOnePlus(z2 << 49);
  const U128 base = negative ? multiple - tableLogs - (series.quadratic >> 8)
                             : multiple + tableLogs + (series.quadratic >> 8);
  const U128 cubic = static_cast<U128>(series.cubic) << 20;
  const U128 magnitude = negative ? base - cubic : base + cubic;
  // |ln x| > 2^-12.1 here, so the upper word holds the leading one, 1 to 20 bits down, and
  // the 40 kept bits and the half-way bit below them lie in it too: the lower word only
  // matters as a sticky bit.
  const std::uint64_t high = hiOf(magnitude);
  const int leadingZeros = std::countl_zero(high);
  const bool sticky = loOf(magnitude) != 0;
  return roundToResultWord(negative, 136 - leadingZeros, high << leadingZeros | sticky);
}

}  // namespace

std::uint64_t real6_detail::lnResultWord(std::uint64_t w) {
  const int exponent = exponentOf(w);
  if (exponent == 0 || negativeOf(w)) return resultWord(0, RealError::InvalidArgument);
  const std::uint64_t significand = significandOf(w);

  // Near 1: x = 1 + z exactly, z = f * 2^-39 above 1 or -f * 2^-40 below it, |z| < 2^-12.
  if ((exponent == kBias && significand - kHiddenBit < (std::uint64_t{1} << 27)) ||
      (exponent == kBias - 1 && (kHiddenBit << 1) - significand <= (std::uint64_t{1} << 28))) {
    const bool below = exponent != kBias;
    return lnNearOne(below ? (kHiddenBit << 1) - significand : significand - kHiddenBit, below);
  }

  const int k = exponent - kBias;
  const bool negative = k < 0;
  const std::uint64_t negate = std::uint64_t{0} - negative;
  const auto magnitudeOfK = static_cast<unsigned>((k ^ -int{negative}) + int{negative});  // |K|

  // |ln x| = |K| ln 2 plus or minus ln M, the sign applied as a mask, as whether x is above
  // 1 is as unpredictable as x. The parts are added in one word, sig, at the result's
  // scale: the leading one at bit 63. The table part is known first, and its leading one
  // is the result's unless the series moves it (checked below): that takes the count off
  // the path of the series.
  int leadingZeros;
  std::uint64_t sig;
  if (k >= 1 || k <= -2) {
    // x < 1/2 or x >= 2: |ln x| > ln 2, whose last bit is 2^-40 or more, so Q8.56 is
    // enough. One reduction: M * a = 1 + z with a from the top eight fraction bits, z
    // exact in units of 2^-57, below 2^-8, then Q0.64. ln(1 + z) = z - z^2/2
    // + z^3 (1/3 - z/4) + z^5 (1/5 - z/6), short of z^7/7 < 2^-58.8, formed as
    // z^2 * z (1/3 - z/4) and z^4 * z (1/5 - z/6), three multiplications deep. Each part is
    // cut to 2^-56 or 2^-64: within three units of 2^-56 altogether.
    const auto step = static_cast<unsigned>(w >> 39) & 255;
    const std::uint64_t z = (significand * kLnStepFactor[step] - (std::uint64_t{1} << 57)) << 7;
    const std::uint64_t base =
        kMultiplesOfLn2Q120[magnitudeOfK].hi + ((kLnStepLog[step] ^ negate) - negate);
    leadingZeros = std::countl_zero(base);  // 1 to 8
    const std::uint64_t zz = mulHigh64(z, z);
    const std::uint64_t z4 = mulHigh64(zz, zz);
    const std::uint64_t fifth = inverseQ64(5) - mulHigh64(z, inverseQ64(6));
    const std::uint64_t cubic = mulHigh64(zz, mulHigh64(z, inverseQ64(3) - (z >> 2)));
    const std::uint64_t quintic = mulHigh64(z4, mulHigh64(z, fifth));
    const std::uint64_t series = (z - (zz >> 1) + cubic + quintic) >> 8;
    sig = (base + ((series ^ negate) - negate)) << leadingZeros;
  } else {
    // 1/2 <= x < 2, away from 1: |ln x| may be as small as 2^-12, so more bits count.
    // M * a = 1 + z1 in units of 2^-55, then (1 + z1) * b = 1 + z2 in units of 2^-79, with
    // z2 < 2^-12.9; z = z2 in units of 2^-76 fits a word (taken from the two words of the
    // product directly, which keeps it in registers). ln(1 + z) = z - z^2/2
    // + z^3 (1/3 - z/4), short of z^5/5 < 2^-66.8, each product truncated below 2^-87;
    // z^3 (1/3 - z/4) is formed as z^2 times z (1/3 - z/4), the second multiplication
    // signed so that the sign is applied before it is done. sig is in units of
    // 2^-(56 + leadingZeros); the table part is in Q8.120 like the table values.
    const auto coarse = static_cast<unsigned>(w >> 40) & 127;
    const std::uint64_t reduced = significand * kLnCoarseFactor[coarse];
    const unsigned fine = static_cast<unsigned>((reduced - (std::uint64_t{1} << 55)) >> 42);
    const U128 product = static_cast<U128>(reduced) * kLnFineFactor[fine];
    const std::uint64_t z = (hiOf(product) - (std::uint64_t{1} << 15)) << 61 | loOf(product) >> 3;
    const U128 tableLogs = (kLnCoarseLog[coarse].value() + kLnFineLog[fine].value()) >> 8;
    const U128 base = kMultiplesOfLn2Q120[magnitudeOfK].value() +
                      (makeU128(hiOf(tableLogs) ^ negate, loOf(tableLogs) ^ negate) + (negate & 1));
    // 20 at most (|ln x| > 2^-12.1); a larger count means the series moves the leading one.
    leadingZeros = std::min(std::countl_zero(hiOf(base) | 1), 20);
    const std::uint64_t baseSig =
        hiOf(base) << leadingZeros | (loOf(base) >> 1) >> (63 - leadingZeros);
    const std::uint64_t zz = mulHigh64(z, z);                          // z^2, units 2^-88
    const std::uint64_t zc = mulHigh64(z, inverseQ64(3) - (z >> 14));  // z (1/3 - z/4), 2^-76
    const auto signedZc = static_cast<std::int64_t>((zc ^ negate) - negate);
    const auto cubic = static_cast<std::int64_t>(
        static_cast<S128>(static_cast<std::int64_t>(zz)) * signedZc >> 64);  // units 2^-100
    const std::uint64_t quadratic = (z >> (20 - leadingZeros)) - (zz >> (33 - leadingZeros));
    sig = baseSig + ((quadratic ^ negate) - negate) +
          static_cast<std::uint64_t>(cubic >> (44 - leadingZeros));
  }

  // Either way the error is below 2^10 + 3 units of sig (there three units of 2^-56, at
  // most 3 * 2^8; here below 2^-66 and three units for the cuts, below
  // 2^(leadingZeros - 10) + 3 <= 2^10 + 3). With the leading one moved (sig below 2^63, or wrapped
  // around to below 2^63 from 2^64 or more) the full evaluation decides as well.
  if (sig >> 63 == 0 || !firstPassDecides(sig, 1 << 12)) [[unlikely]]
    return lnAwayFromOne(exponent, significand);
  return firstPassWord(negative, 136 - leadingZeros, sig);
}

}  // namespace feldwerk
