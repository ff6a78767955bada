// The window display's keyboard: SDL key and text events to key queue entries.
//
// Characters come from the window system's text input, so the keyboard layout, dead keys
// and input methods all work: each character is delivered as its code page 437 code (ä
// 132, ß 225), and one without a code there is dropped. The keys that type no character
// are delivered from the key press, as the PC keyboard does:
//   Backspace 8, Enter and keypad Enter 13, Esc 27, Tab 9, Shift-Tab extended 15
//   cursor keys, Home, End, PgUp, PgDn, Ins, Del          extended 72 80 75 77 71 79 73 81 82 83
//   the keypad's keys when they type no digit (NumLock off): the same
//   Ctrl with Left Right End PgDn Home PgUp                extended 115 116 117 118 119 132
//   F1..F10                                                extended 59..68
//   Shift, Ctrl, Alt with F1..F10                          extended 84.., 94.., 104..
//   Alt with a letter                                      extended, the letter's scan code
//   Ctrl with a letter                                     1..26
//   Ctrl with Pause/Break                                  Ctrl-Break
// Whether a keypad key typed a digit or stands for a navigation key is told by the text
// that follows its press in the same batch of events, not by the NumLock state SDL keeps,
// which can differ from the window system's (a lock set by a program, not by the key).
// Key repeat arrives as repeated presses and is delivered like them. Alt and Ctrl count
// only alone: AltGr (reported as Ctrl+Alt by some systems, as a mode key by others) types
// characters. The letter of Alt or Ctrl with a letter is the one the layout puts on the
// key; its scan code is that of the letter's key on the PC keyboard. Other keys are
// ignored.
//
// Relies on SDL2's keyboard events and on UnicodeToCp437.
#include "platform/display/window_keyboard.h"

#include <SDL.h>

#include <array>
#include <cstdint>

#include "platform/display/cp437.h"

namespace feldwerk {
namespace {

// Scan codes of the letter keys a..z on the PC keyboard.
constexpr std::array<std::uint8_t, 26> kLetterScanCodes = {
    30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
    49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44,
};

struct NavigationKey {
  SDL_Keycode sym;
  SDL_Keycode keypadSym;  // the keypad key that stands for it when it types no digit
  std::uint8_t plain;     // extended scan code
  std::uint8_t withCtrl;  // with Ctrl; 0: the PC keyboard has none and gives plain
};

constexpr NavigationKey kNavigationKeys[] = {
    {SDLK_UP, SDLK_KP_8, 72, 0},       {SDLK_DOWN, SDLK_KP_2, 80, 0},
    {SDLK_LEFT, SDLK_KP_4, 75, 115},   {SDLK_RIGHT, SDLK_KP_6, 77, 116},
    {SDLK_HOME, SDLK_KP_7, 71, 119},   {SDLK_END, SDLK_KP_1, 79, 117},
    {SDLK_PAGEUP, SDLK_KP_9, 73, 132}, {SDLK_PAGEDOWN, SDLK_KP_3, 81, 118},
    {SDLK_INSERT, SDLK_KP_0, 82, 0},   {SDLK_DELETE, SDLK_KP_PERIOD, 83, 0},
};

// Decodes one UTF-8 character at text; returns its length in bytes (0 at the end). A
// malformed sequence (overlong, a surrogate, beyond U+10FFFF, cut short) is not valid and
// is skipped one byte at a time.
int decodeUtf8(const unsigned char* text, char32_t& codePoint, bool& valid) {
  unsigned char lead = text[0];
  if (lead == 0) return 0;
  valid = true;
  if (lead < 0x80) {
    codePoint = lead;
    return 1;
  }
  int length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
  if (length == 0 || lead > 0xF4) {
    valid = false;
    return 1;
  }
  char32_t value = lead & (0x7F >> length);
  for (int i = 1; i < length; ++i) {
    if ((text[i] & 0xC0) != 0x80) {
      valid = false;
      return 1;
    }
    value = (value << 6) | (text[i] & 0x3F);
  }
  constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (value < kSmallest[length] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
    valid = false;
    return 1;
  }
  codePoint = value;
  return length;
}

}  // namespace

void WindowKeyboard::keyDown(const SDL_KeyboardEvent& event, KeyQueue& keys) {
  endOfEvents(keys);
  swallowText_ = false;
  const SDL_Keycode sym = event.keysym.sym;
  const unsigned mod = event.keysym.mod;
  const bool shift = (mod & KMOD_SHIFT) != 0;
  const bool ctrl = (mod & KMOD_CTRL) != 0 && (mod & (KMOD_ALT | KMOD_MODE)) == 0;
  const bool alt = (mod & KMOD_ALT) != 0 && (mod & (KMOD_CTRL | KMOD_MODE)) == 0;

  if (event.keysym.scancode == SDL_SCANCODE_PAUSE || sym == SDLK_PAUSE) {
    // The Break key does not repeat on the PC; one press is one Ctrl-Break.
    if ((mod & KMOD_CTRL) != 0 && event.repeat == 0) keys.pushBreak();
    return;
  }
  switch (sym) {
    case SDLK_BACKSPACE:
      keys.pushChar(8);
      return;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      keys.pushChar(13);
      return;
    case SDLK_ESCAPE:
      keys.pushChar(27);
      return;
    case SDLK_TAB:
      if (shift) {
        keys.pushExtended(15);
      } else {
        keys.pushChar(9);
      }
      return;
    default:
      break;
  }

  for (const NavigationKey& key : kNavigationKeys) {
    if (sym != key.sym && sym != key.keypadSym) continue;
    const std::uint8_t scan = ctrl && key.withCtrl != 0 ? key.withCtrl : key.plain;
    if (sym == key.keypadSym) {
      pendingKeypadKey_ = scan;  // delivered by endOfEvents unless the key typed a digit
    } else {
      keys.pushExtended(scan);
    }
    return;
  }

  if (sym >= SDLK_F1 && sym <= SDLK_F10) {
    const auto index = static_cast<std::uint8_t>(sym - SDLK_F1);
    const std::uint8_t base = alt ? 104 : ctrl ? 94 : shift ? 84 : 59;
    keys.pushExtended(static_cast<std::uint8_t>(base + index));
    return;
  }

  if (sym >= SDLK_a && sym <= SDLK_z && (alt || ctrl)) {
    const int letter = sym - SDLK_a;
    if (alt) {
      keys.pushExtended(kLetterScanCodes[letter]);
    } else {
      keys.pushChar(static_cast<std::uint8_t>(letter + 1));
    }
    swallowText_ = true;
  }
}

void WindowKeyboard::text(const char* utf8, KeyQueue& keys) {
  pendingKeypadKey_ = -1;  // the keypad key typed a character: that is the key
  if (swallowText_) {
    swallowText_ = false;
    return;
  }
  const auto* at = reinterpret_cast<const unsigned char*>(utf8);
  char32_t codePoint = 0;
  bool valid = false;
  while (int length = decodeUtf8(at, codePoint, valid)) {
    at += length;
    if (!valid) continue;
    const int code = UnicodeToCp437(codePoint);
    // Code 0 would read as the first half of an extended key; control characters are keys
    // of keyDown, not text.
    if (code > 0 && codePoint >= 0x20 && codePoint != 0x7F) {
      keys.pushChar(static_cast<std::uint8_t>(code));
    }
  }
}

void WindowKeyboard::endOfEvents(KeyQueue& keys) {
  if (pendingKeypadKey_ < 0) return;
  keys.pushExtended(static_cast<std::uint8_t>(pendingKeypadKey_));
  pendingKeypadKey_ = -1;
}

}  // namespace feldwerk
