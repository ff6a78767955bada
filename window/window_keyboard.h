// The window display's keyboard: turns the window's key and text events into key queue
// entries, as the PC keyboard's BIOS would deliver them.
//
// Internal to the window display (window*.cpp); the SDL event types are only declared
// here, so that including this header pulls in nothing of SDL.
#pragma once

#include <feldwerk/key_queue.h>

struct SDL_KeyboardEvent;

namespace feldwerk {

class WindowKeyboard {
 public:
  // A key pressed or repeated: the keys that type no character (Enter, the cursor keys,
  // function keys, Alt with a letter, Ctrl-Break, ...). Characters come from text(). Ctrl+V
  // and Shift+Insert paste: the clipboard's text is typed as text() types it.
  void keyDown(const SDL_KeyboardEvent& event, KeyQueue& keys);
  // The characters typed, UTF-8 (an input method's finished text included): each as its
  // code page 437 code; one without a code there is dropped, and so are control characters.
  void text(const char* utf8, KeyQueue& keys);
  // After each batch of events: delivers a keypad key that typed no character.
  void endOfEvents(KeyQueue& keys);

 private:
  // Queues the characters of utf8 by the rules of text().
  void typeText(const char* utf8, KeyQueue& keys);
  // Types the clipboard's text with typeText.
  void pasteClipboard(KeyQueue& keys);

  // Set when keyDown already delivered the key (Alt or Ctrl with a letter), so that the
  // letter a window system may still report as typed text is not delivered twice. Text
  // follows its key press, so the next key press clears it.
  bool swallowText_ = false;
  // A keypad key just pressed, as the entries of the navigation key it stands for, or
  // none. Whether it typed a digit instead shows only when its text follows.
  KeyQueue pendingKeypadKey_;
};

}  // namespace feldwerk
