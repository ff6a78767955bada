// Ln and Exp: every result is the Real6 nearest to the true value, checked against
// long double logl and expl (64-bit significands, within a few units of 2^-63, so their
// value rounds to the same Real6 unless it lies within 2^-16 of a step from a half-way
// point; there either neighbour is accepted). Also the bounds the callers rely on, the
// invalid arguments and the overflow rule of Exp for both signs.
#include <gtest/gtest.h>

#include <cmath>

#include <feldwerk/convert.h>
#include <feldwerk/real6.h>

#include "numeric_reference.h"

namespace feldwerk {
namespace {

using support::hexBytes;
using support::makeReal;
using support::partsOf;
using support::toLongDouble;

struct Rounded {
  Real6 nearest;     // the Real6 nearest to the reference
  Real6 other;       // the neighbour on the other side of the reference
  bool nearHalfWay;  // too close to a half-way point to tell which is nearer
};

Rounded roundReference(long double v) {
  const bool negative = v < 0;
  int e2 = 0;
  const long double fraction = std::frexp(std::fabs(v), &e2);  // in [0.5, 1)
  const long double scaled = std::ldexp(fraction, 40);         // 40 integer bits, exact
  auto kept = static_cast<std::uint64_t>(scaled);
  const long double rest = scaled - static_cast<long double>(kept);
  const bool up = rest > 0.5L || (rest == 0.5L && (kept & 1));
  auto pack = [&](std::uint64_t m) {
    int exponent = e2 - 1 + 129;
    if (m >> 40) m >>= 1, ++exponent;
    return makeReal(negative, exponent, m);
  };
  return {pack(up ? kept + 1 : kept), pack(up ? kept : kept + 1),
          std::fabs(rest - 0.5L) < 1.0L / 65536};
}

void expectNearest(Real6 got, long double want, const std::string& what) {
  const Rounded r = roundReference(want);
  if (r.nearHalfWay && got == r.other) return;
  ASSERT_EQ(hexBytes(got), hexBytes(r.nearest)) << what << " want " << static_cast<double>(want);
}

void expectExp(Real6 x) {
  const RealResult got = Exp(x);
  ASSERT_TRUE(got.ok()) << hexBytes(x);
  expectNearest(got.value, expl(toLongDouble(x)), "Exp " + hexBytes(x));
}

void expectLn(Real6 x) {
  const RealResult got = Ln(x);
  ASSERT_TRUE(got.ok()) << hexBytes(x);
  const long double want = logl(toLongDouble(x));
  if (want == 0) {
    ASSERT_EQ(got.value, Real6{});
    return;
  }
  expectNearest(got.value, want, "Ln " + hexBytes(x));
}

Real6 negated(Real6 x) {
  const auto p = partsOf(x);
  return makeReal(!p.negative, p.exponent, p.significand);
}
Real6 magnitude(Real6 x) {
  return x.isNegative() ? negated(x) : x;
}

// The largest magnitude whose Exp stays below 2^127, and the next one up.
const Real6 kBelowExpLimit = makeReal(false, 135, 0xB00F33C7E2);
const Real6 kExpLimit = makeReal(false, 135, 0xB00F33C7E3);

TEST(Exp, LimitIs127Ln2) {
  EXPECT_LT(toLongDouble(kBelowExpLimit), 127 * logl(2));
  EXPECT_GT(toLongDouble(kExpLimit), 127 * logl(2));
  EXPECT_TRUE(Exp(kBelowExpLimit).ok());
  EXPECT_EQ(Exp(kExpLimit).error, RealError::Overflow);
  // Negative arguments follow the same rule.
  EXPECT_TRUE(Exp(negated(kBelowExpLimit)).ok());
  EXPECT_EQ(Exp(negated(kExpLimit)).error, RealError::Overflow);
  EXPECT_EQ(Exp(TextToReal("-88.5").value).error, RealError::Overflow);
  EXPECT_EQ(Exp(TextToReal("88.03").value).error, RealError::Overflow);
  EXPECT_EQ(Exp(kRealLargest).error, RealError::Overflow);
  EXPECT_EQ(Exp(negated(kRealLargest)).error, RealError::Overflow);
  EXPECT_TRUE(Exp(kRealLargest).value.isZero());
}

TEST(Exp, ExamplesWithinTheStatedBound) {
  for (const char* text : {"88.02", "-88.02", "1", "-1", "0.5", "2.302585092994", "-40", "60"}) {
    const Real6 x = TextToReal(text).value;
    const RealResult r = Exp(x);
    ASSERT_TRUE(r.ok()) << text;
    const long double want = expl(toLongDouble(x));
    EXPECT_LT(std::fabs(toLongDouble(r.value) - want) / want, 1e-9L) << text;
    expectExp(x);
  }
  EXPECT_EQ(std::string(RealToText(Exp(TextToReal("88.02").value).value, 17, -1, 255).view())
                .substr(0, 6),
            " 1.685");
  EXPECT_EQ(std::string(RealToText(Exp(TextToReal("-88.02").value).value, 17, -1, 255).view())
                .substr(0, 5),
            " 5.93");
}

TEST(Exp, OfZeroAndTinyArgumentsIsExactlyOne) {
  EXPECT_EQ(Exp(Real6{}).value, kRealOne);
  EXPECT_EQ(Exp(Real6::FromBytes({0, 1, 2, 3, 4, 0x85})).value, kRealOne);  // a zero
  EXPECT_EQ(Exp(kRealSmallest).value, kRealOne);
  // Around 2^-41, where e^x leaves 1: the reference decides.
  for (int e = 80; e <= 95; ++e) {
    for (std::uint64_t m : {std::uint64_t{1} << 39, (std::uint64_t{1} << 40) - 1}) {
      expectExp(makeReal(false, e, m));
      expectExp(makeReal(true, e, m));
    }
  }
}

TEST(Exp, NearestForRandomArguments) {
  reference::RandomReals random(61);
  int checked = 0;
  while (checked < 200000) {
    const Real6 x = random.any(60, 135);
    if (!Less(magnitude(x), kExpLimit)) continue;
    expectExp(x);
    ++checked;
  }
}

TEST(Exp, NearWholeMultiplesOfTheReductionStep) {
  // Arguments next to k * ln2 / 4096, where the reduction chooses between two steps.
  for (int k = -520000; k <= 520000; k += 997) {
    const long double centre = k * (logl(2) / 4096);
    if (centre == 0) continue;
    int e2 = 0;
    const long double f = std::frexp(std::fabs(centre), &e2);
    const auto m = static_cast<std::uint64_t>(std::ldexp(f, 40));
    for (std::uint64_t d : {0, 1}) {
      const Real6 x = makeReal(centre < 0, e2 + 128, m + d);
      if (Less(magnitude(x), kExpLimit)) expectExp(x);
    }
  }
}

TEST(Ln, OfTenIsWithinTheStatedBound) {
  const RealResult r = Ln(kRealTen);
  ASSERT_TRUE(r.ok());
  EXPECT_LT(std::fabs(toLongDouble(r.value) - 2.302585092994046L), 1e-11L);
  expectLn(kRealTen);
}

TEST(Ln, InvalidForZeroAndNegatives) {
  EXPECT_EQ(Ln(Real6{}).error, RealError::InvalidArgument);
  EXPECT_EQ(Ln(Real6::FromBytes({0, 5, 5, 5, 5, 5})).error, RealError::InvalidArgument);
  EXPECT_EQ(Ln(kRealMinusOne).error, RealError::InvalidArgument);
  EXPECT_EQ(Ln(negated(kRealSmallest)).error, RealError::InvalidArgument);
  EXPECT_TRUE(Ln(kRealMinusOne).value.isZero());
}

TEST(Ln, OfOneIsZeroAndNearOneIsNearest) {
  EXPECT_EQ(Ln(kRealOne).value, Real6{});
  // Every value within 2^17 steps of 1 on both sides, and around the switch between the
  // two ways Ln is formed (2^-12 from 1).
  for (std::uint64_t i = 1; i <= (std::uint64_t{1} << 17); ++i) {
    expectLn(makeReal(false, 129, (std::uint64_t{1} << 39) + i));
    expectLn(makeReal(false, 128, (std::uint64_t{1} << 40) - i));
  }
  for (std::int64_t d = -3000; d <= 3000; ++d) {
    expectLn(makeReal(false, 129, (std::uint64_t{1} << 39) + (std::uint64_t{1} << 27) + d));
    expectLn(makeReal(false, 128, (std::uint64_t{1} << 40) - (std::uint64_t{1} << 28) + d));
  }
}

TEST(Ln, NearestBetween2ToMinus12And2ToMinus6FromOne) {
  // Small results with every amount left after the table steps: the series' last terms
  // still count against a small result's last bit here.
  std::mt19937_64 rng(63);
  for (int i = 0; i < 200000; ++i) {
    const std::uint64_t offset = (std::uint64_t{1} << (27 + i % 7)) + (rng() >> (37 - i % 7));
    expectLn(makeReal(false, 129, (std::uint64_t{1} << 39) + offset));
    expectLn(makeReal(false, 128, (std::uint64_t{1} << 40) - 2 * offset));
  }
}

TEST(Ln, NearestForRandomArguments) {
  reference::RandomReals random(62);
  for (int i = 0; i < 200000; ++i) expectLn(random.positive());
  for (int e = 1; e <= 255; ++e) {
    expectLn(makeReal(false, e, std::uint64_t{1} << 39));
    expectLn(makeReal(false, e, (std::uint64_t{1} << 40) - 1));
  }
}

}  // namespace
}  // namespace feldwerk
