// The key script writer against the reader: every key the queue can hold is written as a
// text that reads back as the same key, every key a display delivers has a name, and the
// text holds no control character.
#include "platform/keyboard/key_script_text.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include <feldwerk/keys.h>

#include "platform/keyboard/key_script.h"
#include "platform/keyboard/pc_keyboard.h"

namespace feldwerk {
namespace {

using Entries = std::deque<std::int16_t>;

Entries readBack(const std::string& script) {
  KeyQueue keys;
  KeyScriptError error;
  EXPECT_TRUE(ParseKeyScript(script, keys, error))
      << script << ": position " << error.position << ": " << error.reason;
  return keys.entries();
}

bool hasControlCharacter(const std::string& text) {
  for (unsigned char c : text)
    if (c < 32 || c == 127) return true;
  return false;
}

TEST(KeyScriptText, EveryKeyReadsBackAsItself) {
  std::vector<Entries> keys = {{kKeyBreak}};
  for (int c = 1; c <= 255; ++c) keys.push_back({static_cast<std::int16_t>(c)});
  for (int scan = 0; scan <= 255; ++scan) keys.push_back({0, static_cast<std::int16_t>(scan)});
  Entries all;
  for (const Entries& key : keys) {
    const std::string text = KeyScriptText(key);
    EXPECT_EQ(readBack(text), key) << text;
    EXPECT_FALSE(hasControlCharacter(text)) << text;
    all.insert(all.end(), key.begin(), key.end());
  }
  // All of them in one script: no key's text runs into the next one's.
  EXPECT_EQ(readBack(KeyScriptText(all)), all);
}

TEST(KeyScriptText, WritesCharactersAsThemselvesAndOtherKeysByName) {
  const struct {
    Entries entries;
    const char* text;
  } cases[] = {
      {{'1', '2', '.', '5', 'E'}, "12.5E"},
      {{'{', '}', ' '}, "{{} "},
      {{132, 225, 129}, "äßü"},
      {{13, 27, 8, 9}, "{enter}{esc}{bksp}{tab}"},
      {{1, 26}, "{ctrl-a}{ctrl-z}"},
      {{0, 72, 0, 80, 0, 75, 0, 77}, "{up}{down}{left}{right}"},
      {{0, 59, 0, 68, 0, 84, 0, 94, 0, 113}, "{f1}{f10}{shift-f1}{ctrl-f1}{alt-f10}"},
      {{0, 15, 0, 115, 0, 132}, "{shift-tab}{ctrl-left}{ctrl-pgup}"},
      {{0, 45}, "{alt-x}"},
      {{kKeyBreak}, "{ctrl-break}"},
      // Keys no display delivers, by number: 255 is an invisible no-break space.
      {{0, 133, 28, 127, 255}, "{ext:133}{chr:28}{chr:127}{chr:255}"},
      // A 0 whose scan code never came, and what no queue holds, give nothing.
      {{'a', 0}, "a"},
      {{'a', 300, -7, 'b'}, "ab"},
  };
  for (const auto& c : cases) EXPECT_EQ(KeyScriptText(c.entries), c.text) << c.text;
}

// Whatever a display's keyboard gives for a key that types no character, the recording
// names it: {ext:N} and {chr:N} are left for keys a host's own display makes up.
TEST(KeyScriptText, NamesEveryKeyOfThePcKeyboard) {
  for (int k = 0; k <= static_cast<int>(PcKey::Letter); ++k) {
    for (int modifiers = 0; modifiers < 8; ++modifiers) {
      for (char letter = 'a'; letter <= 'z'; ++letter) {
        PcKeyPress press{static_cast<PcKey>(k), letter, (modifiers & 1) != 0, (modifiers & 2) != 0,
                         (modifiers & 4) != 0,  false};
        KeyQueue keys;
        if (!QueuePcKey(press, keys)) continue;
        const std::string text = KeyScriptText(keys.entries());
        EXPECT_EQ(text.find("{ext:"), std::string::npos) << text;
        EXPECT_EQ(text.find("{chr:"), std::string::npos) << text;
        if (press.key != PcKey::Letter) break;  // the letter counts for Letter only
      }
    }
  }
}

}  // namespace
}  // namespace feldwerk
