// The key name table (key_names.h), built once on first use from the scan codes of the
// public key header, in the order of preference for keys that have two names.
#include "platform/keyboard/key_names.h"

#include <vector>

#include <feldwerk/keys.h>

namespace feldwerk {
namespace {

std::vector<KeyName> makeNames() {
  std::vector<KeyName> names = {
      {"enter", false, kCharEnter},
      {"esc", false, kCharEscape},
      {"bksp", false, kCharBackspace},
      {"tab", false, kCharTab},
      {"shift-tab", true, kScanShiftTab},
      {"up", true, kScanUp},
      {"down", true, kScanDown},
      {"left", true, kScanLeft},
      {"right", true, kScanRight},
      {"home", true, kScanHome},
      {"end", true, kScanEnd},
      {"pgup", true, kScanPageUp},
      {"pgdn", true, kScanPageDown},
      {"ins", true, kScanInsert},
      {"del", true, kScanDelete},
      {"ctrl-left", true, kScanCtrlLeft},
      {"ctrl-right", true, kScanCtrlRight},
      {"ctrl-home", true, kScanCtrlHome},
      {"ctrl-end", true, kScanCtrlEnd},
      {"ctrl-pgup", true, kScanCtrlPageUp},
      {"ctrl-pgdn", true, kScanCtrlPageDown},
  };
  // F1..F10 alone and with Shift, Ctrl and Alt.
  const struct {
    const char* prefix;
    std::uint8_t first;
  } functionKeys[] = {
      {"", kScanF1}, {"shift-", kScanShiftF1}, {"ctrl-", kScanCtrlF1}, {"alt-", kScanAltF1}};
  for (const auto& [prefix, first] : functionKeys) {
    for (int n = 1; n <= 10; ++n) {
      std::string name = prefix;
      name.append("f").append(std::to_string(n));
      names.push_back({name, true, static_cast<std::uint8_t>(first + n - 1)});
    }
  }
  // Alt with a letter (extended, the letter's scan code) and Ctrl with a letter (1..26,
  // after the names above, so that 8, 9 and 13 keep theirs).
  for (char letter = 'a'; letter <= 'z'; ++letter)
    names.push_back({std::string("alt-") + letter, true, kLetterScanCodes[letter - 'a']});
  for (char letter = 'a'; letter <= 'z'; ++letter)
    names.push_back(
        {std::string("ctrl-") + letter, false, static_cast<std::uint8_t>(letter - 'a' + 1)});
  return names;
}

const std::vector<KeyName>& names() {
  static const std::vector<KeyName> table = makeNames();
  return table;
}

}  // namespace

const KeyName* FindKeyName(std::string_view name) {
  for (const KeyName& key : names()) {
    if (key.name == name) return &key;
  }
  return nullptr;
}

const KeyName* NameOfKey(bool extended, std::uint8_t code) {
  for (const KeyName& key : names()) {
    if (key.extended == extended && key.code == code) return &key;
  }
  return nullptr;
}

}  // namespace feldwerk
