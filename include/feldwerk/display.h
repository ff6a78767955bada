// The display layer: where the pixels go and the keys come from.
//
// Every display stands behind one small table of functions (DisplayDriver): the headless
// one, built in; the window (SDL2, <feldwerk/window.h>, library feldwerk::window); and any a
// program registers. The platform settings choose one at start-up:
//
//   FELDWERK_DISPLAY   the name of a registered display (headless, window, ...); default:
//                      the first registered display that is available here, otherwise
//                      headless
//   FELDWERK_ADAPTER   vga (default) | ega | cga | herc | none: what detection finds
//   FELDWERK_KEYS      a key script (key_script.h), typed before any real key
//   FELDWERK_SNAPSHOT  a PNG file that receives the screen at CloseGraph, when the key
//                      script runs out, or when the program is ended with a screen open
//   FELDWERK_CLOCK     virtual (headless default: waits return at once) | real (window
//                      default)
//   FELDWERK_TRACE     a file that receives one line per graphics or console call (trace.h)
//   FELDWERK_DATA      a folder of driver and font files, looked in after the current
//                      directory when InitGraph is given no path (graph.h)
//
// An empty setting counts as not set. Values are lower case; any other value ends the
// program at start-up with a message naming the setting and exit code 2, as does a key
// script that cannot be read or a trace file that cannot be opened.
//
// The graphics library and the console layer call the functions below; the rest of the
// system never sees which display runs. One thread calls everything.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <feldwerk/framebuffer.h>
#include <feldwerk/key_queue.h>

namespace feldwerk {

// One display: a table of functions, as small as the graphics library and console need.
// Apart from available and open, the display layer calls them only while the display is
// open (between a successful open and close).
struct DisplayDriver {
  const char* name;
  // Whether this display can run here (the window: a real video driver is reachable).
  bool (*available)();
  // Starts showing fb (which lives until close). On failure says why and returns false.
  bool (*open)(Framebuffer& fb, std::string& why);
  void (*close)();
  // Shows fb if it changed since it was last shown (at most once per display refresh).
  void (*present)(Framebuffer& fb);
  // Takes in pending events, putting keys into keys; waits up to timeoutMs for one
  // (timeoutMs < 0: as long as needed). Returns false when the display can deliver no more
  // keys ever (the headless display).
  bool (*pump)(KeyQueue& keys, int timeoutMs);
  // Square wave of hertz; 0 silences it.
  void (*tone)(unsigned hertz);
  // Waits in real time, keeping the display responsive: keys that arrive meanwhile go to
  // display::keys().
  void (*sleepMs)(unsigned milliseconds);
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
// Idempotent. A setting that cannot be used ends the program with "feldwerk: <why>" on
// standard error and exit code 2.
void init();
// Starts the layer with settings instead of the environment's: opens the trace and puts
// the script's keys into an emptied queue. For programs and tests that choose their own
// settings; may be called again while no screen is open. False (with why) when the trace
// file cannot be opened.
bool configure(const DisplaySettings& settings, std::string& why);
const DisplaySettings& settings();

}  // namespace display

}  // namespace feldwerk
