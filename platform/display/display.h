// The display layer: where the pixels go and the keys come from.
//
// Two displays stand behind one small table of functions: the window (SDL2, window.cpp)
// and the headless one (headless.cpp). The platform settings choose one at start-up:
//
//   FELDWERK_DISPLAY   window | headless; default: window where a window system is
//                      reachable (kWindowDisplay.available()), otherwise headless
//   FELDWERK_ADAPTER   vga (default) | ega | cga | herc | none: what detection finds
//   FELDWERK_KEYS      a key script (key_script.h), typed before any real key
//   FELDWERK_SNAPSHOT  a PNG file that receives the screen at CloseGraph, when the key
//                      script runs out, or when the program is ended with a screen open
//   FELDWERK_CLOCK     virtual (headless default: waits return at once) | real (window
//                      default)
//   FELDWERK_TRACE     a file that receives one line per graphics or console call (trace.h)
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

#include "platform/display/framebuffer.h"
#include "platform/display/key_queue.h"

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
};

extern const DisplayDriver kHeadlessDisplay;
extern const DisplayDriver kWindowDisplay;

enum class AdapterSetting { Vga, Ega, Cga, Hercules, None };

struct DisplaySettings {
  const DisplayDriver* driver = &kHeadlessDisplay;
  AdapterSetting adapter = AdapterSetting::Vga;
  bool virtualClock = true;
  std::string snapshotPath;  // empty: none
  std::string tracePath;     // empty: none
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

// The screen, from InitGraph to CloseGraph.
bool open(Framebuffer& fb, std::string& why);
void close();  // writes the snapshot if asked for, silences the tone, closes the display
bool isOpen();
// Shows the screen if it changed (the display itself limits this to once per refresh).
void present();

// Keys: the queue, filled by the key script and by pump.
KeyQueue& keys();
// Called when the queue is empty: presents the screen and lets the display take in events
// until a key is queued or timeoutMs is up (timeoutMs < 0: as long as needed). Returns
// false when no key can ever come (the key script ran out on a headless display, or no
// screen is open); the caller then writes its trace line and calls exitKeysExhausted.
bool waitForKeys(int timeoutMs);
// Snapshot (if asked for and a screen is open), trace end, "feldwerk: key script
// exhausted" on standard error, exit code 3.
[[noreturn]] void exitKeysExhausted();

// Sounds a square wave of hertz (0: silence) while a screen is open; close() silences it,
// and without a screen nothing sounds.
void tone(unsigned hertz);
// A wait of the console layer: presents the screen, then waits in real time or, on the
// virtual clock, advances the clock and returns at once.
void waitMs(unsigned milliseconds);
// Milliseconds on the clock since the layer started: on the virtual clock the sum of the
// waits, on the real clock the time that has passed.
std::uint64_t clockMs();

// Ends the program: snapshot (if asked for and a screen is open), trace end, exit code.
[[noreturn]] void exitProgram(int code);

}  // namespace display

// Writes fb as an 8-bit palette PNG at its own size, every pixel in the colour the screen
// shows for it (Framebuffer::rgb); the PNG's palette holds the mode's colours (two for a
// two-colour mode). Writes through a temporary file beside path, renamed into place, so a
// failed write leaves no half file. Returns false with a reason on failure.
bool WriteSnapshotPng(const Framebuffer& fb, const std::string& path, std::string& why);

}  // namespace feldwerk
