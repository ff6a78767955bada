// The Real6 value type: its six bytes and named values, the exact comparison and the
// exact conversion of 32-bit whole numbers.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <type_traits>

#include <feldwerk/real6.h>

#include "numeric_reference.h"

namespace feldwerk {
namespace {

using support::hexBytes;
using support::makeReal;
using support::partsOf;

TEST(Real6Type, IsSixBytesCheapToCopy) {
  // Both checks run at compile time, so padding or a non-trivial copy stops the build rather than
  // failing a test.
  static_assert(sizeof(Real6) == 6);
  static_assert(std::is_trivially_copyable_v<Real6>);
  const Real6::Bytes b{0x84, 1, 2, 3, 4, 0xA0};
  EXPECT_EQ(Real6::FromBytes(b).bytes(), b);
  EXPECT_EQ(Real6{}.bytes(), (Real6::Bytes{0, 0, 0, 0, 0, 0}));
}

TEST(Real6Type, NamedValuesHaveTheirBytes) {
  EXPECT_EQ(hexBytes(kRealLargest), "FF FF FF FF FF 7F");
  EXPECT_EQ(hexBytes(kRealSmallest), "01 00 00 00 00 00");
  // The first byte is the exponent plus 129, and the significand's leading 1 is not stored. 0x84
  // is 132, so 2^3, and 0x20 in the last byte adds a quarter: 1.25 * 8 = 10.
  EXPECT_EQ(hexBytes(kRealTen), "84 00 00 00 00 20");
  // 0x81 is 129, so 2^0; the top bit of the last byte is the sign.
  EXPECT_EQ(hexBytes(kRealMinusOne), "81 00 00 00 00 80");
  EXPECT_EQ(support::toLongDouble(kRealLargest), std::ldexp(2.0L - std::ldexp(1.0L, -39), 126));
  EXPECT_EQ(support::toLongDouble(kRealSmallest), std::ldexp(1.0L, -128));
  EXPECT_EQ(support::toLongDouble(kRealTen), 10.0L);
}

TEST(Real6Type, ZeroIsNeverNegative) {
  EXPECT_FALSE(Real6{}.isNegative());
  // The sign bit is set, but exponent byte 0 alone makes the value zero and the sign must not
  // count.
  EXPECT_FALSE(Real6::FromBytes({0, 0, 0, 0, 0, 0x80}).isNegative());
  EXPECT_TRUE(Real6::FromBytes({0, 5, 0, 0, 0, 0x80}).isZero());
  EXPECT_TRUE(kRealMinusOne.isNegative());
}

TEST(Compare, OrdersLikeTheRealsTheyStandFor) {
  reference::RandomReals random(21);
  for (int i = 0; i < 200000; ++i) {
    const Real6 x = i % 7 == 0 ? Real6{} : random.any();
    // Often a neighbour of x, so that equal exponents and near significands are common.
    Real6 y = random.any();
    if (i % 3 == 0) {
      auto p = partsOf(x);
      // A zero x keeps the random y, and so does a significand of 2^40 - 1, since one more would
      // no longer fit in 40 bits. With i = 9, y is x itself, which exercises Equal.
      if (p.exponent != 0 && p.significand < (std::uint64_t{1} << 40) - 1)
        y = makeReal(p.negative ^ (i % 2 == 0), p.exponent, p.significand + (i % 4 == 0));
    }
    // A 40-bit significand fits a long double exactly, so the built-in comparison can serve as the
    // reference.
    const long double lx = support::toLongDouble(x), ly = support::toLongDouble(y);
    const Ordering want = lx < ly ? Ordering::Less : lx > ly ? Ordering::Greater : Ordering::Equal;
    ASSERT_EQ(Compare(x, y), want) << hexBytes(x) << " vs " << hexBytes(y);
    ASSERT_EQ(Less(x, y), want == Ordering::Less);
    ASSERT_EQ(Greater(x, y), want == Ordering::Greater);
  }
}

TEST(Compare, ZeroesOfAnyBytesAreEqual) {
  // Sign bit and significand are all ones, so a comparison that looked at them before the exponent
  // would put this zero among the negatives.
  const Real6 oddZero = Real6::FromBytes({0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
  EXPECT_EQ(Compare(oddZero, Real6{}), Ordering::Equal);
  EXPECT_EQ(Compare(kRealMinusOne, oddZero), Ordering::Less);
  EXPECT_EQ(Compare(oddZero, kRealSmallest), Ordering::Less);
  EXPECT_EQ(Compare(kRealLargest, kRealLargest), Ordering::Equal);
}

// ToReal6 is exact: the value read back is the whole number.
void expectExactConversion(std::int32_t v) {
  const Real6 r = ToReal6(v);
  // A failed ASSERT leaves only this helper; the calling loop goes on with its next value.
  ASSERT_EQ(support::toLongDouble(r), static_cast<long double>(v)) << v;
  if (v == 0) {
    ASSERT_EQ(r, Real6{});
  }
  ASSERT_EQ(r.isNegative(), v < 0) << v;
}

TEST(ToReal6, ExactForEdgesAndRandomValues) {
  for (std::int32_t v :
       {0, 1, -1, 2, 10, -32768, 32767, 65535, INT32_MAX, INT32_MIN, INT32_MIN + 1})
    expectExactConversion(v);
  EXPECT_EQ(ToReal6(10), kRealTen);
  EXPECT_EQ(ToReal6(-1), kRealMinusOne);
  // Stopping at bit 30 keeps every 2^bit + d and its negation within 32 bits; the list above
  // covers the extremes.
  for (int bit = 0; bit < 31; ++bit) {
    for (std::int32_t d : {-1, 0, 1}) {
      expectExactConversion(static_cast<std::int32_t>((std::int64_t{1} << bit) + d));
      expectExactConversion(static_cast<std::int32_t>(-(std::int64_t{1} << bit) - d));
    }
  }
  for (std::int32_t v = -100000; v <= 100000; ++v) expectExactConversion(v);
  std::mt19937 rng(22);
  // Draws of 2^31 and above turn negative in the cast, so both signs occur.
  for (int i = 0; i < 200000; ++i) expectExactConversion(static_cast<std::int32_t>(rng()));
}

}  // namespace
}  // namespace feldwerk
