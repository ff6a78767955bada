// GetEditKey: the classification table, the keys it swallows, and how it reads the
// keyboard (poll, then read; an extended key's two halves in one call).
#include <string>
#include <vector>

#include "fieldio/key_reader.h"
#include "fieldio_harness.h"

namespace feldwerk {
namespace {

using testing::FieldTest;
using testing::TraceCapture;
using testing::type;

constexpr CharSet kEverything = CharSet::Range(0, 255);

struct KeyCase {
  const char* name;
  CharSet allowed;
  const char* keys;  // ignored keys, if any, then the one accepted key
  EditCode code;
  std::uint8_t ch;
};
// Test names carry the case; a failure names it by its name alone.
void PrintTo(const KeyCase& c, std::ostream* os) {
  *os << c.name;
}

class KeyReaderTest : public FieldTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(KeyReaderTest, AcceptsAndClassifiesOneKey) {
  const KeyCase& c = GetParam();
  type(c.keys);
  std::uint8_t ch = 0xAA;
  EditCode code = ecTooLarge;
  GetEditKey(ch, c.allowed, code);
  EXPECT_EQ(static_cast<int>(code), static_cast<int>(c.code));
  EXPECT_EQ(ch, c.ch);
  // TearDown checks that every key was read: the ignored ones were swallowed.
}

INSTANTIATE_TEST_SUITE_P(
    Classification, KeyReaderTest,
    ::testing::Values(
        KeyCase{"Backspace", NumChars, "{bksp}", ecBackspace, 8},
        KeyCase{"Enter", NumChars, "{enter}", ecEnter, 13},
        KeyCase{"Escape", NumChars, "{esc}", ecEscape, 27},
        KeyCase{"Digit", NumChars, "7", ecChar, '7'},
        KeyCase{"UpperCaseE", NumChars, "E", ecChar, 'E'},
        KeyCase{"Down", NumChars, "{down}", ecDown, 80}, KeyCase{"Up", NumChars, "{up}", ecUp, 72},
        KeyCase{"Left", NumChars, "{left}", ecLeft, 75},
        KeyCase{"Right", NumChars, "{right}", ecRight, 77},
        // Outside the set: a blank, a lower-case e and character 9 are swallowed.
        KeyCase{"NonMembersIgnored", NumChars, " e{tab}x5", ecChar, '5'},
        // Membership cannot turn Enter, Backspace or Esc into typed text.
        KeyCase{"EnterInSetStaysEnter", CharSet("\r0"), "{enter}", ecEnter, 13},
        KeyCase{"BackspaceInSetStaysBackspace", kEverything, "{bksp}", ecBackspace, 8},
        KeyCase{"EscapeInSetStaysEscape", kEverything, "{esc}", ecEscape, 27},
        // Another control character in the set is typed text.
        KeyCase{"TabInSetIsText", CharSet("\t"), "{tab}", ecChar, 9},
        // Extended keys other than the cursor keys are swallowed, also when their scan
        // code read as a character is in the set: Del is 83, the code of "S".
        KeyCase{"OtherExtendedKeysIgnored", TextChars,
                "{del}{ins}{home}{end}{pgup}{pgdn}{f1}{f10}{alt-x}{ext:0}{ext:255}q", ecChar, 'q'},
        KeyCase{"ExtendedIgnoredInFullSet", kEverything, "{f1}{ext:83}{enter}", ecEnter, 13},
        KeyCase{"TextCharsBounds", TextChars, "{chr:32}{chr:255}{chr:1}!", ecChar, '!'},
        KeyCase{"TextCharsTop", TextChars, "{chr:254}", ecChar, 254}),
    [](const auto& info) { return std::string(info.param.name); });

using KeyReaderReadingTest = FieldTest;

// Polls until a key waits, reads it, and reads an extended key's scan code at once in
// the same call: no half key is left for the next reader.
TEST_F(KeyReaderReadingTest, PollsThenReadsBothHalvesOfAnExtendedKey) {
  type("{f1}{up}z");
  TraceCapture capture;
  std::uint8_t ch = 0;
  EditCode code = ecChar;
  GetEditKey(ch, NumChars, code);
  EXPECT_EQ(code, ecUp);
  const std::vector<std::string> expected = {
      "KeyWaiting -> true", "ReadKeyChar -> 0", "ReadKeyChar -> 59",
      "KeyWaiting -> true", "ReadKeyChar -> 0", "ReadKeyChar -> 72",
  };
  EXPECT_EQ(capture.lines(), expected);
  EXPECT_EQ(display::keys().size(), 1u) << "the key after the accepted one stays queued";
  display::keys().clear();
}

}  // namespace
}  // namespace feldwerk
