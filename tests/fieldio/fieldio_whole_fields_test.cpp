// The whole-number fields: the outcomes of typed texts under the three types' ranges and
// under ranges of the caller's choice, the texts the show operations paint, and the final
// paint of every edit.
#include <string>
#include <vector>

#include "fieldio_harness.h"

namespace feldwerk {
namespace {

using testing::callsNamed;
using testing::FieldTest;
using testing::TraceCapture;
using testing::type;

enum class Field { Integer, LongInt, Word };

struct WholeCase {
  const char* name;
  Field field;
  std::int32_t min, max;
  const char* keys;
  EditCode code;
  std::int32_t after;  // the value afterwards; every case starts from kBefore
};
// Test names carry the case; a failure names it by its name alone.
void PrintTo(const WholeCase& c, std::ostream* os) {
  *os << c.name;
}

constexpr std::int32_t kBefore = 27;

class WholeFieldTest : public FieldTest, public ::testing::WithParamInterface<WholeCase> {};

TEST_P(WholeFieldTest, StoresOrRefusesAndShowsTheResultingValue) {
  const WholeCase& c = GetParam();
  type(c.keys);
  EditCode code = ecChar;
  std::int32_t after = 0;
  TraceCapture capture;
  switch (c.field) {
    case Field::Integer: {
      std::int16_t value = kBefore;
      EditInteger(8, 8, 14, static_cast<std::int16_t>(c.min), static_cast<std::int16_t>(c.max),
                  code, value);
      after = value;
      break;
    }
    case Field::LongInt: {
      std::int32_t value = kBefore;
      EditLongInt(8, 8, 14, c.min, c.max, code, value);
      after = value;
      break;
    }
    case Field::Word: {
      std::uint16_t value = kBefore;
      EditWord(8, 8, 14, static_cast<std::uint16_t>(c.min), static_cast<std::uint16_t>(c.max), code,
               value);
      after = value;
      break;
    }
  }
  const std::vector<std::string> texts = callsNamed(capture.lines(), "OutText");
  EXPECT_EQ(static_cast<int>(code), static_cast<int>(c.code));
  EXPECT_EQ(after, c.after);
  ASSERT_FALSE(texts.empty());
  EXPECT_EQ(texts.back(), "OutText \"" + std::to_string(after) + "\"")
      << "the field ends showing the value as it stands";
}

const auto kName = [](const auto& info) { return std::string(info.param.name); };

INSTANTIATE_TEST_SUITE_P(
    Outcomes, WholeFieldTest,
    ::testing::Values(
        WholeCase{"Int123", Field::Integer, IntMin, IntMax, "123{enter}", ecEnter, 123},
        WholeCase{"IntMinimum", Field::Integer, IntMin, IntMax, "-32768{enter}", ecEnter, -32768},
        WholeCase{"IntMaximum", Field::Integer, IntMin, IntMax, "32767{enter}", ecEnter, 32767},
        WholeCase{"IntLeadingZerosAndPlus", Field::Integer, IntMin, IntMax, "+007{enter}", ecEnter,
                  7},
        WholeCase{"IntAboveType", Field::Integer, IntMin, IntMax, "40000{enter}", ecTooLarge,
                  kBefore},
        WholeCase{"IntJustAboveType", Field::Integer, IntMin, IntMax, "32768{enter}", ecTooLarge,
                  kBefore},
        WholeCase{"IntExponentBelow", Field::Integer, IntMin, IntMax, "-1E9{enter}", ecTooSmall,
                  kBefore},
        WholeCase{"IntLoneMinusGivesZero", Field::Integer, IntMin, IntMax, "-{enter}", ecEnter, 0},
        WholeCase{"IntLonePlusGivesZero", Field::Integer, IntMin, IntMax, "+{enter}", ecEnter, 0},
        WholeCase{"IntNothingGivesZero", Field::Integer, IntMin, IntMax, "{enter}", ecEnter, 0},
        // The field takes six characters: the seventh is dropped.
        WholeCase{"IntOnlySixCharacters", Field::Integer, IntMin, IntMax, "-327689{enter}", ecEnter,
                  -32768},
        WholeCase{"LongOnlyElevenCharacters", Field::LongInt, LongMin, LongMax,
                  "-2147483647123{enter}", ecEnter, -2147483647},
        WholeCase{"WordMinusOneBelow", Field::Word, WordMin, WordMax, "-1{enter}", ecTooSmall,
                  kBefore},
        WholeCase{"WordMaximum", Field::Word, WordMin, WordMax, "65535{enter}", ecEnter, 65535},
        WholeCase{"WordAboveSigned", Field::Word, WordMin, WordMax, "40000{enter}", ecEnter, 40000},
        WholeCase{"WordMinusZero", Field::Word, WordMin, WordMax, "-0{enter}", ecEnter, 0},
        WholeCase{"WordAboveType", Field::Word, WordMin, WordMax, "65536{enter}", ecTooLarge,
                  kBefore},
        WholeCase{"LongMinimum", Field::LongInt, LongMin, LongMax, "-2147483647{enter}", ecEnter,
                  -2147483647},
        WholeCase{"LongBelowLongMin", Field::LongInt, LongMin, LongMax, "-2147483648{enter}",
                  ecTooSmall, kBefore},
        WholeCase{"LongAbove", Field::LongInt, LongMin, LongMax, "99999999999{enter}", ecTooLarge,
                  kBefore},
        WholeCase{"LongMaximum", Field::LongInt, LongMin, LongMax, "2147483647{enter}", ecEnter,
                  2147483647}),
    kName);

// Texts within the range that are no whole number keep the value; an empty text and a
// lone sign are the only non-numbers that store 0.
INSTANTIATE_TEST_SUITE_P(
    NoWholeNumber, WholeFieldTest,
    ::testing::Values(
        WholeCase{"DecimalPoint", Field::Integer, IntMin, IntMax, "12.5{enter}", ecEnter, kBefore},
        WholeCase{"Exponent", Field::Integer, IntMin, IntMax, "1E3{enter}", ecEnter, kBefore},
        WholeCase{"SignAfterDigits", Field::Integer, IntMin, IntMax, "5-{enter}", ecEnter, kBefore},
        WholeCase{"DoubleSign", Field::Integer, IntMin, IntMax, "--5{enter}", ecEnter, kBefore},
        WholeCase{"ZeroWithPoint", Field::Word, WordMin, WordMax, "-0.0{enter}", ecEnter, kBefore},
        WholeCase{"LoneE", Field::LongInt, LongMin, LongMax, "E{enter}", ecEnter, kBefore},
        // A caller's minimum of -2147483648 lets this text pass the range test; the
        // integer conversion reads magnitudes only up to 2147483647.
        WholeCase{"BeyondTheIntegerConversion", Field::LongInt, -2147483647 - 1, LongMax,
                  "-2147483648{enter}", ecEnter, kBefore}),
    kName);

INSTANTIATE_TEST_SUITE_P(
    CallersRange, WholeFieldTest,
    ::testing::Values(
        WholeCase{"EmptyBelowFiveToTen", Field::Integer, 5, 10, "{enter}", ecTooSmall, kBefore},
        WholeCase{"EmptyAboveMinusTenToMinusFive", Field::Integer, -10, -5, "{enter}", ecTooLarge,
                  kBefore},
        WholeCase{"LoneSignBelowFiveToTen", Field::LongInt, 5, 10, "-{enter}", ecTooSmall, kBefore},
        WholeCase{"LowerBoundIncluded", Field::Integer, 5, 10, "5{enter}", ecEnter, 5},
        WholeCase{"UpperBoundIncluded", Field::Word, 5, 10, "10{enter}", ecEnter, 10},
        WholeCase{"FractionAboveUpperBound", Field::Integer, 5, 10, "10.5{enter}", ecTooLarge,
                  kBefore},
        // min above max: every number fails a test; failing both ends as ecTooLarge.
        WholeCase{"MinAboveMaxBelowBoth", Field::Integer, 10, 5, "7{enter}", ecTooLarge, kBefore},
        WholeCase{"MinAboveMaxBelowMin", Field::Integer, 10, 5, "3{enter}", ecTooSmall, kBefore},
        WholeCase{"MinAboveMaxAboveMax", Field::Integer, 10, 5, "12{enter}", ecTooLarge, kBefore}),
    kName);

INSTANTIATE_TEST_SUITE_P(
    LeavingKeys, WholeFieldTest,
    ::testing::Values(
        WholeCase{"Escape", Field::Integer, IntMin, IntMax, "5{esc}", ecEscape, kBefore},
        WholeCase{"Down", Field::LongInt, LongMin, LongMax, "5{down}", ecDown, kBefore},
        WholeCase{"Up", Field::Word, WordMin, WordMax, "5{up}", ecUp, kBefore},
        WholeCase{"Left", Field::Integer, IntMin, IntMax, "5{left}", ecLeft, kBefore},
        WholeCase{"Right", Field::Integer, IntMin, IntMax, "5{right}", ecRight, kBefore}),
    kName);

using WholeFieldPaintTest = FieldTest;

// The longest text of each type fills its field but for the spare cell: cw - cw div 2 + 1
// columns free to its left, cw div 2 to its right.
TEST_F(WholeFieldPaintTest, ShowsTheLongestTextOfEachType) {
  TraceCapture capture;
  ShowInteger(0, 0, 1, -32768);
  ShowWord(0, 10, 1, 65535);
  ShowLongInt(0, 20, 1, -2147483647 - 1);
  ShowWord(0, 30, 1, 40000);
  const std::vector<std::string> lines = capture.lines();
  EXPECT_EQ(callsNamed(lines, "OutText"),
            (std::vector<std::string>{"OutText \"-32768\"", "OutText \"65535\"",
                                      "OutText \"-2147483648\"", "OutText \"40000\""}));
  EXPECT_EQ(callsNamed(lines, "Bar"),
            (std::vector<std::string>{"Bar 0 0 56 8", "Bar 0 10 48 18", "Bar 0 20 96 28",
                                      "Bar 0 30 48 38"}));
  EXPECT_EQ(callsNamed(lines, "MoveTo"),
            (std::vector<std::string>{"MoveTo 5 1", "MoveTo 5 11", "MoveTo 5 21", "MoveTo 5 31"}));
}

// Editing never shows the value; the typed text is painted on the background colour by
// the editor, then the value's own text replaces it (+007 ends as 7).
TEST_F(WholeFieldPaintTest, OpensEmptyAndEndsWithTheValuesOwnText) {
  type("+007{enter}");
  EditCode code = ecChar;
  std::int16_t value = 1988;
  TraceCapture capture;
  EditInteger(8, 8, 14, IntMin, IntMax, code, value);
  const std::vector<std::string> lines = capture.lines();
  EXPECT_EQ(callsNamed(lines, "OutText"),
            (std::vector<std::string>{"OutText \"\"", "OutText \"+\"", "OutText \"+0\"",
                                      "OutText \"+00\"", "OutText \"+007\"", "OutText \"+007\"",
                                      "OutText \"7\""}));
  const std::vector<std::string> fills = callsNamed(lines, "SetFillStyle");
  ASSERT_EQ(fills.size(), 3u);
  EXPECT_EQ(fills[0], "SetFillStyle 1 14");
  EXPECT_EQ(fills[1], "SetFillStyle 1 0");
  EXPECT_EQ(fills[2], "SetFillStyle 1 0");
}

}  // namespace
}  // namespace feldwerk
