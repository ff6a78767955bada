// The display layer: where the pixels go and the keys come from.
//
// Every display stands behind one small table of functions (DisplayDriver): the headless
// one, built in; the window (SDL2, <feldwerk/window.h>, library feldwerk::window); in the
// web build the browser canvas (<feldwerk/canvas.h>, library feldwerk::canvas); and any a
// program registers. The platform settings choose one at start-up:
//
//   FELDWERK_DISPLAY   the name of a registered display (headless, window, canvas, ...); default:
//                      the first registered display that is available here, otherwise
//                      headless
//   FELDWERK_ADAPTER   vga (default) | ega | cga | herc | none: what detection finds
//   FELDWERK_KEYS      a key script (key_script.h), typed before any real key
//   FELDWERK_SNAPSHOT  a PNG file that receives the screen at CloseGraph, when the key
//                      script runs out, or when the program is ended with a screen open;
//                      a symbolic link is followed (its file replaced, the link kept)
//   FELDWERK_CLOCK     virtual (headless default: waits return at once) | real (window
//                      default)
//   FELDWERK_TRACE     a file that receives one line per graphics or console call (trace.h)
//   FELDWERK_DATA      a folder of driver and font files, looked in after the current
//                      directory when InitGraph is given no path (graph.h)
//
// An empty setting counts as not set. Values are lower case; any other value ends the
// program at start-up (EndReason::BadSetting, <feldwerk/end.h>: by default a message naming
// the setting and exit code 2), as does a key script that cannot be read, or a snapshot or
// trace path where no regular file can be written: one whose folder is missing or not
// writable, or that is (or links to) a device, FIFO, socket or folder ("FELDWERK_SNAPSHOT:
// cannot write \"/dev/null\": it is a character device, not a regular file").
//
// A write that fails later (a full disk, a file removed meanwhile) is reported once on
// standard error, naming the file and the reason; the program goes on and ends with its
// own exit code. A snapshot that cannot be written leaves an earlier one as it was.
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
// settings (display::configure). Everything else runs unchanged. The window display
// (window.cpp) is built from nothing but what this header and key_queue.h offer.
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

#include <cstdint>
#include <functional>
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
// need. A host's own display is such a table (see "A program's own display" below).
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

// Offers driver to FELDWERK_DISPLAY under its name (a display of the same name is replaced).
// Call before InitConsole. Displays are tried for the default in the order registered;
// the headless display is always there and comes last. At most 8 displays; false when the
// list is full or the name is empty or "headless".
bool RegisterDisplay(const DisplayDriver& driver);
// The registered display of that name ("headless" included), or nullptr.
const DisplayDriver* FindDisplay(std::string_view name);
// The displays registered, in order, and then the headless one.
std::vector<const DisplayDriver*> RegisteredDisplays();
// The first registered display that is available here, otherwise the headless one.
const DisplayDriver& DefaultDisplay();

enum class AdapterSetting { Vga, Ega, Cga, Hercules, None };

struct DisplaySettings {
  const DisplayDriver* driver = &kHeadlessDisplay;
  AdapterSetting adapter = AdapterSetting::Vga;
  bool virtualClock = true;
  std::string snapshotPath;  // empty: none
  std::string tracePath;     // empty: none
  std::string dataPath;      // empty: none; a folder of driver and font files (graph.h)
  KeyQueue scriptKeys;       // the keys of the key script, queued before any real key
};

// Reads the settings through lookup (std::getenv in a program; it returns nullptr for a
// setting that is not set). On a value that cannot be used returns false and puts into why
// a sentence that names the setting, the value and what would be accepted (for a key
// script: the position and the reason).
bool ReadDisplaySettings(const std::function<const char*(const char*)>& lookup,
                         DisplaySettings& settings, std::string& why);

namespace display {

// Reads the settings from the environment and starts the layer with them (configure).
// Idempotent. A setting that cannot be used ends the program (EndReason::BadSetting, with
// why as the message; by default "feldwerk: <why>" on standard error and exit code 2).
void init();
// Starts the layer with settings instead of the environment's: opens the trace and puts
// the script's keys into an emptied queue. For programs and tests that choose their own
// settings; may be called again while no screen is open. False (with why, naming the
// setting) when the snapshot or trace path cannot be used (CheckOutputPath's rules above)
// or the trace file cannot be opened.
bool configure(const DisplaySettings& settings, std::string& why);
const DisplaySettings& settings();

}  // namespace display

}  // namespace feldwerk
