// TextToReal: the syntax and its error positions, and the value: always the Real6 nearest
// to the decimal value of the text (ties to even), checked against an exact reference for
// random texts of every shape, for exact expansions of Real6 values and for texts at,
// just above and just below the half-way points between neighbouring values.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <feldwerk/convert.h>

#include "numeric_reference.h"

namespace feldwerk {
namespace {

using reference::Big;
using support::hexBytes;
using support::makeReal;
using support::partsOf;

struct ErrorCase {
  const char* text;
  std::uint16_t errorPos;
};

TEST(TextToReal, SyntaxErrorsAndTheirPositions) {
  const ErrorCase cases[] = {
      {"", 1},
      {"-", 2},
      {".5", 1},
      {"5.", 3},
      {"1E", 3},
      {"1E+", 4},
      {"5-", 2},
      {"1.5.5", 4},
      {"E5", 1},
      {"12  ", 3},
      {"1E5E", 4},
      {"1E-64", 6},
      {"9E38", 5},
      {"1E39", 5},
      // Beyond the table.
      {"  ", 3},
      {"+", 2},
      {"- 1", 2},
      {"1 .5", 2},
      {"1.E5", 3},
      {"1E 5", 3},
      {"1E+-5", 4},
      {"1.5e", 5},
      {"1e64", 5},
      {"1E99999999999999999999", 23},
      {"1.5E38x", 7},
      {"1E64 ", 5},
      {"\t1", 1},
      {"1,5", 2},
      {"0x10", 2},
      {"1.7014118347E38", 16},  // above the largest Real6 by more than half a step
  };
  for (const auto& c : cases) {
    const RealParse r = TextToReal(c.text);
    EXPECT_EQ(r.errorPos, c.errorPos) << '"' << c.text << '"';
    EXPECT_EQ(r.value, Real6{}) << '"' << c.text << '"';
  }
}

// The Real6 nearest to digits * 10^exponent10.
std::optional<Real6> nearestDecimal(bool negative, const std::string& digits, int exponent10) {
  const Big d = Big::fromDecimal(digits);
  if (exponent10 >= 0) return reference::nearestReal(negative, d * Big::powerOf(10, exponent10), 0);
  return reference::nearestReal(negative, d, Big::powerOf(10, -exponent10), 0);
}

TEST(TextToReal, ValuesOfTheTable) {
  const struct {
    const char* text;
    Real6 value;
  } cases[] = {
      {"12.5", *nearestDecimal(false, "125", -1)},
      {"  12", ToReal6(12)},
      {"+7", ToReal6(7)},
      {"-1.5E3", ToReal6(-1500)},
      {"007.50", *nearestDecimal(false, "75", -1)},
      {"1e5", ToReal6(100000)},
      {"1E+05", ToReal6(100000)},
      {"-0", Real6{}},
      {"-0.000E-5", Real6{}},
      {"99999999999", *nearestDecimal(false, "99999999999", 0)},
      {"999999999999", *nearestDecimal(false, "999999999999", 0)},
      {"1.5E38", Real6::FromBytes({0xFF, 0x10, 0xF9, 0xE5, 0xB1, 0x61})},  // RealMax + 1 step
      {"1E-39", Real6{}},
      {"1E38", *nearestDecimal(false, "1", 38)},
      {"1.7E38", *nearestDecimal(false, "17", 37)},
      {"1.7014118346E38", *nearestDecimal(false, "17014118346", 28)},
      {"1E-11", Real6::FromBytes({0x5C, 0xCB, 0x0B, 0xFF, 0xEB, 0x2F})},
      {"1E11", Real6::FromBytes({0xA5, 0x00, 0x40, 0xB7, 0x43, 0x3A})},
      {"10", kRealTen},
      {"0.1", *nearestDecimal(false, "1", -1)},
  };
  for (const auto& c : cases) {
    const RealParse r = TextToReal(c.text);
    EXPECT_EQ(r.errorPos, 0) << c.text;
    EXPECT_EQ(hexBytes(r.value), hexBytes(c.value)) << c.text;
  }
  // Whole numbers of up to 12 digits are exact.
  EXPECT_EQ(support::toLongDouble(TextToReal("999999999999").value), 999999999999.0L);
  EXPECT_EQ(support::toLongDouble(TextToReal("-123456789012").value), -123456789012.0L);
}

// Parses a text built from its parts and checks it against the reference.
void expectNearest(const std::string& text, bool negative, const std::string& digits,
                   int exponent10) {
  const RealParse r = TextToReal(text);
  const std::optional<Real6> want = nearestDecimal(negative, digits, exponent10);
  if (!want) {
    ASSERT_EQ(r.errorPos, text.size() + 1) << text;
    ASSERT_EQ(r.value, Real6{});
  } else {
    ASSERT_EQ(r.errorPos, 0) << text;
    ASSERT_EQ(hexBytes(r.value), hexBytes(*want)) << text;
  }
}

TEST(TextToReal, NearestForRandomTexts) {
  std::mt19937 rng(51);
  auto digitString = [&](int length, bool leadingZeros) {
    std::string s;
    for (int i = 0; i < length; ++i) s += static_cast<char>('0' + rng() % 10);
    if (!leadingZeros && s[0] == '0') s[0] = '1';
    return s;
  };
  for (int i = 0; i < 30000; ++i) {
    const bool negative = rng() % 2;
    const bool longText = i % 10 == 0;
    const std::string integer =
        digitString(1 + static_cast<int>(rng() % (longText ? 90 : 14)), rng() % 4 == 0);
    const std::string fraction =
        rng() % 3 == 0 ? ""
                       : digitString(1 + static_cast<int>(rng() % (longText ? 150 : 14)), true);
    const int exponent = rng() % 3 == 0 ? 0 : static_cast<int>(rng() % 127) - 63;
    std::string text = std::string(rng() % 3, ' ') + (negative ? "-" : rng() % 2 ? "+" : "");
    text += integer;
    if (!fraction.empty()) text += "." + fraction;
    if (exponent != 0 || rng() % 4 == 0)
      text.append(rng() % 2 ? "E" : "e").append(std::to_string(exponent));
    if (text.size() > 255) continue;
    expectNearest(text, negative, integer + fraction, exponent - static_cast<int>(fraction.size()));
  }
}

TEST(TextToReal, EveryFormOfAValueGivesTheSameResult) {
  // Short texts and long ones, with and without blanks, leading zeros, signs and exponents
  // of one to three digits, take different ways through the conversion; the texts of a
  // group have one value: 1500; 2^40 + 1/2, a half-way point, which rounds to the even
  // 2^40; a value a little below it; one just above 2^-128, at the bottom of the range.
  const struct {
    std::vector<std::string> texts;
    bool negative;
    std::string digits;
    int exponent10;
  } groups[] = {
      {{"1500", "1.5E3", "+1.5e+03", "1.5E003", " 1.5E3", "0001500", "15E2", "150000E-2",
        "1500.0000000000000000000", "0.0000000000000000000015E24"},
       false,
       "15",
       2},
      {{"-1099511627776.5", "-10995116277765E-1", "  -1099511627776.5", "-1099511627776.50000000",
        "-1099511627776.500000000000000000000000", "-1.0995116277765E12"},
       true,
       "10995116277765",
       -1},
      {{"1099511627776.4999999", "1099511627776.49999990000000000000", "1.0995116277764999999E12",
        " 10995116277764999999E-7"},
       false,
       "10995116277764999999",
       -7},
      {{"2.9387358770557188E-39", "29387358770557188E-55",
        "0.0000000000000000000000000000000000000029387358770557188"},
       false,
       "29387358770557188",
       -55},
  };
  for (const auto& g : groups)
    for (const std::string& text : g.texts) expectNearest(text, g.negative, g.digits, g.exponent10);
}

TEST(TextToReal, ExactExpansionsReadBackExactly) {
  reference::RandomReals random(52);
  for (int i = 0; i < 3000; ++i) {
    const Real6 r = random.any();
    const reference::ExactDecimal exact = reference::exactDecimal(r);
    const int pointExponent = static_cast<int>(exact.digits.size()) - 1 + exact.exponent10;
    std::string text = std::string(r.isNegative() ? "-" : "") + exact.digits.substr(0, 1);
    if (exact.digits.size() > 1) text.append(".").append(exact.digits.substr(1));
    text.append("E").append(std::to_string(pointExponent));
    if (text.size() > 255) continue;
    const RealParse p = TextToReal(text);
    ASSERT_EQ(p.errorPos, 0) << text;
    ASSERT_EQ(hexBytes(p.value), hexBytes(r)) << text;
  }
}

// The text of digits * 10^exponent10 in the form d.ddd...E<x>.
std::string scientific(bool negative, const std::string& digits, int exponent10) {
  std::string t = negative ? "-" : "";
  t += digits.substr(0, 1);
  if (digits.size() > 1) t.append(".").append(digits.substr(1));
  return t + "E" + std::to_string(static_cast<int>(digits.size()) - 1 + exponent10);
}

TEST(TextToReal, HalfWayPointsRoundToEven) {
  // Between r and the next value up lies (2m + 1) * 2^(q - 1); its exact text rounds to
  // the even one, a text above it by the smallest amount rounds up, one below rounds down.
  reference::RandomReals random(53);
  for (int i = 0; i < 3000; ++i) {
    const Real6 r = i < 255 ? makeReal(i % 2, 1 + i, random.significand()) : random.any();
    const auto p = partsOf(r);
    const int q = p.exponent - 169;  // the half step
    const Big odd(2 * p.significand + 1);
    std::string digits;
    int exponent10 = 0;
    if (q >= 0) {
      digits = odd.shiftedLeft(q).toDecimal();
    } else {
      digits = (odd * Big::powerOf(5, -q)).toDecimal();
      exponent10 = q;
    }
    const std::string half = scientific(p.negative, digits, exponent10);
    if (half.size() + 2 > 255) continue;
    expectNearest(half, p.negative, digits, exponent10);
    expectNearest(scientific(p.negative, digits + "01", exponent10 - 2), p.negative, digits + "01",
                  exponent10 - 2);
    std::string below = digits;
    std::size_t j = below.size();
    while (below[--j] == '0') below[j] = '9';
    --below[j];
    below += "9";
    expectNearest(scientific(p.negative, below, exponent10 - 1), p.negative, below, exponent10 - 1);
  }
}

TEST(TextToReal, LongTextsWithADecidingDigitFarRight) {
  // 1 + 2^-40 is the half-way point above 1: digits beyond the 140th still decide.
  const std::string halfAboveOne = "1.0000000000009094947017729282379150390625";
  EXPECT_EQ(TextToReal(halfAboveOne).value, kRealOne);
  std::string justAbove = halfAboveOne + std::string(200, '0') + "1";
  EXPECT_EQ(justAbove.size(), 243u);
  EXPECT_EQ(TextToReal(justAbove).value, makeReal(false, 129, (std::uint64_t{1} << 39) + 1));
  EXPECT_EQ(TextToReal(std::string(250, '0') + "1.5").value, *nearestDecimal(false, "15", -1));
  EXPECT_EQ(TextToReal("0." + std::string(200, '0') + "1E63").value, Real6{});
  EXPECT_EQ(TextToReal(std::string(256, '1')).errorPos, 256);
}

TEST(TextToReal, ReadsTheExponentTextBackToTheNearestOfItsDecimal) {
  reference::RandomReals random(54);
  for (int i = 0; i < 3000; ++i) {
    const Real6 r = random.any();
    const std::string t(RealToText(r, 17, -1, 255).view());
    const std::string digits = t.substr(1, 1).append(t.substr(3, 10));
    const int exponent = std::stoi(t.substr(14));
    expectNearest(t, r.isNegative(), digits, exponent - 10);
  }
}

TEST(TextToReal, TopAndBottomOfTheRange) {
  // Just below the half-way point above the largest value: the largest; at it: overflow.
  const std::string halfAboveLargest = "170141183460391860479231967448702910464";  // 2^127 - 2^86
  EXPECT_EQ(TextToReal("170141183460391860479231967448702910463").value, kRealLargest);
  EXPECT_EQ(TextToReal(halfAboveLargest).errorPos, halfAboveLargest.size() + 1);
  EXPECT_EQ(TextToReal("-" + halfAboveLargest).errorPos, halfAboveLargest.size() + 2);
  // 2^-128 is the smallest; what rounds below it is zero.
  EXPECT_EQ(
      TextToReal(
          "2.938735877055718769921841343055614194546663891930218803771879265696043148636817932E-39")
          .value,
      kRealSmallest);
  EXPECT_EQ(TextToReal("2.9387358770E-39").value, Real6{});
  EXPECT_EQ(TextToReal("-1.4E-39").value, Real6{});
}

}  // namespace
}  // namespace feldwerk
