// Multiplication: the exponent-byte rule for overflow and underflow, decided before the
// product is normalised, and the exact product rounded to nearest (ties to even) for
// every other pair, checked against an exact reference.
#include <gtest/gtest.h>

#include <feldwerk/convert.h>
#include <feldwerk/real6.h>

#include "numeric_reference.h"

namespace feldwerk {
namespace {

using reference::Big;
using support::hexBytes;
using support::makeReal;
using support::partsOf;

// What the rule and exact rounding give: nullopt for an overflow.
std::optional<Real6> expectedProduct(Real6 x, Real6 y) {
  const auto a = partsOf(x), b = partsOf(y);
  if (a.exponent == 0 || b.exponent == 0) return Real6{};
  const int byteSum = a.exponent + b.exponent - 128;
  if (byteSum >= 256) return std::nullopt;
  if (byteSum <= 0) return Real6{};
  return reference::nearestReal(a.negative != b.negative, Big(a.significand) * Big(b.significand),
                                a.exponent + b.exponent - 336);
}

void expectProduct(Real6 x, Real6 y) {
  const RealResult got = Multiply(x, y);
  const std::optional<Real6> want = expectedProduct(x, y);
  ASSERT_EQ(got.ok(), want.has_value()) << hexBytes(x) << " * " << hexBytes(y);
  if (want) {
    ASSERT_EQ(hexBytes(got.value), hexBytes(*want)) << hexBytes(x) << " * " << hexBytes(y);
  } else {
    EXPECT_EQ(got.error, RealError::Overflow);
  }
}

TEST(Multiply, RoundsTheExactProductForRandomOperands) {
  reference::RandomReals random(11);
  for (int i = 0; i < 100000; ++i) expectProduct(random.any(), random.any());
}

TEST(Multiply, EveryExponentPairAtTheBoundsOfTheRule) {
  // All pairs with e1 + e2 - 128 in -1..2 and 253..257, with extreme and random significands.
  reference::RandomReals random(12);
  for (int e1 = 1; e1 <= 255; ++e1) {
    for (int target : {-1, 0, 1, 2, 253, 254, 255, 256, 257}) {
      const int e2 = target + 128 - e1;
      if (e2 < 1 || e2 > 255) continue;
      for (int i = 0; i < 8; ++i) {
        expectProduct(makeReal(false, e1, random.significand()),
                      makeReal(true, e2, random.significand()));
      }
    }
  }
}

TEST(Multiply, TiesAndNearTies) {
  // Significand pairs whose product has chosen low 40 bits: exactly half-way, and one
  // unit above and below it, for products in either binade. m2 = t / m1 modulo 2^40.
  std::mt19937_64 rng(13);
  const std::uint64_t mask = (std::uint64_t{1} << 40) - 1;
  int checked = 0;
  while (checked < 3000) {
    const std::uint64_t m1 = (rng() & mask) | (std::uint64_t{1} << 39) | 1;
    std::uint64_t inverse = 1;  // Newton's iteration for the inverse of m1 modulo 2^64
    for (int i = 0; i < 6; ++i) inverse *= 2 - m1 * inverse;
    for (std::uint64_t t : {std::uint64_t{1} << 39, std::uint64_t{1} << 38}) {
      for (std::uint64_t target : {t - 1, t, t + 1, t + (std::uint64_t{1} << 39)}) {
        const std::uint64_t m2 = (target * inverse) & mask;
        if ((m2 >> 39) == 0) continue;
        ++checked;
        expectProduct(makeReal(false, 129, m1), makeReal(false, 130, m2));
        expectProduct(makeReal(true, 20, m1), makeReal(false, 100, m2));
      }
    }
  }
}

TEST(Multiply, OverflowIsDecidedOnTheExponentBytes) {
  const Real6 rmax = Real6::FromBytes({0xFF, 0x0F, 0xF9, 0xE5, 0xB1, 0x61});  // about 1.5E38
  const Real6 half = Real6::FromBytes({0x80, 0, 0, 0, 0, 0});
  // 0.5 * 1.5E38 gives about 7.5E37; 1.0 * 1.5E38 overflows although 1.5E38 is a value.
  const RealResult halved = Multiply(half, rmax);
  ASSERT_TRUE(halved.ok());
  EXPECT_EQ(halved.value, Real6::FromBytes({0xFE, 0x0F, 0xF9, 0xE5, 0xB1, 0x61}));
  EXPECT_EQ(Multiply(kRealOne, rmax).error, RealError::Overflow);
  EXPECT_EQ(Multiply(rmax, kRealOne).error, RealError::Overflow);
  // 1.0 * 8.5E37 (exponent byte 254) is fine.
  const Real6 big = TextToReal("8.5E37").value;
  ASSERT_EQ(big.bytes()[0], 0xFE);
  EXPECT_EQ(Multiply(kRealOne, big).value, big);
  // A byte sum of 255 with a product in [2, 4) reaches the top binade.
  const Real6 allOnes = makeReal(false, 191, (std::uint64_t{1} << 40) - 1);
  const RealResult top = Multiply(allOnes, makeReal(false, 192, (std::uint64_t{1} << 40) - 1));
  ASSERT_TRUE(top.ok());
  EXPECT_EQ(top.value.bytes()[0], 0xFF);
}

TEST(Multiply, UnderflowGivesZero) {
  // e1 + e2 - 128 <= 0 is zero whatever the significands.
  EXPECT_EQ(Multiply(kRealSmallest, makeReal(false, 127, (std::uint64_t{1} << 40) - 1)).value,
            Real6{});
  // Byte sum 1 with significands whose product stays below 2 falls below the smallest.
  EXPECT_EQ(Multiply(kRealSmallest, makeReal(false, 128, std::uint64_t{1} << 39)).value, Real6{});
  // ... and with a product of 2 or more it is the smallest value or above.
  const Real6 nearlyTwo = makeReal(false, 128, (std::uint64_t{1} << 40) - 1);
  const Real6 r = Multiply(makeReal(false, 1, (std::uint64_t{1} << 40) - 1), nearlyTwo).value;
  EXPECT_EQ(r.bytes()[0], 1);
}

TEST(Multiply, ZeroAndSigns) {
  EXPECT_EQ(Multiply(kRealMinusOne, Real6{}).value, Real6{});  // no negative zero
  EXPECT_EQ(Multiply(Real6{}, kRealLargest).value, Real6{});
  // Exponent byte 0 is zero whatever the other bytes hold, also where the byte sum lies in
  // the common range.
  const Real6 oddZero = Real6::FromBytes({0x00, 9, 9, 9, 9, 0x85});
  EXPECT_EQ(Multiply(oddZero, makeReal(false, 200, (std::uint64_t{1} << 40) - 1)).value, Real6{});
  EXPECT_EQ(Multiply(makeReal(true, 131, std::uint64_t{1} << 39), oddZero).value, Real6{});
  EXPECT_EQ(Multiply(kRealMinusOne, kRealMinusOne).value, kRealOne);
  EXPECT_EQ(Multiply(kRealMinusOne, ToReal6(7)).value, ToReal6(-7));
  EXPECT_EQ(Multiply(ToReal6(-3), ToReal6(5)).value, ToReal6(-15));
}

}  // namespace
}  // namespace feldwerk
