// Real output: the texts of ShowFloat and ShowFixed by value and width, the fixed-point
// range's bounds, FixedText itself, and the one paint each operation makes.
#include <string>
#include <vector>

#include "fieldio/real_text.h"
#include "fieldio_harness.h"

namespace feldwerk {
namespace {

using support::nextUp;
using testing::callsNamed;
using testing::FieldTest;
using testing::real6;
using testing::TraceCapture;

// A row must hold exactly one text for each width, in the same order: expectTable indexes texts by
// the position of the width, without checking the length, and would pass over surplus texts
// silently.
struct TextRow {
  double value;
  std::vector<const char*> texts;  // one per width of the table
};

// Both text builders share this signature, so one loop checks either through the function pointer.
// The expectations are non-fatal, so a wrong cell is reported with its value and width and the
// remaining cells still run.
void expectTable(const std::vector<std::uint16_t>& widths, const std::vector<TextRow>& rows,
                 Text (*build)(Real6, std::uint16_t)) {
  for (const TextRow& row : rows)
    for (std::size_t i = 0; i < widths.size(); ++i)
      EXPECT_EQ(build(real6(row.value), widths[i]).view(), row.texts[i])
          << "value " << row.value << " width " << widths[i];
}

// Up to width 16 the exponent drops its plus sign and leading zeros, and the mantissa gives up
// digits until the text fits: 0.00123 at width 7 keeps 1.23 beside E-3. If not even one digit fits
// beside sign and exponent, the text is lD. From width 17 the full form appears, with a sign
// column and a two-digit exponent. Width 16 may therefore give fewer characters than it allows, as
// 1.5 does with 14.
TEST(FloatText, CutsTheMantissaToTheWidth) {
  expectTable({3, 4, 7, 10, 14, 16, 17},
              {
                  {1.5,
                   {"1E0", "1.E0", "1.500E0", "1.500000E0", "1.5000000000E0", "1.5000000000E0",
                    " 1.5000000000E+00"}},
                  {-1.5,
                   {"lD", "-1E0", "-1.50E0", "-1.50000E0", "-1.500000000E0", "-1.5000000000E0",
                    "-1.5000000000E+00"}},
                  {0,
                   {"0E0", "0.E0", "0.000E0", "0.000000E0", "0.0000000000E0", "0.0000000000E0",
                    " 0.0000000000E+00"}},
                  {0.00123,
                   {"lD", "1E-3", "1.23E-3", "1.23000E-3", "1.230000000E-3", "1.2300000000E-3",
                    " 1.2300000000E-03"}},
                  {-0.00123,
                   {"lD", "lD", "-1.2E-3", "-1.2300E-3", "-1.23000000E-3", "-1.2300000000E-3",
                    "-1.2300000000E-03"}},
                  {1E37,
                   {"lD", "1E37", "1.00E37", "1.00000E37", "1.000000000E37", "1.0000000000E37",
                    " 1.0000000000E+37"}},
                  {-1.5E-20,
                   {"lD", "lD", "-1.E-20", "-1.500E-20", "-1.5000000E-20", "-1.500000000E-20",
                    "-1.5000000000E-20"}},
              },
              floatText);
}

// The smallest usable width depends on the value: 1.5 needs three characters (1E0), -1.5E-20 needs
// six (-1E-20), so width 5 still gives lD. Beyond 17 the text stops growing and is not padded.
TEST(FloatText, NarrowAndWideFields) {
  expectTable({0, 1, 2, 5, 6, 18, 255, 65535},
              {
                  {1.5,
                   {"lD", "lD", "lD", "1.5E0", "1.50E0", " 1.5000000000E+00", " 1.5000000000E+00",
                    " 1.5000000000E+00"}},
                  {-1.5E-20,
                   {"lD", "lD", "lD", "lD", "-1E-20", "-1.5000000000E-20", "-1.5000000000E-20",
                    "-1.5000000000E-20"}},
                  // Cut, never rounded again.
                  {1.9999999999,
                   {"lD", "lD", "lD", "1.9E0", "1.99E0", " 1.9999999999E+00", " 1.9999999999E+00",
                    " 1.9999999999E+00"}},
              },
              floatText);
}

// Fixed-point texts start with a blank or a minus, and magnitudes below 1 have no zero before the
// point, though zero itself does. At most 11 significant digits appear, so -0.00123 ends after 15
// characters even at width 20. Outside the range the text is what floatText gives for that width.
TEST(FixedFieldText, FixedPointInsideTheRangeExponentOutside) {
  expectTable({7, 10, 13, 20},
              {
                  {0, {" 0.0000", " 0.0000000", " 0.0000000000", " 0.0000000000"}},
                  {-2.5, {"-2.5000", "-2.5000000", "-2.5000000000", "-2.5000000000"}},
                  {123.456, {" 123.45", " 123.45600", " 123.45600000", " 123.45600000"}},
                  {0.5, {" .50000", " .50000000", " .50000000000", " .50000000000"}},
                  {-0.00123, {"-.00123", "-.00123000", "-.00123000000", "-.0012300000000"}},
                  {2.5E-11, {" .00000", " .00000000", " .00000000002", " .000000000025000000"}},
                  {1E11, {"1.00E11", "1.00000E11", "1.00000000E11", " 1.0000000000E+11"}},
                  {-5E15, {"-5.0E15", "-5.0000E15", "-5.0000000E15", "-5.0000000000E+15"}},
                  {1.5E-12, {"1.5E-12", "1.5000E-12", "1.5000000E-12", " 1.5000000000E-12"}},
              },
              fixedFieldText);
}

// Integer digits are never cut: a field too narrow for them shows the exponent form at
// the same width; digits after the point are still cut without rounding.
TEST(FixedFieldText, NeverCutsIntegerDigits) {
  // 1234567.89 needs eight columns, the sign column plus seven digits: width 7 falls back to
  // 1.234E6, while width 8 loses only the point and decimals. 0.5 has no integer digits to
  // protect, so width 1 leaves just the blank sign column.
  expectTable({1, 7, 8, 10, 12, 13, 20},
              {
                  {1234567.89,
                   {"lD", "1.234E6", " 1234567", " 1234567.8", " 1234567.890", " 1234567.8900",
                    " 1234567.8900"}},
                  {12345678901.0,
                   {"lD", "1.23E10", "1.234E10", "1.23456E10", " 12345678901", " 12345678901.",
                    " 12345678901."}},
                  {-99999.5,
                   {"lD", "-99999.", "-99999.5", "-99999.500", "-99999.50000", "-99999.500000",
                    "-99999.500000"}},
                  {0.5,
                   {" ", " .50000", " .500000", " .50000000", " .5000000000", " .50000000000",
                    " .50000000000"}},
              },
              fixedFieldText);
}

// Just below 1E11 the exponent text rounds up to 1.0000000000E+11; the fixed-point text
// would read a tenth of the value, so the exponent form is shown.
TEST(FixedFieldText, ValuesRoundingUpTo1E11ShowTheExponentForm) {
  // Real6 values between 2^36 and 2^37 lie 0.125 apart, so this is the direct neighbour below
  // 1E11.
  const Real6 largestBelow = real6(99999999999.875);
  // Had the conversion rounded up to 1E11, the checks below would only repeat the plain
  // out-of-range case, so the test stops here.
  ASSERT_TRUE(Less(largestBelow, real6(1E11)));
  EXPECT_EQ(fixedFieldText(largestBelow, 10).view(), "1.00000E11");
  EXPECT_EQ(fixedFieldText(largestBelow, 20).view(), " 1.0000000000E+11");
  EXPECT_EQ(fixedFieldText(real6(-99999999999.5), 10).view(), "-1.0000E11");
  // One whole unit lower the digits fit again.
  EXPECT_EQ(fixedFieldText(real6(99999999999.0), 13).view(), " 99999999999.");
}

// Both bounds are exclusive: the Real6 nearest 1E-11 and 1E11 itself show the exponent form, and
// one step above the lower bound shows fixed point. The sign does not move the bounds.
TEST(FixedFieldText, BoundsOfTheFixedPointRange) {
  const Real6 nearest1Em11 = Real6::FromBytes({0x5C, 0xCB, 0x0B, 0xFF, 0xEB, 0x2F});
  const Real6 exactly1E11 = Real6::FromBytes({0xA5, 0x00, 0x40, 0xB7, 0x43, 0x3A});
  const auto negative = [](Real6 r) {
    Real6::Bytes b = r.bytes();
    // The sign is the top bit of the last byte; the other seven bits belong to the mantissa and
    // must stay as they are.
    b[5] |= 0x80;
    return Real6::FromBytes(b);
  };
  EXPECT_EQ(exactly1E11, real6(1E11));
  EXPECT_EQ(fixedFieldText(nearest1Em11, 10).view(), "1.0000E-11");
  EXPECT_EQ(fixedFieldText(nextUp(nearest1Em11), 10).view(), " .00000000");
  // Sign, point and eleven decimals make 13 columns, just enough to reach the digit 1; width 10
  // above stops at eight decimals and shows only zeros.
  EXPECT_EQ(fixedFieldText(nextUp(nearest1Em11), 13).view(), " .00000000001");
  EXPECT_EQ(fixedFieldText(negative(nearest1Em11), 10).view(), "-1.000E-11");
  EXPECT_EQ(fixedFieldText(negative(nextUp(nearest1Em11)), 13).view(), "-.00000000001");
  EXPECT_EQ(fixedFieldText(exactly1E11, 10).view(), "1.00000E11");
  EXPECT_EQ(fixedFieldText(negative(exactly1E11), 10).view(), "-1.0000E11");
}

// The fixed-point text takes the width modulo 256; the integer digits still all stay.
TEST(FixedFieldText, WidthsAbove255CountModulo256) {
  EXPECT_EQ(fixedFieldText(real6(123.456), 256 + 7).view(), " 123.45");
  // Width 1 would cut the integer digits: the exponent form at the full width instead.
  EXPECT_EQ(fixedFieldText(real6(123.456), 256 + 1).view(), " 1.2345600000E+02");
  // 259 modulo 256 is 3: blank, point and one decimal.
  EXPECT_EQ(fixedFieldText(real6(0.5), 256 + 3).view(), " .5");
}

// FixedText has no fallback to the exponent form: at width 7 it cuts 1234567.89 to six digits,
// where fixedFieldText shows 1.234E6. Callers must rule out such widths and values first.
TEST(FixedText, PlacesThePointByTheExponentAndCutsWithoutRounding) {
  struct Row {
    double value;
    std::uint8_t width;
    const char* text;
  };
  const Row rows[] = {
      {123.456, 255, " 123.45600000"},
      {0.5, 255, " .50000000000"},
      {-0.00123, 255, "-.0012300000000"},
      {12345678901.0, 255, " 12345678901."},
      {2.0 / 3.0, 5, " .666"},
      {-2.5, 0, ""},
      {1234567.89, 7, " 123456"},
      // Its exponent text reads 1.0000000000E+11: the point lands after all 11 digits.
      {99999999999.875, 255, " 10000000000."},
  };
  // The unary plus promotes the 8-bit width to int, so a failure prints a number instead of a
  // character.
  for (const Row& r : rows)
    EXPECT_EQ(FixedText(real6(r.value), r.width).view(), r.text) << r.value << " at " << +r.width;
}

using RealOutputPaintTest = FieldTest;

// The bar is one cell wider than the field: width 10 gives 11 cells of 8 pixels, hence 88. For
// width 266 the bar spans 267 cells, 2136 pixels, although the text is cut at 266 modulo 256,
// which is 10. Comparing whole lists also catches an extra paint.
TEST_F(RealOutputPaintTest, EachOperationPaintsOnceInTheFullWidth) {
  TraceCapture capture;
  ShowFloat(0, 0, 14, 10, real6(-0.00123));
  ShowFixed(0, 20, 14, 10, real6(123.456));
  ShowFixed(0, 40, 14, 10, real6(1E11));
  ShowFixed(0, 60, 14, 256 + 10, real6(0.5));
  const std::vector<std::string> lines = capture.lines();
  EXPECT_EQ(callsNamed(lines, "OutText"),
            (std::vector<std::string>{"OutText \"-1.2300E-3\"", "OutText \" 123.45600\"",
                                      "OutText \"1.00000E11\"", "OutText \" .50000000\""}));
  EXPECT_EQ(callsNamed(lines, "Bar"),
            (std::vector<std::string>{"Bar 0 0 88 8", "Bar 0 20 88 28", "Bar 0 40 88 48",
                                      "Bar 0 60 2136 68"}));
}

}  // namespace
}  // namespace feldwerk
