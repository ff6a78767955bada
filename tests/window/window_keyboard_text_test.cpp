// The window's typed text (WindowKeyboard::text): the UTF-8 a window system reports
// against the key queue entries it gives. Needs no window: the text arrives as a string.
#include <gtest/gtest.h>

#include <deque>
#include <string_view>

#include <feldwerk/key_queue.h>

#include "window/window_keyboard.h"

namespace feldwerk {
namespace {

struct TextCase {
  const char* typed;
  std::deque<std::int16_t> entries;
};

TEST(WindowKeyboardText, TypesEachCharacterWithACodeAndLeavesOutTheRest) {
  const TextCase cases[] = {
      {"a", {'a'}},
      {"Jörg", {'J', 148, 'r', 'g'}},
      {"ÄÖÜß", {142, 153, 154, 225}},
      {"╬░☺⌂", {206, 176, 1, 127}},
      {"€", {}},  // no code
      {"a€b", {'a', 'b'}},
      {"\t\r\x1B\x7F", {}},      // control characters are keys, not text
      {"\xC3(ä", {'(', 132}},    // a malformed sequence skipped a byte at a time
      {"\xC0\xAFx", {'x'}},      // an overlong "/"
      {"\xED\xA0\x80y", {'y'}},  // a surrogate
      {"ü\xE2\x82", {129}},      // cut short at the end
  };
  for (const TextCase& c : cases) {
    WindowKeyboard keyboard;
    KeyQueue keys;
    keyboard.text(c.typed, keys);
    EXPECT_EQ(keys.entries(), c.entries) << c.typed;
  }
}

}  // namespace
}  // namespace feldwerk
