// The key script parser and the code page 437 table: scripts against the queue entries
// they give, broken scripts against the position and reason of their error.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "platform/keyboard/key_script.h"

namespace feldwerk {
namespace {

// Feeds scripts to ParseKeyScript and compares the entries it leaves in a KeyQueue. A plain key is
// one entry, an extended key is a 0 followed by its scan code, and Ctrl-Break is the single entry
// kKeyBreak. Scripts that must fail are checked for position and reason, and for leaving the queue
// as it was. The last tests check the character table the scripts depend on, in both directions.
constexpr std::int16_t B = kKeyBreak;

// The check is not fatal, because ASSERT cannot be used in a function that returns a value. After
// a failed parse the caller still gets the queue's content and reports a second mismatch. The
// entries are copied into a vector to compare with those of the cases.
std::vector<std::int16_t> parse(std::string_view script) {
  KeyQueue keys;
  KeyScriptError error;
  EXPECT_TRUE(ParseKeyScript(script, keys, error))
      << script << ": position " << error.position << ": " << error.reason;
  return {keys.entries().begin(), keys.entries().end()};
}

struct ScriptCase {
  // Read up to its first NUL, so a script holding character 0 cannot be listed here and has a test
  // of its own.
  const char* script;
  std::vector<std::int16_t> entries;
};

TEST(KeyScript, GivesTheEntriesOfEachKeyInOrder) {
  // Braces are read from the left, and a doubled one stands for itself. In "{{{enter}" the first
  // two give '{' and the rest is the enter key, 13; in "{{enter}" what follows is plain text,
  // closing brace included. Key names ignore case, while plain characters keep theirs.
  const ScriptCase cases[] = {
      {"", {}},
      {"x", {'x'}},
      {"12.5E3", {'1', '2', '.', '5', 'E', '3'}},
      {"a b}", {'a', ' ', 'b', '}'}},
      {"{enter}{esc}{bksp}{tab}", {13, 27, 8, 9}},
      {"{up}{down}{left}{right}", {0, 72, 0, 80, 0, 75, 0, 77}},
      {"{home}{end}{pgup}{pgdn}{ins}{del}", {0, 71, 0, 79, 0, 73, 0, 81, 0, 82, 0, 83}},
      {"{f1}{f9}{f10}", {0, 59, 0, 67, 0, 68}},
      {"{alt-a}{alt-m}{alt-q}{alt-z}", {0, 30, 0, 50, 0, 16, 0, 44}},
      {"{ext:0}{ext:133}{ext:255}", {0, 0, 0, 133, 0, 255}},
      {"{chr:1}{chr:065}{chr:255}", {1, 65, 255}},
      {"{ctrl-break}", {B}},
      {"ab{ctrl-break}c", {'a', 'b', B, 'c'}},
      {"{{", {'{'}},
      {"{{enter}", {'{', 'e', 'n', 't', 'e', 'r', '}'}},
      {"{{{enter}", {'{', 13}},
      {"{Enter}{F1}{ALT-X}{Ctrl-Break}", {13, 0, 59, 0, 45, B}},
      {"\t\n", {9, 10}},
      {"12{enter}{down}abc{esc}", {'1', '2', 13, 0, 80, 'a', 'b', 'c', 27}},
  };
  for (const ScriptCase& c : cases) EXPECT_EQ(parse(c.script), c.entries) << c.script;
}

TEST(KeyScript, ReadsUtf8AsCodePage437) {
  // A character of several bytes gives one entry: "ä" is two bytes and becomes 132. Symbols whose
  // codes lie below 32 give those codes, so "☺" gives the same entry as {chr:1}.
  const ScriptCase cases[] = {
      {"ä", {132}},
      {"ß", {225}},
      {"Grüße", {'G', 'r', 129, 225, 'e'}},
      {"ÄÖÜäöü", {142, 153, 154, 132, 148, 129}},
      {"é£½░█α±", {130, 156, 171, 176, 219, 224, 241}},
      {"☺♥→⌂", {1, 3, 26, 127}},
      {"\xC2\xA0", {255}},  // no-break space
      {"ä{enter}ö", {132, 13, 148}},
  };
  for (const ScriptCase& c : cases) EXPECT_EQ(parse(c.script), c.entries) << c.script;
}

struct ErrorCase {
  const char* script;
  // Counted from 1. For a faulty key it is that of the opening brace: "12{foo}" gives 3.
  std::size_t position;
  const char* reasonPart;
};

TEST(KeyScript, ReportsWhereAndWhyAScriptCannotBeRead) {
  const ErrorCase cases[] = {
      {"{", 1, "without its closing"},
      {"ab{enter", 3, "without its closing"},
      {"x{ent{er}", 2, "without its closing"},
      {"{}", 1, "empty key name"},
      {"12{foo}", 3, "unknown key name \"{foo}\""},
      {"{ enter}", 1, "unknown key name"},
      {"{alt-1}", 1, "unknown key name \"{alt-1}\""},
      {"{f11}", 1, "unknown key name \"{f11}\""},
      {"{chr:0}", 1, "from 1 to 255"},
      {"{chr:256}", 1, "from 1 to 255"},
      {"{chr:}", 1, "from 1 to 255"},
      {"{chr:x1}", 1, "from 1 to 255"},
      {"{chr:-5}", 1, "from 1 to 255"},
      {"{ext:1000}", 1, "from 0 to 255"},
      {"ok€", 3, "U+20AC"},
      {"a\xFF", 2, "not a valid UTF-8"},
      {"\xC3", 1, "not a valid UTF-8"},          // cut short
      {"\xC3(", 1, "not a valid UTF-8"},         // continuation missing
      {"\xC0\xAF", 1, "not a valid UTF-8"},      // overlong "/"
      {"\xED\xA0\x80", 1, "not a valid UTF-8"},  // surrogate
      {"\x80", 1, "not a valid UTF-8"},          // continuation byte alone
  };
  for (const ErrorCase& c : cases) {
    KeyQueue keys;
    // A key is queued beforehand to show that a failed script adds nothing. In "12{foo}" the
    // digits are valid and come before the error, yet the queue must still hold just 'k'.
    keys.pushChar('k');
    KeyScriptError error;
    EXPECT_FALSE(ParseKeyScript(c.script, keys, error)) << c.script;
    EXPECT_EQ(error.position, c.position) << c.script;
    EXPECT_NE(error.reason.find(c.reasonPart), std::string::npos)
        << c.script << ": " << error.reason;
    EXPECT_EQ(keys.entries(), std::deque<std::int16_t>{'k'}) << "queue changed by " << c.script;
  }
}

// Whatever of the script a reason shows is escaped as paths are (\xNN for controls, C1
// controls, bidi controls and bytes beyond ASCII) and cut short with its length, so a
// script can neither forge a line of its own nor send a terminal its escapes.
TEST(KeyScript, ShowsTheScriptInItsReasonsOnlyEscapedAndCutShort) {
  // With its two braces the name is 10 * 1024 * 1024 + 2 = 10485762 bytes long, the number the
  // shortened reason must give.
  const std::string longName = "{" + std::string(10 * 1024 * 1024, 'n') + "}";
  // The literal before "31m}" is split because a hex escape takes in all hex digits that follow;
  // joined, \x9b31 would be read as one escape.
  const std::pair<std::string, const char*> cases[] = {
      {"12{a\nfeldwerk: fake line}", "unknown key name \"{a\\x0afeldwerk: fake line}\""},
      {"{\x1b]0;title\x07}", "unknown key name \"{\\x1b]0;title\\x07}\""},
      {"{\xc2\x9b"
       "31m}",
       "unknown key name \"{\\xc2\\x9b31m}\""},
      {"{\xe2\x80\xae"
       "kcah}",
       "unknown key name \"{\\xe2\\x80\\xaekcah}\""},
      {"{chr:\r\n}", "\"{chr:\\x0d\\x0a}\" needs a number"},
      {"x\xe2\x80\xae", "the character U+202E has no code in code page 437"},
      {longName, "... (10485762 bytes)"},
  };
  for (const auto& [script, reasonPart] : cases) {
    KeyQueue keys;
    KeyScriptError error;
    EXPECT_FALSE(ParseKeyScript(script, keys, error));
    // The message is cut to 300 characters so that a reason that was not shortened does not flood
    // the test's output.
    EXPECT_NE(error.reason.find(reasonPart), std::string::npos) << error.reason.substr(0, 300);
    EXPECT_LT(error.reason.size(), 300u);
    // Bytes beyond ASCII fail whichever way char is signed: as negative values they are below 32,
    // as positive ones above 126.
    EXPECT_TRUE(std::all_of(error.reason.begin(), error.reason.end(), [](char c) {
      return c >= 32 && c <= 126;
    })) << "a raw byte in the reason";
  }
}

TEST(KeyScript, RefusesCharacterZeroWhichAnnouncesExtendedKeys) {
  KeyQueue keys;
  KeyScriptError error;
  // The length is given because a conversion from the bare literal would stop at the NUL and see
  // the valid script "a". A queued 0 would be taken as the start of an extended key, so the script
  // is refused at position 2 and 'a' is not queued either.
  EXPECT_FALSE(ParseKeyScript(std::string_view("a\0b", 3), keys, error));
  EXPECT_EQ(error.position, 2u);
  EXPECT_TRUE(keys.empty());
}

TEST(KeyScript, AppendsBehindKeysAlreadyQueued) {
  KeyQueue keys;
  keys.pushChar('x');
  KeyScriptError error;
  ASSERT_TRUE(ParseKeyScript("{up}", keys, error));
  // The new key goes behind 'x' as its pair of entries, 0 and 72.
  EXPECT_EQ(keys.entries(), (std::deque<std::int16_t>{'x', 0, 72}));
}

// This also proves that no two codes from 1 to 255 show the same character, since one character
// can map back to one code only.
TEST(Cp437, EveryCodeShowsACharacterThatMapsBackToIt) {
  for (int code = 1; code < 256; ++code) {
    char32_t shown = Cp437ToUnicode(static_cast<std::uint8_t>(code));
    EXPECT_EQ(UnicodeToCp437(shown), code)
        << "code " << code << " shows U+" << std::hex << static_cast<unsigned>(shown);
  }
}

// The way from Unicode may join characters: both U+007F and "⌂" give 127. Lookalikes are not
// joined: "ß" is 225 but "β" gives -1, the result for a character the code page lacks.
TEST(Cp437, KnowsTheScreenCharactersAndNothingElse) {
  const std::pair<char32_t, int> cases[] = {
      {U'A', 65},  {U'~', 126}, {U'\t', 9},  {U'\x7f', 127},      {U'Ç', 128},      {U'ü', 129},
      {U'ä', 132}, {U'ÿ', 152}, {U'₧', 158}, {U'ƒ', 159},         {U'⌐', 169},      {U'░', 176},
      {U'┐', 191}, {U'╬', 206}, {U'▀', 223}, {U'ß', 225},         {U'µ', 230},      {U'∩', 239},
      {U'≡', 240}, {U'∙', 249}, {U'·', 250}, {U'■', 254},         {U'\u00A0', 255}, {U'☺', 1},
      {U'•', 7},   {U'◙', 10},  {U'¶', 20},  {U'§', 21},          {U'▼', 31},       {U'⌂', 127},
      {U'€', -1},  {U'β', -1},  {U'©', -1},  {U'\U0001F600', -1}, {U'Ā', -1},
  };
  for (auto [codePoint, code] : cases)
    EXPECT_EQ(UnicodeToCp437(codePoint), code)
        << "U+" << std::hex << static_cast<unsigned>(codePoint);
}

}  // namespace
}  // namespace feldwerk
