// The PC keyboard every display imitates (pc_keyboard.h) and the browser canvas's mapping
// of a page's key events onto it (dom_keyboard.h): which queue entries each key gives
// with Shift, Ctrl, Alt and AltGr, and that a page's keys give what the key script's
// names of the same keys give. (The window's mapping onto the same table is tested with
// real key events in window_display_test.)
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include <feldwerk/key_queue.h>

#include "platform/keyboard/dom_keyboard.h"
#include "platform/keyboard/key_script.h"
#include "platform/keyboard/pc_keyboard.h"

namespace feldwerk {
namespace {

// Two tables of key presses drive parameterised tests, each putting one press into a fresh
// KeyQueue and comparing the whole queue with the codes its row expects. Small helpers build the
// rows: pc, letter and repeated for QueuePcKey, named and typed for QueueDomKey. An empty list of
// entries sets two expectations at once: the queue stays empty and the queuing function returns
// false. The last test states no codes of its own; it sends the same keys through ParseKeyScript
// and QueueDomKey and requires equal queues.
constexpr std::int16_t kBreak = kKeyBreak;

// Copies the queue in order, so a comparison covers number and order as well as values: {72, 0} or
// a third entry fails where {0, 72} is expected.
std::vector<std::int16_t> entriesOf(const KeyQueue& keys) {
  return {keys.entries().begin(), keys.entries().end()};
}

struct PcCase {
  // Also the test's name in gtest, which takes only letters, digits and underscores and wants each
  // name once per suite.
  const char* name;
  PcKeyPress press;
  std::vector<std::int16_t> entries;  // empty: the press gives nothing
  // gtest finds this by argument-dependent lookup; without it a failing case would be printed as
  // the raw bytes of the struct.
  friend void PrintTo(const PcCase& c, std::ostream* os) { *os << c.name; }
};

// The flags stand in the order shift, ctrl, alt, so pc(PcKey::F1, false, false, true) is Alt+F1.
// The letter and the repeat flag keep their defaults; letter() and repeated() set them.
PcKeyPress pc(PcKey key, bool shift = false, bool ctrl = false, bool alt = false) {
  PcKeyPress press{key};
  press.shift = shift;
  press.ctrl = ctrl;
  press.alt = alt;
  return press;
}
// Takes c unchecked, which lets a row pass '1' as a letter to see that it gives nothing.
PcKeyPress letter(char c, bool ctrl, bool alt) {
  PcKeyPress press = pc(PcKey::Letter, false, ctrl, alt);
  press.letter = c;
  return press;
}
// Works on its own copy, so it can wrap the result of another helper.
PcKeyPress repeated(PcKeyPress press) {
  press.repeat = true;
  return press;
}

// A key with a character gives one entry, the others 0 and then a code. The function keys run in
// tens, and the rows test both ends: F1 is 59 and F10 59 + 9 = 68; with Shift they start at 84,
// with Ctrl at 94, with Alt at 104. Alt and Shift on F2 therefore give 104 + 1 = 105, not 85. Ctrl
// with a letter gives its place in the alphabet (z is 26), but Alt codes follow the keyboard's
// rows: q is 16, a is 30.
const PcCase kPcCases[] = {
    {"Backspace", pc(PcKey::Backspace), {8}},
    {"Enter", pc(PcKey::Enter), {13}},
    {"Esc", pc(PcKey::Escape), {27}},
    {"Tab", pc(PcKey::Tab), {9}},
    {"ShiftTab", pc(PcKey::Tab, true), {0, 15}},
    {"Up", pc(PcKey::Up), {0, 72}},
    {"Down", pc(PcKey::Down), {0, 80}},
    {"Left", pc(PcKey::Left), {0, 75}},
    {"Right", pc(PcKey::Right), {0, 77}},
    {"Home", pc(PcKey::Home), {0, 71}},
    {"End", pc(PcKey::End), {0, 79}},
    {"PgUp", pc(PcKey::PageUp), {0, 73}},
    {"PgDn", pc(PcKey::PageDown), {0, 81}},
    {"Ins", pc(PcKey::Insert), {0, 82}},
    {"Del", pc(PcKey::Delete), {0, 83}},
    {"ShiftUpIsUp", pc(PcKey::Up, true), {0, 72}},
    {"CtrlLeft", pc(PcKey::Left, false, true), {0, 115}},
    {"CtrlRight", pc(PcKey::Right, false, true), {0, 116}},
    {"CtrlEnd", pc(PcKey::End, false, true), {0, 117}},
    {"CtrlPgDn", pc(PcKey::PageDown, false, true), {0, 118}},
    {"CtrlHome", pc(PcKey::Home, false, true), {0, 119}},
    {"CtrlPgUp", pc(PcKey::PageUp, false, true), {0, 132}},
    {"CtrlUpHasNoCodeOfItsOwn", pc(PcKey::Up, false, true), {0, 72}},
    {"CtrlDelHasNoCodeOfItsOwn", pc(PcKey::Delete, false, true), {0, 83}},
    {"F1", pc(PcKey::F1), {0, 59}},
    {"F10", pc(PcKey::F10), {0, 68}},
    {"ShiftF1", pc(PcKey::F1, true), {0, 84}},
    {"ShiftF10", pc(PcKey::F10, true), {0, 93}},
    {"CtrlF1", pc(PcKey::F1, false, true), {0, 94}},
    {"CtrlF10", pc(PcKey::F10, false, true), {0, 103}},
    {"AltF1", pc(PcKey::F1, false, false, true), {0, 104}},
    {"AltF10", pc(PcKey::F10, false, false, true), {0, 113}},
    {"AltWinsOverShiftOnF2", pc(PcKey::F2, true, false, true), {0, 105}},
    {"AltA", letter('a', false, true), {0, 30}},
    {"AltM", letter('m', false, true), {0, 50}},
    {"AltQ", letter('q', false, true), {0, 16}},
    {"AltZ", letter('z', false, true), {0, 44}},
    {"CtrlA", letter('a', true, false), {1}},
    {"CtrlZ", letter('z', true, false), {26}},
    {"ALetterAloneIsText", letter('a', false, false), {}},
    {"NoLetterGivesNothing", letter('1', false, true), {}},
    {"CtrlPause", pc(PcKey::Pause, false, true), {kBreak}},
    {"CtrlPauseRepeatedOnce", repeated(pc(PcKey::Pause, false, true)), {}},
    {"PauseAlone", pc(PcKey::Pause), {}},
    {"EnterRepeats", repeated(pc(PcKey::Enter)), {13}},
};

class PcKeyboardTest : public ::testing::TestWithParam<PcCase> {};

TEST_P(PcKeyboardTest, GivesThePcKeyboardsEntries) {
  const PcCase& c = GetParam();
  KeyQueue keys;
  // A leading 0 still counts as an entry: {0, 72} expects true, only {} expects false. The press
  // has to be queued before the next line reads the queue.
  EXPECT_EQ(QueuePcKey(c.press, keys), !c.entries.empty());
  EXPECT_EQ(entriesOf(keys), c.entries);
}

// The table has to be defined above this, because ValuesIn copies the rows when the suite is set
// up.
INSTANTIATE_TEST_SUITE_P(Keys, PcKeyboardTest, ::testing::ValuesIn(kPcCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A page's keydown as KeyboardEvent reports it.
struct DomCase {
  const char* name;
  DomKeyEvent event;
  std::vector<std::int16_t> entries;
  friend void PrintTo(const DomCase& c, std::ostream* os) { *os << c.name; }
};

constexpr int kNone = 0, kShift = kDomShift, kCtrl = kDomCtrl, kAlt = kDomAlt,
              kAltGraph = kDomAltGraph, kRepeat = kDomRepeat;

// For keys that type nothing: the character is 0 and the key's name tells what it does. The code
// is the key's place, so "Enter" may come from "NumpadEnter" too.
DomKeyEvent named(const char* key, const char* code, int modifiers = kNone) {
  return DomKeyEventOf(key, code, 0, modifiers);
}
// The character is a Unicode code point; the queue holds its code page 437 code instead, so U'ä'
// (228) is expected as 132.
DomKeyEvent typed(char32_t character, const char* code, int modifiers = kNone) {
  return DomKeyEventOf("", code, character, modifiers);
}

// Several rows differ in one input only, to show which one decides. Numpad8 gives {0, 72} when
// named ArrowUp but 56 when it types '8'. Alt with 'x' gives an Alt code, while Ctrl and Alt
// together with '@' type it. Alt with U'ф' falls back on KeyA and gives 30, as Alt+A does.
const DomCase kDomCases[] = {
    {"Letter", typed('a', "KeyA"), {97}},
    {"CapitalLetter", typed('A', "KeyA", kShift), {65}},
    {"Digit", typed('7', "Digit7"), {55}},
    {"Blank", typed(' ', "Space"), {32}},
    {"UmlautA", typed(U'ä', "Quote"), {132}},
    {"SharpS", typed(U'ß', "Minus"), {225}},
    {"CapitalUmlautU", typed(U'Ü', "BracketLeft", kShift), {154}},
    {"EuroHasNoCode", typed(U'€', "KeyE", kAltGraph), {}},
    {"AltGraphTypesItsCharacter", typed('@', "KeyQ", kAltGraph), {64}},
    {"CtrlAltIsAltGraph", typed('@', "KeyQ", kCtrl | kAlt), {64}},
    {"Enter", named("Enter", "Enter"), {13}},
    {"KeypadEnter", named("Enter", "NumpadEnter"), {13}},
    {"Escape", named("Escape", "Escape"), {27}},
    {"Backspace", named("Backspace", "Backspace"), {8}},
    {"Tab", named("Tab", "Tab"), {9}},
    {"ShiftTab", named("Tab", "Tab", kShift), {0, 15}},
    {"ArrowUp", named("ArrowUp", "ArrowUp"), {0, 72}},
    {"ArrowDown", named("ArrowDown", "ArrowDown"), {0, 80}},
    {"ArrowLeft", named("ArrowLeft", "ArrowLeft"), {0, 75}},
    {"ArrowRight", named("ArrowRight", "ArrowRight"), {0, 77}},
    {"KeypadWithoutNumLockIsNavigation", named("ArrowUp", "Numpad8"), {0, 72}},
    {"KeypadWithNumLockTypesTheDigit", typed('8', "Numpad8"), {56}},
    {"KeypadFiveWithoutNumLock", named("Clear", "Numpad5"), {}},
    {"CtrlHome", named("Home", "Home", kCtrl), {0, 119}},
    {"PageDown", named("PageDown", "PageDown"), {0, 81}},
    {"Insert", named("Insert", "Insert"), {0, 82}},
    {"Delete", named("Delete", "Delete"), {0, 83}},
    {"ShiftF5", named("F5", "F5", kShift), {0, 88}},
    {"AltF4", named("F4", "F4", kAlt), {0, 107}},
    {"F11IsNotAPcKey", named("F11", "F11"), {}},
    {"CtrlLetter", typed('c', "KeyC", kCtrl), {3}},
    {"CtrlShiftLetter", typed('C', "KeyC", kCtrl | kShift), {3}},
    {"AltLetter", typed('x', "KeyX", kAlt), {0, 45}},
    {"AltOnANonLatinLayoutUsesTheKeysPlace", typed(U'ф', "KeyA", kAlt), {0, 30}},
    {"AltDigitTypesTheDigit", typed('1', "Digit1", kAlt), {49}},
    {"CtrlPause", named("Pause", "Pause", kCtrl), {kBreak}},
    {"CtrlPauseReportedAsCancel", named("Cancel", "Pause", kCtrl), {kBreak}},
    {"CtrlPauseRepeated", named("Pause", "Pause", kCtrl | kRepeat), {}},
    {"CtrlPauseWithAltGraph", named("Pause", "Pause", kCtrl | kAlt | kAltGraph), {kBreak}},
    {"PauseAlone", named("Pause", "Pause"), {}},
    {"Modifier", named("Shift", "ShiftLeft", kShift), {}},
    {"DeadKey", named("Dead", "Equal"), {}},
};

class CanvasKeyboardTest : public ::testing::TestWithParam<DomCase> {};

TEST_P(CanvasKeyboardTest, GivesThePcKeyboardsEntries) {
  const DomCase& c = GetParam();
  KeyQueue keys;
  EXPECT_EQ(QueueDomKey(c.event, keys), !c.entries.empty());
  EXPECT_EQ(entriesOf(keys), c.entries);
}

INSTANTIATE_TEST_SUITE_P(Events, CanvasKeyboardTest, ::testing::ValuesIn(kDomCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Every key the key script names, pressed on a page: the same entries.
TEST(CanvasKeyboard, GivesWhatTheKeyScriptGivesForTheSameKey) {
  struct Same {
    std::string script;
    DomKeyEvent event;
  };
  std::vector<Same> keys = {
      {"{enter}", named("Enter", "Enter")},
      {"{esc}", named("Escape", "Escape")},
      {"{bksp}", named("Backspace", "Backspace")},
      {"{tab}", named("Tab", "Tab")},
      {"{up}", named("ArrowUp", "ArrowUp")},
      {"{down}", named("ArrowDown", "ArrowDown")},
      {"{left}", named("ArrowLeft", "ArrowLeft")},
      {"{right}", named("ArrowRight", "ArrowRight")},
      {"{home}", named("Home", "Home")},
      {"{end}", named("End", "End")},
      {"{pgup}", named("PageUp", "PageUp")},
      {"{pgdn}", named("PageDown", "PageDown")},
      {"{ins}", named("Insert", "Insert")},
      {"{del}", named("Delete", "Delete")},
      {"{ctrl-break}", named("Pause", "Pause", kCtrl)},
      {"ä", typed(U'ä', "Quote")},
  };
  // One string serves as both key name and code, since a page reports the same for both. The loop
  // counts from 1 for the script's names: n = 10 pairs "{f10}" with element 9.
  static const char* const kFunctionKeys[] = {"F1", "F2", "F3", "F4", "F5",
                                              "F6", "F7", "F8", "F9", "F10"};
  for (int n = 1; n <= 10; ++n)
    keys.push_back(
        {"{f" + std::to_string(n) + "}", named(kFunctionKeys[n - 1], kFunctionKeys[n - 1])});
  // Turns the lower-case loop letter into the capital of the code name: 'c' - 'a' is 2, which
  // gives "KeyC".
  static const std::string kCodes = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  static std::vector<std::string> codeNames;
  // Room for all the letters is made before the first c_str() is taken, because a reallocation
  // would move the strings and invalidate pointers already handed to typed().
  codeNames.reserve(26);
  for (char c = 'a'; c <= 'z'; ++c) {
    codeNames.push_back(std::string("Key") + kCodes[c - 'a']);
    keys.push_back({std::string("{alt-") + c + "}", typed(c, codeNames.back().c_str(), kAlt)});
  }
  for (const Same& same : keys) {
    KeyQueue fromScript;
    KeyScriptError error;
    // A script that does not parse ends the whole test, as there would be nothing to compare the
    // page's entries with.
    ASSERT_TRUE(ParseKeyScript(same.script, fromScript, error))
        << same.script << ": " << error.reason;
    KeyQueue fromPage;
    // The result is not looked at: a press that gives nothing leaves fromPage empty, which differs
    // from any entries the script queued.
    QueueDomKey(same.event, fromPage);
    // Goes on after a difference, so one run lists every key that differs, by its script name.
    EXPECT_EQ(entriesOf(fromPage), entriesOf(fromScript)) << same.script;
  }
}

}  // namespace
}  // namespace feldwerk
