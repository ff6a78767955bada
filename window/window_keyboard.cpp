// The window display's keyboard: SDL key and text events to key queue entries.
//
// Characters come from the window system's text input, so the keyboard layout, dead keys
// and input methods all work: each character is delivered as its code page 437 code (ä
// 132, ß 225), and one without a code there is dropped. The keys that type no character
// are delivered from the key press with the PC keyboard's codes (pc_keyboard.h, the
// table the browser canvas shares); keypad Enter is Enter, and the keypad's keys give the
// navigation keys when they type no digit (NumLock off). Whether a keypad key typed a
// digit or stands for a navigation key is told by the text that follows its press in the
// same batch of events, not by the NumLock state SDL keeps, which can differ from the
// window system's (a lock set by a program, not by the key). Key repeat arrives as
// repeated presses and is delivered like them. Alt and Ctrl count only alone: AltGr
// (reported as Ctrl+Alt by some systems, as a mode key by others) types characters. The
// letter of Alt or Ctrl with a letter is the one the layout puts on the key; its scan code
// is that of the letter's key on the PC keyboard. Other keys are ignored.
//
// An input method's finished text arrives as text, once; what it shows while composing
// (SDL_TEXTEDITING) is not typed (the window ignores those events). Ctrl+V and
// Shift+Insert paste: the clipboard's text is typed character by character by the rules of
// typed text, into the key queue in its turn among the other keys, so it reaches a field
// through the field's own filter, as typing it would. Its line ends and tabs are control
// characters and are dropped as typed ones are: a pasted line never presses Enter and
// leaves no field. Nothing is pasted when the clipboard is empty or cannot be read.
//
// Relies on SDL2's keyboard events and clipboard, the PC keyboard's table, the UTF-8
// decoder and the code page 437 table.
#include "window/window_keyboard.h"

#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/keyboard/cp437.h"
#include "platform/keyboard/pc_keyboard.h"
#include "platform/keyboard/utf8_codec.h"

namespace feldwerk {
namespace {

struct SdlKey {
  SDL_Keycode sym;
  PcKey key;
};

constexpr SdlKey kKeys[] = {
    {SDLK_BACKSPACE, PcKey::Backspace},
    {SDLK_RETURN, PcKey::Enter},
    {SDLK_KP_ENTER, PcKey::Enter},
    {SDLK_ESCAPE, PcKey::Escape},
    {SDLK_TAB, PcKey::Tab},
    {SDLK_UP, PcKey::Up},
    {SDLK_DOWN, PcKey::Down},
    {SDLK_LEFT, PcKey::Left},
    {SDLK_RIGHT, PcKey::Right},
    {SDLK_HOME, PcKey::Home},
    {SDLK_END, PcKey::End},
    {SDLK_PAGEUP, PcKey::PageUp},
    {SDLK_PAGEDOWN, PcKey::PageDown},
    {SDLK_INSERT, PcKey::Insert},
    {SDLK_DELETE, PcKey::Delete},
    {SDLK_F1, PcKey::F1},
    {SDLK_F2, PcKey::F2},
    {SDLK_F3, PcKey::F3},
    {SDLK_F4, PcKey::F4},
    {SDLK_F5, PcKey::F5},
    {SDLK_F6, PcKey::F6},
    {SDLK_F7, PcKey::F7},
    {SDLK_F8, PcKey::F8},
    {SDLK_F9, PcKey::F9},
    {SDLK_F10, PcKey::F10},
    {SDLK_PAUSE, PcKey::Pause},
};

// The keypad's keys that stand for a navigation key when they type no digit.
constexpr SdlKey kKeypadKeys[] = {
    {SDLK_KP_8, PcKey::Up},          {SDLK_KP_2, PcKey::Down},     {SDLK_KP_4, PcKey::Left},
    {SDLK_KP_6, PcKey::Right},       {SDLK_KP_7, PcKey::Home},     {SDLK_KP_1, PcKey::End},
    {SDLK_KP_9, PcKey::PageUp},      {SDLK_KP_3, PcKey::PageDown}, {SDLK_KP_0, PcKey::Insert},
    {SDLK_KP_PERIOD, PcKey::Delete},
};

}  // namespace

void WindowKeyboard::keyDown(const SDL_KeyboardEvent& event, KeyQueue& keys) {
  endOfEvents(keys);
  swallowText_ = false;
  const SDL_Keycode sym = event.keysym.sym;
  const unsigned mod = event.keysym.mod;
  PcKeyPress press{PcKey::Letter};
  press.shift = (mod & KMOD_SHIFT) != 0;
  press.alt = (mod & KMOD_ALT) != 0 && (mod & (KMOD_CTRL | KMOD_MODE)) == 0;
  press.repeat = event.repeat != 0;

#ifdef _WIN32
  // Windows sends Ctrl-Pause as VK_CANCEL on Scroll Lock's scan code (E0 46, as the PC's
  // keyboard does), which SDL reports as Scroll Lock; Ctrl-Scroll Lock is the PC's Break.
  const bool isBreak = event.keysym.scancode == SDL_SCANCODE_SCROLLLOCK && (mod & KMOD_CTRL) != 0;
#else
  const bool isBreak = false;
#endif
  if (event.keysym.scancode == SDL_SCANCODE_PAUSE || sym == SDLK_PAUSE || isBreak) {
    // Ctrl-Break counts with AltGr held too: no character is typed with Pause.
    press.key = PcKey::Pause;
    press.ctrl = (mod & KMOD_CTRL) != 0;
    QueuePcKey(press, keys);
    return;
  }
  press.ctrl = (mod & KMOD_CTRL) != 0 && (mod & (KMOD_ALT | KMOD_MODE)) == 0;
  const bool shiftAlone = press.shift && (mod & (KMOD_CTRL | KMOD_ALT | KMOD_MODE)) == 0;
  if ((press.ctrl && sym == SDLK_v) || (shiftAlone && sym == SDLK_INSERT)) {
    pasteClipboard(keys);
    // As for Ctrl with any letter, a "v" reported as typed text is not delivered.
    swallowText_ = sym == SDLK_v;
    return;
  }
  for (const SdlKey& key : kKeys) {
    if (sym != key.sym) continue;
    press.key = key.key;
    QueuePcKey(press, keys);
    return;
  }
  for (const SdlKey& key : kKeypadKeys) {
    if (sym != key.sym) continue;
    // Delivered by endOfEvents unless the key typed a digit.
    press.key = key.key;
    pendingKeypadKey_.clear();
    QueuePcKey(press, pendingKeypadKey_);
    return;
  }
  if (sym >= SDLK_a && sym <= SDLK_z) {
    press.letter = static_cast<char>('a' + (sym - SDLK_a));
    swallowText_ = QueuePcKey(press, keys);
  }
}

void WindowKeyboard::text(const char* utf8, KeyQueue& keys) {
  pendingKeypadKey_.clear();  // the keypad key typed a character: that is the key
  if (swallowText_) {
    swallowText_ = false;
    return;
  }
  typeText(utf8, keys);
}

void WindowKeyboard::typeText(const char* utf8, KeyQueue& keys) {
  // A malformed sequence (overlong, a surrogate, beyond U+10FFFF, cut short) is skipped
  // one byte at a time.
  const std::string_view typed(utf8);
  for (std::size_t at = 0; at < typed.size();) {
    const Utf8Char c = DecodeUtf8(typed, at);
    at += c.length == 0 ? 1 : c.length;
    if (c.length == 0) continue;
    const int code = UnicodeToCp437(c.codePoint);
    // Code 0 would read as the first half of an extended key; control characters are keys
    // of keyDown, not text.
    if (code > 0 && c.codePoint >= 0x20 && c.codePoint != 0x7F) {
      keys.pushChar(static_cast<std::uint8_t>(code));
    }
  }
}

void WindowKeyboard::pasteClipboard(KeyQueue& keys) {
  char* clipboard = SDL_GetClipboardText();  // "" when empty or unreadable, never nullptr
  if (clipboard == nullptr) return;
  typeText(clipboard, keys);
  SDL_free(clipboard);
}

void WindowKeyboard::endOfEvents(KeyQueue& keys) {
  for (std::int16_t entry : pendingKeypadKey_.entries())
    keys.pushChar(static_cast<std::uint8_t>(entry));
  pendingKeypadKey_.clear();
}

}  // namespace feldwerk
