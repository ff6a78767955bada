// EditString: the state table (typing, the width limit, Backspace, the leaving keys), the
// paints of the open field and the closing paint.
#include <string>
#include <vector>

#include "fieldio_harness.h"

namespace feldwerk {
namespace {

using testing::callsNamed;
using testing::FieldTest;
using testing::TraceCapture;
using testing::type;

struct EditCase {
  const char* name;
  std::uint16_t width;
  CharSet allowed;
  const char* before;  // the caller's text
  const char* keys;
  EditCode code;
  const char* after;
  // The texts of the open field's paints, then the closing paint's text.
  std::vector<std::string> paints;
};
// Test names carry the case; a failure names it by its name alone.
void PrintTo(const EditCase& c, std::ostream* os) {
  *os << c.name;
}

class TextEditorTest : public FieldTest, public ::testing::WithParamInterface<EditCase> {};

TEST_P(TextEditorTest, FollowsTheStateTable) {
  const EditCase& c = GetParam();
  type(c.keys);
  EditCode code = ecChar;
  Text text = c.before;
  TraceCapture capture;
  EditString(16, 32, 14, c.width, c.allowed, code, text);
  const std::vector<std::string> lines = capture.lines();
  EXPECT_EQ(static_cast<int>(code), static_cast<int>(c.code));
  EXPECT_EQ(text.view(), c.after);
  std::vector<std::string> expectedPaints;
  for (const std::string& p : c.paints) expectedPaints.push_back("OutText \"" + p + "\"");
  EXPECT_EQ(callsNamed(lines, "OutText"), expectedPaints);
  EXPECT_EQ(callsNamed(lines, "Bar").size(), c.paints.size()) << "one bar per paint";
}

INSTANTIATE_TEST_SUITE_P(
    States, TextEditorTest,
    ::testing::Values(
        // Opens empty whatever the caller's text; Enter at once takes the empty text.
        EditCase{"EnterAtOnce", 7, TextChars, "Vorgabe", "{enter}", ecEnter, "", {"", ""}},
        // Esc keeps the caller's text, which the closing paint shows.
        EditCase{
            "EscapeAtOnce", 7, TextChars, "Vorgabe", "{esc}", ecEscape, "Vorgabe", {"", "Vorgabe"}},
        EditCase{"TypedTextTaken",
                 7,
                 TextChars,
                 "alt",
                 "ab{enter}",
                 ecEnter,
                 "ab",
                 {"", "a", "ab", "ab"}},
        // Full: a further character changes nothing but repaints.
        EditCase{"WidthLimit",
                 3,
                 TextChars,
                 "",
                 "abcd{enter}",
                 ecEnter,
                 "abc",
                 {"", "a", "ab", "abc", "abc", "abc"}},
        EditCase{"BackspaceThenRefill",
                 3,
                 TextChars,
                 "",
                 "abcd{bksp}x{enter}",
                 ecEnter,
                 "abx",
                 {"", "a", "ab", "abc", "abc", "ab", "abx", "abx"}},
        EditCase{"BackspaceOnEmptyRepaints",
                 3,
                 TextChars,
                 "q",
                 "{bksp}{bksp}{enter}",
                 ecEnter,
                 "",
                 {"", "", "", ""}},
        EditCase{
            "WidthZeroTakesNothing", 0, TextChars, "q", "ab{enter}", ecEnter, "", {"", "", "", ""}},
        // Ignored keys cause no transition and no paint.
        EditCase{"IgnoredKeysNoRepaint",
                 7,
                 NumChars,
                 "",
                 "1{f1} a{home}2{enter}",
                 ecEnter,
                 "12",
                 {"", "1", "12", "12"}},
        EditCase{"UpLeaves", 7, TextChars, "old", "ab{up}", ecUp, "old", {"", "a", "ab", "old"}},
        EditCase{"DownLeaves", 7, TextChars, "old", "a{down}", ecDown, "old", {"", "a", "old"}},
        // Left and right leave the field instead of moving inside it.
        EditCase{"LeftLeaves", 7, TextChars, "old", "a{left}", ecLeft, "old", {"", "a", "old"}},
        EditCase{"RightLeaves", 7, TextChars, "old", "a{right}", ecRight, "old", {"", "a", "old"}}),
    [](const auto& info) { return std::string(info.param.name); });

using TextEditorPaintTest = FieldTest;

// Measures once on entry (the open field's cell height from "!"), paints in the highlight
// colour, and closes with ShowField on the background colour read at the start.
TEST_F(TextEditorPaintTest, MeasuresOnceAndClosesOnTheBackgroundColour) {
  type("7{enter}");
  EditCode code = ecChar;
  Text text;
  TraceCapture capture;
  EditString(100, 50, 14, 6, NumChars, code, text);
  const std::vector<std::string> expected = {
      "GetBkColor -> 0",
      "TextWidth \"9\" -> 8",
      "TextHeight \"!\" -> 8",
      "GetTextSettings -> 0 0 1 0 2",
      "SetFillStyle 1 14",
      "Bar 100 50 156 58",
      "TextWidth \"\" -> 0",
      "MoveTo 153 51",
      "OutText \"\"",
      "KeyWaiting -> true",
      "ReadKeyChar -> 55",
      "Bar 100 50 156 58",
      "TextWidth \"7\" -> 8",
      "MoveTo 145 51",
      "OutText \"7\"",
      "KeyWaiting -> true",
      "ReadKeyChar -> 13",
      "TextWidth \"9\" -> 8",
      "TextHeight \"Y\" -> 8",
      "SetFillStyle 1 0",
      "GetTextSettings -> 0 0 1 0 2",
      "Bar 100 50 156 58",
      "TextWidth \"7\" -> 8",
      "MoveTo 145 51",
      "OutText \"7\"",
  };
  EXPECT_EQ(capture.lines(), expected);
  EXPECT_EQ(text.view(), "7");
}

// Widths beyond the text's capacity are outside the contract; the editor still keeps at
// most 255 characters and returns normally.
TEST_F(TextEditorPaintTest, WidthAboveCapacityKeepsAtMost255Characters) {
  type(std::string(300, 'x') + "{enter}");
  EditCode code = ecChar;
  Text text;
  EditString(0, 0, 14, 400, TextChars, code, text);
  EXPECT_EQ(code, ecEnter);
  EXPECT_EQ(text.size(), 255u);
}

}  // namespace
}  // namespace feldwerk
