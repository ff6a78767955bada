// Addition: every sum is the exact sum rounded to nearest (ties to even), checked against
// an exact reference over random operands of every exponent distance and sign; zero
// operands pass the other operand through; overflow and cancellation to zero.
#include <gtest/gtest.h>

#include <feldwerk/real6.h>

#include "numeric_reference.h"

namespace feldwerk {
namespace {

using reference::Big;
using support::hexBytes;
using support::makeReal;
using support::partsOf;

// The exact x + y rounded once, or nullopt for an overflow.
std::optional<Real6> exactSum(Real6 x, Real6 y) {
  const auto a = partsOf(x), b = partsOf(y);
  const int low = std::min(a.exponent, b.exponent);
  const Big ma = Big(a.significand).shiftedLeft(a.exponent - low);
  const Big mb = Big(b.significand).shiftedLeft(b.exponent - low);
  if (a.negative == b.negative) return reference::nearestReal(a.negative, ma + mb, low - 168);
  const int order = compare(ma, mb);
  if (order == 0) return Real6{};
  return order > 0 ? reference::nearestReal(a.negative, ma - mb, low - 168)
                   : reference::nearestReal(b.negative, mb - ma, low - 168);
}

void expectExactSum(Real6 x, Real6 y) {
  const RealResult got = Add(x, y);
  const std::optional<Real6> want = exactSum(x, y);
  ASSERT_EQ(got.ok(), want.has_value()) << hexBytes(x) << " + " << hexBytes(y);
  if (want) {
    ASSERT_EQ(hexBytes(got.value), hexBytes(*want)) << hexBytes(x) << " + " << hexBytes(y);
  } else {
    EXPECT_EQ(got.error, RealError::Overflow);
    EXPECT_TRUE(got.value.isZero());
  }
}

TEST(Add, RoundsTheExactSumAtEveryExponentDistance) {
  reference::RandomReals random(1);
  for (int distance = 0; distance <= 254; ++distance) {
    for (int i = 0; i < 120; ++i) {
      const int high = 1 + distance + static_cast<int>(random.engine()() % (255 - distance));
      const Real6 x = makeReal(random.engine()() & 1, high, random.significand());
      const Real6 y = makeReal(random.engine()() & 1, high - distance, random.significand());
      expectExactSum(x, y);
      expectExactSum(y, x);
    }
  }
}

TEST(Add, NearTheEdgesOfTheRange) {
  reference::RandomReals random(2);
  for (int i = 0; i < 20000; ++i) {
    const bool top = i % 2 == 0;
    const Real6 x = top ? random.any(250, 255) : random.any(1, 6);
    const Real6 y = top ? random.any(250, 255) : random.any(1, 6);
    expectExactSum(x, y);
  }
}

TEST(Add, CancellationOfNeighbours) {
  // x - y for y one to a few steps away, across binade edges: exact, possibly tiny.
  reference::RandomReals random(3);
  for (int i = 0; i < 20000; ++i) {
    const auto p = partsOf(random.positive(1, 255));
    const std::uint64_t step = random.engine()() % 5;
    std::uint64_t other = p.significand + step;
    int e = p.exponent;
    if (other >> 40) other >>= 1, ++e;
    if (e > 255) continue;
    expectExactSum(makeReal(false, p.exponent, p.significand), makeReal(true, e, other));
    expectExactSum(makeReal(false, p.exponent, p.significand),
                   makeReal(true, p.exponent - (p.exponent > 1), p.significand | 1));
  }
}

TEST(Add, ZeroOperandGivesTheOtherUnchanged) {
  const Real6 x = Real6::FromBytes({0x90, 1, 2, 3, 4, 0x85});
  const Real6 oddZero = Real6::FromBytes({0x00, 9, 9, 9, 9, 0x80});  // exponent 0: zero
  EXPECT_EQ(Add(x, Real6{}).value, x);
  EXPECT_EQ(Add(Real6{}, x).value, x);
  EXPECT_EQ(Add(x, oddZero).value, x);
  EXPECT_EQ(Add(oddZero, oddZero).value, Real6{});  // zero comes out all-zero
}

TEST(Add, ExactCancellationIsAllZero) {
  const Real6 x = ToReal6(-12345);
  const RealResult r = Add(x, ToReal6(12345));
  EXPECT_TRUE(r.ok());
  EXPECT_EQ(r.value, Real6{});
}

TEST(Add, OverflowWhenTheSumReaches2To127) {
  EXPECT_EQ(Add(kRealLargest, kRealLargest).error, RealError::Overflow);
  // The largest plus half a step rounds (ties to even) up to 2^127.
  const Real6 halfStep = makeReal(false, 255 - 40, std::uint64_t{1} << 39);  // 2^86
  EXPECT_EQ(Add(kRealLargest, halfStep).error, RealError::Overflow);
  const Real6 lessThanHalf = makeReal(false, 255 - 41, (std::uint64_t{1} << 40) - 1);
  EXPECT_EQ(Add(kRealLargest, lessThanHalf).value, kRealLargest);
  const Real6 negativeLargest = makeReal(true, 255, (std::uint64_t{1} << 40) - 1);
  EXPECT_EQ(Add(negativeLargest, negativeLargest).error, RealError::Overflow);
}

TEST(Add, SumBelowTheSmallestIsZero) {
  // (1.5 - (1 + 2^-39)) * 2^-128 lies below 2^-128.
  const Real6 a = makeReal(false, 1, (std::uint64_t{1} << 39) | (std::uint64_t{1} << 38));
  const Real6 b = makeReal(true, 1, (std::uint64_t{1} << 39) | 1);
  const RealResult r = Add(a, b);
  EXPECT_TRUE(r.ok());
  EXPECT_EQ(r.value, Real6{});
}

}  // namespace
}  // namespace feldwerk
