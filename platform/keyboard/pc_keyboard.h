// The PC keyboard that every display imitates: the queue entries of the keys that type no
// character, with Shift, Ctrl and Alt.
//
// A display names the key that was pressed (its own key events turned into PcKey) and
// which modifiers count; QueuePcKey does the rest, so the window, the browser canvas and
// the key script deliver the same codes for the same key:
//   Backspace 8, Enter 13, Esc 27, Tab 9, Shift-Tab extended 15
//   cursor keys, Home, End, PgUp, PgDn, Ins, Del          extended 72 80 75 77 71 79 73 81 82 83
//   Ctrl with Left Right End PgDn Home PgUp                extended 115 116 117 118 119 132
//   F1..F10                                                extended 59..68
//   Shift, Ctrl, Alt with F1..F10                          extended 84.., 94.., 104..
//   Alt with a letter                                      extended, the letter's scan code
//   Ctrl with a letter                                     1..26
//   Ctrl with Pause/Break (not repeated)                   Ctrl-Break
// Ctrl and Alt count only alone (the display decides what counts as held: AltGr types
// characters), except that Ctrl with Pause is Ctrl-Break whatever else is held.
// Characters themselves are the display's text, not keys of this table.
#pragma once

#include <cstdint>

#include <feldwerk/key_queue.h>

namespace feldwerk {

enum class PcKey : std::uint8_t {
  Backspace,
  Enter,
  Escape,
  Tab,
  Up,
  Down,
  Left,
  Right,
  Home,
  End,
  PageUp,
  PageDown,
  Insert,
  Delete,
  F1,
  F2,
  F3,
  F4,
  F5,
  F6,
  F7,
  F8,
  F9,
  F10,
  Pause,   // Pause/Break: only with Ctrl does it give anything (Ctrl-Break)
  Letter,  // a letter key with Ctrl or Alt; which one is in PcKeyPress::letter
};

struct PcKeyPress {
  PcKey key;
  char letter = 0;  // 'a'..'z' for PcKey::Letter
  bool shift = false;
  bool ctrl = false;  // Ctrl alone (without Alt); with Pause, Ctrl at all
  bool alt = false;   // Alt alone (without Ctrl)
  bool repeat = false;
};

// Queues what press gives; returns false when it gives nothing (a letter without Ctrl or
// Alt, which is text; Pause without Ctrl; a repeated Ctrl-Break).
bool QueuePcKey(const PcKeyPress& press, KeyQueue& keys);

}  // namespace feldwerk
