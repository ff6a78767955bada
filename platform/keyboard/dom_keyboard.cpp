// The browser canvas display's keyboard (dom_keyboard.h).
//
// Relies on the PC keyboard's table (pc_keyboard.h) and on UnicodeToCp437; pure code, so
// it is built and tested on every platform, not only in the browser.
#include "platform/keyboard/dom_keyboard.h"

#include <cstdint>

#include "platform/keyboard/cp437.h"
#include "platform/keyboard/pc_keyboard.h"

namespace feldwerk {
namespace {

struct NamedKey {
  std::string_view name;
  PcKey key;
};

// KeyboardEvent.key names. Ctrl with Pause is reported as "Cancel" by some systems. The
// keypad's keys give these names when they type no digit (NumLock off).
constexpr NamedKey kNamedKeys[] = {
    {"Backspace", PcKey::Backspace},
    {"Enter", PcKey::Enter},
    {"Escape", PcKey::Escape},
    {"Tab", PcKey::Tab},
    {"ArrowUp", PcKey::Up},
    {"ArrowDown", PcKey::Down},
    {"ArrowLeft", PcKey::Left},
    {"ArrowRight", PcKey::Right},
    {"Home", PcKey::Home},
    {"End", PcKey::End},
    {"PageUp", PcKey::PageUp},
    {"PageDown", PcKey::PageDown},
    {"Insert", PcKey::Insert},
    {"Delete", PcKey::Delete},
    {"F1", PcKey::F1},
    {"F2", PcKey::F2},
    {"F3", PcKey::F3},
    {"F4", PcKey::F4},
    {"F5", PcKey::F5},
    {"F6", PcKey::F6},
    {"F7", PcKey::F7},
    {"F8", PcKey::F8},
    {"F9", PcKey::F9},
    {"F10", PcKey::F10},
    {"Pause", PcKey::Pause},
    {"Cancel", PcKey::Pause},
};

// The lower-case letter a..z of a Latin letter character, 0 for any other.
char latinLetter(char32_t c) {
  if (c >= 'a' && c <= 'z') return static_cast<char>(c);
  if (c >= 'A' && c <= 'Z') return static_cast<char>(c - 'A' + 'a');
  return 0;
}

// The letter of a "KeyA".."KeyZ" code, 0 for any other code.
char letterOfCode(std::string_view code) {
  if (code.size() != 4 || !code.starts_with("Key")) return 0;
  return latinLetter(static_cast<unsigned char>(code[3]));
}

}  // namespace

DomKeyEvent DomKeyEventOf(std::string_view key, std::string_view code, char32_t character,
                          int modifiers) {
  DomKeyEvent e;
  e.key = key;
  e.code = code;
  e.character = character;
  e.shift = (modifiers & kDomShift) != 0;
  e.ctrl = (modifiers & kDomCtrl) != 0;
  e.alt = (modifiers & kDomAlt) != 0;
  e.altGraph = (modifiers & kDomAltGraph) != 0;
  e.repeat = (modifiers & kDomRepeat) != 0;
  return e;
}

bool QueueDomKey(const DomKeyEvent& event, KeyQueue& keys) {
  PcKeyPress press{PcKey::Letter};
  press.shift = event.shift;
  press.ctrl = event.ctrl && !event.alt && !event.altGraph;
  press.alt = event.alt && !event.ctrl && !event.altGraph;
  press.repeat = event.repeat;

  if (event.character == 0) {
    for (const NamedKey& named : kNamedKeys) {
      if (event.key != named.name) continue;
      press.key = named.key;
      // Ctrl-Break counts with AltGr held too: no character is typed with Pause.
      if (press.key == PcKey::Pause) press.ctrl = event.ctrl;
      return QueuePcKey(press, keys);
    }
    return false;
  }
  if (press.ctrl || press.alt) {
    press.letter = latinLetter(event.character);
    if (press.letter == 0) press.letter = letterOfCode(event.code);
    if (press.letter != 0) return QueuePcKey(press, keys);
  }
  // Code 0 would read as the first half of an extended key; control characters are named
  // keys, not text.
  const int code = UnicodeToCp437(event.character);
  if (code <= 0 || event.character < 0x20 || event.character == 0x7F) return false;
  keys.pushChar(static_cast<std::uint8_t>(code));
  return true;
}

}  // namespace feldwerk
