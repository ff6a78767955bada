// Real6 and double: ToDouble is exact, FromDouble the nearest Real6 (ties to even) with
// overflow, zero below the smallest Real6, and NaN and the infinities refused; both against
// the exact reference.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

#include <feldwerk/real6.h>

#include "numeric_reference.h"

namespace feldwerk {
namespace {

using support::hexBytes;
using support::makeReal;

// The double (-1)^negative * n * 2^exp2, n below 2^53: exact.
double exactDouble(bool negative, std::uint64_t n, int exp2) {
  const double magnitude = std::ldexp(static_cast<double>(n), exp2);
  return negative ? -magnitude : magnitude;
}

TEST(Real6Double, ToDoubleIsExactAndFromDoubleTakesItBack) {
  std::mt19937_64 rng(11);
  for (int i = 0; i < 200000; ++i) {
    const std::uint64_t bits = rng();
    const int exponent = 1 + static_cast<int>(bits % 255);
    const Real6 r = makeReal((bits >> 8) & 1, exponent, (rng() | std::uint64_t{1} << 39));
    ASSERT_EQ(static_cast<long double>(ToDouble(r)), support::toLongDouble(r)) << hexBytes(r);
    const RealResult back = FromDouble(ToDouble(r));
    ASSERT_TRUE(back.ok());
    ASSERT_EQ(back.value, r) << hexBytes(r);
  }
  EXPECT_EQ(ToDouble(Real6{}), 0.0);
  EXPECT_FALSE(std::signbit(ToDouble(Real6::FromBytes({0, 9, 9, 9, 9, 0x80}))));
}

// Doubles with the 13 bits below a Real6's last bit chosen: below, at and above half a step,
// at every exponent a Real6 has and past both ends.
TEST(Real6Double, FromDoubleIsTheNearestTiesToEven) {
  std::mt19937_64 rng(12);
  const std::uint64_t lowBits[] = {0, 1, 4095, 4096, 4097, 8191};
  for (int exp2 = -182; exp2 <= -181 + 256; ++exp2) {
    for (std::uint64_t low : lowBits) {
      for (int k = 0; k < 20; ++k) {
        std::uint64_t m = (rng() & ((std::uint64_t{1} << 40) - 1)) | std::uint64_t{1} << 39;
        if (k == 0) m = (std::uint64_t{1} << 40) - 1;  // rounds up to the next power of two
        const bool negative = k & 1;
        const std::uint64_t n = m << 13 | low;
        const double x = exactDouble(negative, n, exp2);
        const std::optional<Real6> expected =
            reference::nearestReal(negative, reference::Big(n), exp2);
        const RealResult got = FromDouble(x);
        if (!expected) {
          ASSERT_EQ(got.error, RealError::Overflow) << x;
        } else {
          ASSERT_TRUE(got.ok()) << x;
          ASSERT_EQ(hexBytes(got.value), hexBytes(*expected)) << x;
        }
      }
    }
  }
}

TEST(Real6Double, EdgesOfTheRangeAndWhatIsNoNumber) {
  const double largest = ToDouble(kRealLargest);
  const double halfStepAtTop = std::ldexp(1.0, 126 - 40);
  const double smallest = std::ldexp(1.0, -128);
  struct Case {
    const char* name;
    double x;
    RealError error;
    Real6 value;
  };
  const double inf = std::numeric_limits<double>::infinity();
  const Case cases[] = {
      {"largest", largest, RealError::None, kRealLargest},
      {"just under half a step above the largest", largest + halfStepAtTop / 2, RealError::None,
       kRealLargest},
      {"half a step above the largest (ties up)", largest + halfStepAtTop, RealError::Overflow, {}},
      {"2^127", std::ldexp(1.0, 127), RealError::Overflow, {}},
      {"-1E300", -1e300, RealError::Overflow, {}},
      {"smallest", smallest, RealError::None, kRealSmallest},
      {"just under the smallest (rounds up)", smallest - std::ldexp(1.0, -170), RealError::None,
       kRealSmallest},
      {"half the smallest", smallest / 2, RealError::None, {}},
      {"the smallest double", std::numeric_limits<double>::denorm_min(), RealError::None, {}},
      {"minus zero", -0.0, RealError::None, {}},
      {"ten", 10.0, RealError::None, kRealTen},
      {"minus one", -1.0, RealError::None, kRealMinusOne},
      {"NaN", std::numeric_limits<double>::quiet_NaN(), RealError::InvalidArgument, {}},
      {"infinity", inf, RealError::InvalidArgument, {}},
      {"minus infinity", -inf, RealError::InvalidArgument, {}},
  };
  for (const Case& c : cases) {
    const RealResult r = FromDouble(c.x);
    EXPECT_EQ(r.error, c.error) << c.name;
    EXPECT_EQ(hexBytes(r.value), hexBytes(c.value)) << c.name;
  }
}

}  // namespace
}  // namespace feldwerk
