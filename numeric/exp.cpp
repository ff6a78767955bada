// Exp: e^x for a Real6 x, rounded to nearest.
//
// x = k' * (ln 2 / 4096) + r with 0 <= r < ln 2 / 4096, so that
//   e^x = 2^(k' div 4096) * 2^(j1 / 64) * 2^(j2 / 4096) * e^r,   k' mod 4096 = 64 j1 + j2.
// k' is estimated from x times 4096 / ln 2 (to 2^-50, so at most one off, next to a step)
// and corrected once r is known. The reduction is computed exactly modulo 2^128 in units
// of 2^-138 (r is known to lie in [0, 2^126.5) there, so the wrap-around of the large terms
// cancels), with ln 2 / 4096 rounded to 2^-139: at |k'| < 2^19 that costs less than 2^-120.
// e^r - 1 is the Taylor series up to r^7 (the rest is below 2^-115), the high-order part
// in 64-bit fixed point. The two table values are correctly rounded to 2^-128. Altogether
// the significand in [1, 2) carries an error below 2^-99, so the result is the correctly
// rounded e^x unless e^x lies within 2^-59 of its last bit from a half-way point between
// two Real6 values.
//
// A first pass comes before all that, in 64-bit words: x - k' ln 2 / 4096 modulo 2^64 in
// units of 2^-74 (with the step rounded to 2^-75, so within 2^-56 at |k'| < 2^19), e^r - 1
// up to r^4 and the table values cut to 64 bits, within 2^-54.9 of e^x / 2^(k' div 4096)
// altogether; its result is taken when it lies more than 2^-13 of the last bit from a
// half-way point. Then the true value lies on the same side, and the full evaluation, far
// more accurate, rounds to the same Real6; only the rare rest (about one in 4000) goes the
// full way. So every result is the one the full evaluation gives.
//
// Overflow: e^|x| >= 2^127, that is |x| >= 127 ln 2 (about 88.0297), for negative x as well,
// so Exp of a negative x never underflows. |x| <= 2^-41 gives exactly 1.
#include <cstdint>

#include <feldwerk/detail/real6_bits.h>
#include <feldwerk/detail/wide_math.h>
#include <feldwerk/real6.h>

#include "numeric/first_pass.h"
#include "numeric/tables.h"

namespace feldwerk {

using namespace real6_detail;

namespace {

// e^r - 1 for 0 <= r < 2^-12.5, both Q0.128.
U128 expMinusOne(U128 r) {
  const std::uint64_t r64 = hiOf(r);
  std::uint64_t inner = kInverseFactorial[4];  // 1/7!
  for (int n = 3; n >= 0; --n) inner = kInverseFactorial[n] + mulHigh64(r64, inner);
  const U128 r2 = mulHigh128(r, r);
  const U128 r3 = mulHigh128(r2, r);
  const U192 tail = mul64x128(inner, r3);  // r^3 (1/3! + r/4! + ... + r^4/7!)
  return r + (r2 >> 1) + makeU128(tail.hi, tail.mid);
}

// The full evaluation, for the few values the first pass leaves open; exponent 88 to 135.
[[gnu::noinline]] std::uint64_t expFull(std::uint64_t w, int exponent, std::uint64_t significand) {
  // k' = floor(x * 4096 / ln 2), estimated with 4096 / ln 2 to 2^-50 (off by one at most,
  // right next to a multiple of the step) and corrected below.
  const U128 scaled = static_cast<U128>(significand) * kExpStepsPerUnitQ50;  // x * 2^(218 - e)
  const int shift = 218 - exponent;                                          // 83..130
  const auto whole = static_cast<std::int32_t>(shift < 128 ? scaled >> shift : 0);
  auto k = negativeOf(w) ? -whole - 1 : whole;

  const U128 step = kLn2Q126.value();  // ln 2 / 4096 in units of 2^-138
  const U128 xFixed = static_cast<U128>(significand) << (exponent - 30);
  const U128 signMask = U128{0} - negativeOf(w);
  U128 r = ((xFixed ^ signMask) - signMask) - static_cast<U128>(k) * step;
  if ((r >> 127) != 0) {  // negative: k was one too large
    r += step;
    --k;
  } else if (r >= step) {
    r -= step;
    ++k;
  }

  const U128 e = expMinusOne(r >> 10);
  const U128 tables = mulHigh128(kExp2Coarse[(k >> 6) & 63].value(), kExp2Fine[k & 63].value())
                      << 1;
  U128 power = tables + mulHigh128(tables, e);  // Q1.127, in [1, 2)
  int biased = (k >> 12) + kBias;
  if ((power >> 127) == 0) {
    power <<= 1;
    --biased;
  }
  const bool sticky = loOf(power) != 0;
  return roundToResultWord(false, biased, hiOf(power) | sticky);
}

}  // namespace

RealResult Exp(Real6 x) {
  const std::uint64_t w = toWord(x);
  const int exponent = exponentOf(w);
  if (exponent <= kBias - 42) return resultOf(toWord(kRealOne));  // |x| < 2^-41
  const std::uint64_t significand = significandOf(w);
  if (exponent > 135 || (exponent == 135 && significand >= kExpOverflowSignificand))
    return resultOf(0, RealError::Overflow);

  // k' = floor(x * 4096 / ln 2), estimated with 4096 / ln 2 to 2^-44 (within 2^-37 at
  // |x| < 2^7, so at most one off, right next to a multiple of the step) and corrected
  // below. For negative x, -whole - 1 is the complement.
  const bool negative = negativeOf(w);
  const std::uint64_t negate = std::uint64_t{0} - negative;
  const std::uint64_t scaled = hiOf(static_cast<U128>(significand) * kExpStepsPerUnitQ44);
  auto k = static_cast<std::int64_t>((scaled >> (148 - exponent)) ^ negate);  // shift 13..60

  // r = x - k' step in units of 2^-74, where r < 2^61.5: modulo 2^64 the large terms
  // cancel. One step too far either way is told by the wrap-around (below zero) or by
  // r >= step (below 2^63 still).
  const std::uint64_t xUnits =
      exponent >= 94 ? significand << (exponent - 94) : significand >> (94 - exponent);
  std::uint64_t r = ((xUnits ^ negate) - negate) - static_cast<std::uint64_t>(k) * kExpStepQ74;
  if (static_cast<std::int64_t>(r) < 0) [[unlikely]] {
    r += kExpStepQ74;
    --k;
  } else if (r >= kExpStepQ74) [[unlikely]] {
    r -= kExpStepQ74;
    ++k;
  }

  // e^r - 1 = r + r^2/2 + r^2 * r (1/6 + r/24), short of r^5/120 < 2^-69; Q0.64.
  const std::uint64_t rr = mulHigh64(r, r);  // units 2^-84
  const std::uint64_t c = kInverseFactorial[0] + (mulHigh64(r, kInverseFactorial[1]) >> 10);
  const std::uint64_t cubic = mulHigh64(rr, mulHigh64(r, c));  // units 2^-94
  const std::uint64_t expm1 = (r >> 10) + (rr >> 21) + (cubic >> 30);

  // 2^(k' mod 4096 / 4096) e^r in Q2.62, in [1, 2): within 2^-54.9 (the step's rounding
  // 2^-56 twice over, the cut table values and products 6 * 2^-62). At 2 or above (only
  // from that error) the full evaluation decides.
  const std::uint64_t tables =
      mulHigh64(kExp2Coarse[(k >> 6) & 63].hi, kExp2Fine[k & 63].hi);  // Q2.62
  const std::uint64_t power = tables + mulHigh64(tables, expm1);
  const std::uint64_t sig = power << 1;  // error below 2^8.1 units
  if (power >> 63 != 0 || !firstPassDecides(sig, 1 << 11)) [[unlikely]]
    return resultOfWord(expFull(w, exponent, significand));
  return resultOfWord(firstPassWord(false, static_cast<int>(k >> 12) + kBias, sig));
}

}  // namespace feldwerk
