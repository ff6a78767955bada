// The display layer: where the pixels go and the keys come from.
//
// Two displays stand behind one small table of functions: the window (SDL2, window.cpp)
// and the headless one (headless.cpp). The platform settings choose one at start-up:
//
//   FELDWERK_DISPLAY   window | headless; default: window where a window system is
//                      reachable, otherwise headless
//   FELDWERK_ADAPTER   vga (default) | ega | cga | herc | none: what detection finds
//   FELDWERK_KEYS      a key script (key_script.h), typed before any real key
//   FELDWERK_SNAPSHOT  a PNG file that receives the screen at CloseGraph, when the key
//                      script runs out, or when the program is ended
//   FELDWERK_CLOCK     virtual (headless default: waits return at once) | real
//   FELDWERK_TRACE     a file that receives one line per graphics or console call
//
// The graphics library and the console layer call the functions below; the rest of the
// system never sees which display runs.
#pragma once

#include <string>
#include <string_view>

#include "platform/display/framebuffer.h"
#include "platform/display/key_queue.h"

namespace feldwerk {

// One display: a table of functions, as small as the graphics library and console need.
struct DisplayDriver {
  const char* name;
  // Whether this display can run here (the window: a real video driver is reachable).
  bool (*available)();
  // Starts showing fb (which lives until close). On failure says why and returns false.
  bool (*open)(Framebuffer& fb, std::string& why);
  void (*close)();
  // Shows fb if it changed since it was last shown (at most once per display refresh).
  void (*present)(Framebuffer& fb);
  // Takes in pending events, putting keys into keys; waits up to timeoutMs for one.
  // Returns false when the display can deliver no more keys ever (a headless display).
  bool (*pump)(KeyQueue& keys, int timeoutMs);
  // Square wave of hertz; 0 silences it.
  void (*tone)(unsigned hertz);
  // Waits in real time, keeping the display responsive.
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
};

namespace display {

// Reads the settings, chooses the display, opens the trace and queues the key script.
// Idempotent. A setting or key script that cannot be read ends the program with a message
// on standard error and exit code 2.
void init();
const DisplaySettings& settings();

// The screen, from InitGraph to CloseGraph.
bool open(Framebuffer& fb, std::string& why);
void close();  // writes the snapshot if asked for, then closes the display
bool isOpen();

// Keys: the queue, filled by pump. KeyWaiting and ReadKeyChar call waitForKeys when the
// queue is empty; it returns when a key is queued (timeoutMs < 0: wait as long as needed)
// or the time is up. When the display can deliver no more keys (a headless key script that
// ran out) it ends the program: snapshot, trace end, "key script exhausted", exit code 3.
KeyQueue& keys();
void waitForKeys(int timeoutMs);

void tone(unsigned hertz);
// A wait of the console layer: on the virtual clock it returns at once.
void waitMs(unsigned milliseconds);

// Ends the program: snapshot (if asked for and a screen is open), trace end, exit code.
[[noreturn]] void exitProgram(int code);

}  // namespace display

// Writes fb as a PNG; returns false with a reason on failure.
bool WriteSnapshotPng(const Framebuffer& fb, const std::string& path, std::string& why);

}  // namespace feldwerk
