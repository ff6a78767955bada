// The display layer: where the pixels go and the keys come from; what a display's writer
// needs.
//
// Every display stands behind one small table of functions (DisplayDriver): the headless
// one, built in; the window (SDL2, <feldwerk/window.h>, library feldwerk::window); in the
// web build the browser canvas (<feldwerk/canvas.h>, library feldwerk::canvas); and any a
// program registers. The platform settings (<feldwerk/settings.h>) choose one at start-up:
// FELDWERK_DISPLAY names it, or the first registered display that is available here is
// taken, and otherwise the headless one.
//
// The graphics library and the console layer call the display; the rest of the system
// never sees which display runs. One thread calls everything.
//
// A program's own display
// -----------------------
// A host that owns its window and its loop (a game, a kiosk, a tool with its own SDL or
// framebuffer loop) gives feldwerk a DisplayDriver of its own: open receives the
// framebuffer (the screen's pixels as colour indexes, and the palette, framebuffer.h) that
// the host shows wherever and however large it likes; pump and sleepMs are where the
// host's loop turns while a field waits for a key or a program waits out a WaitMs, so the
// host handles its own events there, draws its own frame, and queues the keys meant for
// the fields (KeyQueue::pushChar, pushExtended, pushBreak). The host then either
// registers the table (RegisterDisplay, before InitConsole) and chooses it with
// FELDWERK_DISPLAY=<name> (or by being the first available), or passes it in its own
// settings (DisplaySettings::display, display::configure, <feldwerk/settings.h>).
// Everything else runs unchanged. The window display (feldwerk::window) takes nothing of
// the display layer but what this header and key_queue.h offer (its keyboard shares the
// platform's tables of PC keys and of code page 437).
//
// The smallest display that shows the screen in a host's window:
//
//   DisplayStatus pump(KeyQueue& keys, int timeoutMs) {
//     // wait up to timeoutMs for an event (timeoutMs < 0: until a key is queued),
//     // queue its keys, draw the host's frame around the last framebuffer shown
//     return windowClosed ? DisplayStatus::Closed : DisplayStatus::Running;
//   }
//   const DisplayDriver kHostDisplay = {"host", available, open, close, present,
//                                       pump,   tone,      sleepMs, /*realClock=*/true};
//
// examples/own-display/ is a whole program.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <feldwerk/end.h>
#include <feldwerk/framebuffer.h>
#include <feldwerk/key_queue.h>

namespace feldwerk {

// What a display's pump or sleepMs saw, besides the keys it queued.
enum class DisplayStatus {
  Running,     // keys may come
  NoMoreKeys,  // no key can ever come (the headless display); waiting for one ends the
               // program (EndReason::KeysExhausted)
  Closed,      // the window was closed: the program ends (EndReason::WindowClosed)
  Lost,        // the window system is gone: the program ends (EndReason::WindowSystemLost)
};

// One display: a table of functions, as small as the graphics library and the console
// need. A host's own display is such a table (see "A program's own display" above).
// Apart from available and open, the display layer calls them only while the display is
// open (between a successful open and close). None of them may throw; a display reports
// the end of its window through DisplayStatus and the layer ends the program
// (<feldwerk/end.h>) once the call has returned.
struct DisplayDriver {
  const char* name;
  // Whether this display can run here (the window: a real video driver is reachable).
  bool (*available)();
  // Starts showing fb (which lives until close). On failure says why and returns false.
  bool (*open)(Framebuffer& fb, std::string& why);
  void (*close)();
  // Shows fb if it changed since it was last shown (fb.dirty; the display clears it), at
  // most once per display refresh.
  void (*present)(Framebuffer& fb);
  // Takes in pending events, putting keys into keys; waits up to timeoutMs for one
  // (timeoutMs < 0: until a key is queued or the display ends). KeyWaiting calls it with
  // a timeout of 1 ms in a loop while a field waits, ReadKeyChar with -1.
  DisplayStatus (*pump)(KeyQueue& keys, int timeoutMs);
  // Square wave of hertz; 0 silences it.
  void (*tone)(unsigned hertz);
  // Waits milliseconds in real time (WaitMs on the real clock), keeping the display
  // responsive: keys that arrive meanwhile go into keys. Returns early only when the
  // display ends (Closed, Lost).
  DisplayStatus (*sleepMs)(KeyQueue& keys, unsigned milliseconds);
  // The clock a program gets on this display unless FELDWERK_CLOCK says otherwise: real for a
  // display a person watches, virtual (waits return at once) for the headless one.
  bool realClock;
};

// Shows nothing, sounds nothing, has no keys but the key script's; always available.
extern const DisplayDriver kHeadlessDisplay;

// Offers display to FELDWERK_DISPLAY under its name (a display of the same name is
// replaced, keeping its place). Call before InitConsole. Displays are tried for the default
// in the order registered; the headless display is always there and comes last. At most 8
// displays; false when the list is full or the name is empty or "headless".
bool RegisterDisplay(const DisplayDriver& display);
// The registered display of that name ("headless" included), or nullptr.
const DisplayDriver* FindDisplay(std::string_view name);
// The displays registered, in order, and then the headless one.
std::vector<const DisplayDriver*> RegisteredDisplays();
// The first registered display that is available here, otherwise the headless one.
const DisplayDriver& DefaultDisplay();

}  // namespace feldwerk
