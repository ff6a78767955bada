// The platform settings: which display runs, what adapter detection finds, the keys typed
// before any real key, the snapshot, the clock, the trace and where data files are.
//
// A program reads them from the environment (display::init, which InitConsole calls):
//
//   FELDWERK_DISPLAY   the name of a registered display (headless, window, canvas, ...); default:
//                      the first registered display that is available here, otherwise
//                      headless
//   FELDWERK_ADAPTER   vga (default) | ega | cga | herc | none: what detection finds
//   FELDWERK_KEYS      a key script, typed before any real key: every character types
//                      itself (UTF-8), braces name the other keys ({enter} {esc} {left}
//                      {f1} {alt-x} {chr:N} {ctrl-break} ...; {{ for a brace)
//   FELDWERK_SNAPSHOT  a PNG file that receives the screen at CloseGraph, when the key
//                      script runs out, or when the program is ended with a screen open;
//                      a symbolic link is followed (its file replaced, the link kept)
//   FELDWERK_CLOCK     virtual (headless default: waits return at once) | real (window
//                      default)
//   FELDWERK_TRACE     a file that receives one line per graphics or console call
//                      (NAME ARG ... -> OUT ...)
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
// A program that chooses its own settings passes them to display::configure before
// InitConsole; InitConsole then keeps them and reads no environment.
//
// One thread calls everything.
#pragma once

#include <functional>
#include <string>

#include <feldwerk/display.h>
#include <feldwerk/key_queue.h>

namespace feldwerk {

enum class AdapterSetting { Vga, Ega, Cga, Hercules, None };

struct DisplaySettings {
  const DisplayDriver* display = &kHeadlessDisplay;  // the display that runs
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
