// RealToText: the exponent text, rounded exactly from the binary value, checked against
// the exact decimal expansion of random values of every exponent and of values at and
// around every kind of rounding boundary; widths, capacities and the fixed-point form.
#include <gtest/gtest.h>

#include <string>

#include <feldwerk/convert.h>

#include "numeric_reference.h"

namespace feldwerk {
namespace {

using reference::Big;
using support::hexBytes;
using support::makeReal;
using support::partsOf;

std::string text(Real6 r, int width = 17, int decimals = -1, int capacity = 255) {
  return std::string(RealToText(r, static_cast<std::int16_t>(width),
                                static_cast<std::int16_t>(decimals),
                                static_cast<std::uint8_t>(capacity))
                         .view());
}

// Rounds a digit string up by one unit in its last place; true when it carried out of
// the first digit (the string is then 1 followed by zeros).
bool incrementDigits(std::string& digits) {
  for (std::size_t i = digits.size(); i-- > 0;) {
    if (digits[i] != '9') {
      ++digits[i];
      return false;
    }
    digits[i] = '0';
  }
  digits.insert(digits.begin(), '1');
  digits.pop_back();
  return true;
}

// The exponent text with n digits, from the exact decimal expansion of the value.
std::string expectedExponentText(Real6 r, int n) {
  const reference::ExactDecimal exact = reference::exactDecimal(r);
  std::string digits = exact.digits;
  int decimalExponent = static_cast<int>(digits.size()) - 1 + exact.exponent10;
  if (digits == "0") decimalExponent = 0;
  const bool roundUp = digits.size() > static_cast<std::size_t>(n) && digits[n] >= '5';
  digits.resize(static_cast<std::size_t>(n), '0');
  if (roundUp && incrementDigits(digits)) ++decimalExponent;
  const int magnitude = decimalExponent < 0 ? -decimalExponent : decimalExponent;
  std::string t = r.isNegative() ? "-" : " ";
  t += digits.substr(0, 1) + "." + digits.substr(1) + "E" + (decimalExponent < 0 ? "-" : "+");
  t += static_cast<char>('0' + magnitude / 10);
  t += static_cast<char>('0' + magnitude % 10);
  return t;
}

TEST(RealToText, ExamplesAndNamedValues) {
  const Real6 twoThirds = *reference::nearestReal(false, Big(2), Big(3), 0);
  const Real6 hundredThousandth = *reference::nearestReal(true, Big(1), Big(100000), 0);
  const struct {
    Real6 value;
    const char* text;
  } cases[] = {
      {ToReal6(27), " 2.7000000000E+01"},
      {twoThirds, " 6.6666666667E-01"},
      {hundredThousandth, "-1.0000000000E-05"},
      {kRealLargest, " 1.7014118346E+38"},
      {kRealSmallest, " 2.9387358771E-39"},
      {Real6::FromBytes({0xFF, 0x0F, 0xF9, 0xE5, 0xB1, 0x61}), " 1.5000000000E+38"},
      {Real6::FromBytes({0xFF, 0x0F, 0xF9, 0xE5, 0xB1, 0xE1}), "-1.5000000000E+38"},
      {Real6{}, " 0.0000000000E+00"},
      {Multiply(kRealMinusOne, Real6{}).value, " 0.0000000000E+00"},
      // Three steps below 10: 9.99999999995634... rounds up exactly.
      {Real6::FromBytes({0x84, 0xFD, 0xFF, 0xFF, 0xFF, 0x1F}), " 1.0000000000E+01"},
      {Real6::FromBytes({0x5C, 0xCB, 0x0B, 0xFF, 0xEB, 0x2F}), " 1.0000000000E-11"},
      {Real6::FromBytes({0xA5, 0x00, 0x40, 0xB7, 0x43, 0x3A}), " 1.0000000000E+11"},
      {ToReal6(-1), "-1.0000000000E+00"},
      // Exactly half-way between two texts: 1 + 2^-11 = 1.00048828125 rounds up.
      {Real6::FromBytes({0x81, 0, 0, 0, 0x10, 0x00}), " 1.0004882813E+00"},
      {Real6::FromBytes({0x81, 0, 0, 0, 0x10, 0x80}), "-1.0004882813E+00"},
  };
  for (const auto& c : cases) EXPECT_EQ(text(c.value), c.text) << hexBytes(c.value);
}

TEST(RealToText, MatchesTheExactExpansionForRandomValues) {
  reference::RandomReals random(41);
  for (int i = 0; i < 60000; ++i) {
    const Real6 r = random.any();
    const int width = 7 + i % 11;  // 1 to 11 digits (2 to 11 significant)
    const int n = std::max(2, width - 6);
    ASSERT_EQ(text(r, width), expectedExponentText(r, n)) << hexBytes(r) << " width " << width;
  }
}

TEST(RealToText, AtAndAroundRoundingBoundaries) {
  // For n-digit d and exponent x the boundary (d + 1/2) * 10^x; the Real6 nearest to it
  // and its neighbours two steps either way, including the boundaries 9.99...95 where the
  // digits carry into a new decimal exponent.
  std::mt19937 rng(42);
  for (int i = 0; i < 20000; ++i) {
    const int n = 2 + static_cast<int>(rng() % 10);
    std::string digits;
    for (int j = 0; j < n; ++j)
      digits += static_cast<char>('0' + (j == 0 ? 1 + rng() % 9 : rng() % 10));
    if (i % 5 == 0) digits = std::string(static_cast<std::size_t>(n), '9');
    const int decimalExponent = -38 + static_cast<int>(rng() % 77);
    const Big boundary = Big::fromDecimal(digits + "5");  // * 10^(decimalExponent - n)
    const int scale = decimalExponent - n;
    const auto nearest = scale >= 0
                             ? reference::nearestReal(false, boundary * Big::powerOf(10, scale), 0)
                             : reference::nearestReal(false, boundary, Big::powerOf(10, -scale), 0);
    if (!nearest || nearest->isZero()) continue;
    const auto p = partsOf(*nearest);
    for (int step = -2; step <= 2; ++step) {
      std::uint64_t m = p.significand + static_cast<std::uint64_t>(step);
      if ((m >> 40) != 0 || (m >> 39) == 0) continue;  // stay inside the binade
      const Real6 r = makeReal(rng() & 1, p.exponent, m);
      ASSERT_EQ(text(r, n + 6), expectedExponentText(r, n)) << hexBytes(r) << " n " << n;
    }
  }
}

TEST(RealToText, EveryExponentByteAtItsEdges) {
  for (int e = 1; e <= 255; ++e) {
    for (std::uint64_t m : {std::uint64_t{1} << 39, (std::uint64_t{1} << 40) - 1}) {
      const Real6 r = makeReal(e % 2 == 0, e, m);
      for (int width : {8, 12, 17}) ASSERT_EQ(text(r, width), expectedExponentText(r, width - 6));
    }
  }
}

TEST(RealToText, WidthAndCapacity) {
  const Real6 x = ToReal6(-27);
  EXPECT_EQ(text(x, 17), "-2.7000000000E+01");  // the sign takes the blank's place
  EXPECT_EQ(text(x, 20), "   -2.7000000000E+01");
  EXPECT_EQ(text(x, 17, -1, 5), "-2.70");
  EXPECT_EQ(text(x, 8), "-2.7E+01");
  EXPECT_EQ(text(x, 0), "-2.7E+01");  // at least two digits
  EXPECT_EQ(text(x, -50), "-2.7E+01");
  EXPECT_EQ(text(x, 40), std::string(23, ' ') + "-2.7000000000E+01");  // at most 11 digits
  EXPECT_EQ(text(x, 17, -7), "-2.7000000000E+01");  // any negative decimals: exponent form
  EXPECT_EQ(text(x, 300, -1, 255), std::string(255, ' '));
  EXPECT_EQ(text(ToReal6(5), 10, -1, 45), " 5.000E+00");
  EXPECT_EQ(text(Real6{}, 8), " 0.0E+00");
  EXPECT_EQ(text(TextToReal("12.5").value, 8), " 1.3E+01");  // half-way rounds up
  EXPECT_EQ(text(TextToReal("0.125").value, 8), " 1.3E-01");
  // The Real6 nearest 0.135 is 0.134999999999990905...: its digits round down.
  EXPECT_EQ(text(TextToReal("-0.135").value, 8), "-1.3E-01");
}

// The fixed-point form from the exact expansion: half-way and above round away from zero.
std::string expectedFixedText(Real6 r, int decimals) {
  const reference::ExactDecimal exact = reference::exactDecimal(r);
  std::string digits = exact.digits;
  int pointAt = static_cast<int>(digits.size()) + exact.exponent10;  // digits before the point
  if (pointAt <= 0) {
    digits.insert(0, static_cast<std::size_t>(1 - pointAt), '0');
    pointAt = 1;
  }
  const std::size_t keep = static_cast<std::size_t>(pointAt + decimals);
  if (digits.size() < keep) digits.resize(keep, '0');
  const bool roundUp = digits.size() > keep && digits[keep] >= '5';
  digits.resize(keep);
  if (roundUp && incrementDigits(digits)) {
    digits.insert(digits.begin(), '1');
    digits[1] = '0';
    ++pointAt;
  }
  std::string t = r.isNegative() ? "-" : "";
  t += digits.substr(0, static_cast<std::size_t>(pointAt));
  if (decimals > 0) t.append(".").append(digits.substr(static_cast<std::size_t>(pointAt)));
  return t.substr(0, 255);
}

TEST(RealToText, FixedPointForm) {
  EXPECT_EQ(text(ToReal6(27), 0, 2), "27.00");
  EXPECT_EQ(text(ToReal6(27), 8, 2), "   27.00");
  EXPECT_EQ(text(ToReal6(-27), 0, 0), "-27");
  EXPECT_EQ(text(Real6{}, 0, 3), "0.000");
  EXPECT_EQ(text(TextToReal("0.5").value, 0, 0), "1");
  EXPECT_EQ(text(TextToReal("-2.5").value, 0, 0), "-3");
  EXPECT_EQ(text(TextToReal("9.96").value, 0, 1), "10.0");
  EXPECT_EQ(text(kRealLargest, 0, 0), "170141183460314489226776631181521715200");
  EXPECT_EQ(text(kRealSmallest, 0, 200).size(), 202u);
  // Decimals beyond what a text holds still count for the blanks: "27." and 300 zeros are
  // wider than 300, so no blank comes in front.
  EXPECT_EQ(text(ToReal6(27), 300, 300), "27." + std::string(252, '0'));
  EXPECT_EQ(text(ToReal6(27), 310, 300), "       27." + std::string(245, '0'));
  reference::RandomReals random(43);
  for (int i = 0; i < 5000; ++i) {
    const Real6 r = random.any();
    const int decimals = static_cast<int>(random.engine()() % 60);
    ASSERT_EQ(text(r, 0, decimals), expectedFixedText(r, decimals))
        << hexBytes(r) << " " << decimals;
  }
  for (int e = 1; e <= 255; e += 3) {
    const Real6 r = makeReal(false, e, (std::uint64_t{1} << 40) - 1);
    ASSERT_EQ(text(r, 0, 255), expectedFixedText(r, 255)) << hexBytes(r);
  }
}

}  // namespace
}  // namespace feldwerk
