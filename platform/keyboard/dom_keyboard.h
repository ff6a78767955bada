// The browser canvas display's keyboard: a page's key events to key queue entries.
//
// The page hands over every keydown as KeyboardEvent gives it: key (the character typed,
// or the key's name), code (the key's place on the keyboard) and the modifiers. A
// character goes in as its code page 437 code (ä 132, ß 225) and one without a code
// there is dropped; the named keys and the letter chords are the PC keyboard's
// (pc_keyboard.h). Ctrl and Alt count only alone, so AltGr (on some systems reported as
// Ctrl+Alt) types characters. The letter of Ctrl or Alt with a letter is the one the
// layout puts on the key, or, when that is no Latin letter, the one the US layout has
// there. Dead keys and input methods give no key of their own; the character they
// compose arrives with the key that completes it.
#pragma once

#include <string_view>

#include <feldwerk/key_queue.h>

namespace feldwerk {

struct DomKeyEvent {
  std::string_view key;    // KeyboardEvent.key when it names a key ("ArrowUp"); else empty
  char32_t character = 0;  // the one character of KeyboardEvent.key, 0 when it names a key
  std::string_view code;   // KeyboardEvent.code ("KeyA", "Numpad8")
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
  bool altGraph = false;  // getModifierState("AltGraph")
  bool repeat = false;
};

// The modifiers of a key event as bits, as the page hands them over (canvas_library.js).
enum DomModifier : int {
  kDomShift = 1,
  kDomCtrl = 2,
  kDomAlt = 4,
  kDomAltGraph = 8,
  kDomRepeat = 16,
};

// The event of key, code and character with the modifiers of the bits in modifiers.
DomKeyEvent DomKeyEventOf(std::string_view key, std::string_view code, char32_t character,
                          int modifiers);

// Queues what the key event gives; false when it gives nothing (a modifier, a dead key, a
// character without a code page 437 code, a key the PC keyboard has not).
bool QueueDomKey(const DomKeyEvent& event, KeyQueue& keys);

}  // namespace feldwerk
