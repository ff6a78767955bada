// The platform settings: which display runs, what adapter detection finds, the keys typed
// before any real key, the snapshot, the clock, the trace, where data files are and the
// recording of the keys read.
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
//                      where the system would follow it (below)
//   FELDWERK_CLOCK     virtual (headless default: waits return at once) | real (window
//                      default)
//   FELDWERK_TRACE     a file that receives one line per graphics or console call
//                      (NAME ARG ... -> OUT ...)
//   FELDWERK_DATA      a folder of driver and font files, looked in after the current
//                      directory when InitGraph is given no path (graph.h)
//   FELDWERK_RECORD    a file that receives, when the program ends (on Ctrl-Break too),
//                      every key the program read as a key script: FELDWERK_KEYS with its
//                      text replays the session, also headless
//
// An empty setting counts as not set. Values are lower case; any other value ends the
// program at start-up (EndReason::BadSetting, <feldwerk/end.h>: by default a message naming
// the setting and exit code 2), as does a key script that cannot be read, or a snapshot,
// trace or recording path where no regular file can be written: one whose folder is
// missing or not writable, or that is (or links to) a device, FIFO, socket or folder
// ("FELDWERK_SNAPSHOT: cannot write \"/dev/null\": it is a character device, not a regular
// file"); one whose name or path is longer than the system takes (for the snapshot and the
// recording: also the name or path of the temporary file "<name>.<pid>.part" beside it); or
// one that is, or leads through, a symbolic link another user owns in a sticky folder that
// everyone may write to (such as /tmp), which the system too follows only when it is the
// user's own or the folder owner's. The snapshot, the trace and the recording find their
// file again when they write it and never follow a link planted there meanwhile.
//
// A write that fails later (a full disk, the file size limit, a file removed meanwhile) is
// reported once on standard error, naming the file (quoted and escaped as in the trace) and
// the reason; the program goes on and ends with its own exit code, also where SIGXFSZ is
// not ignored. A snapshot that cannot be written leaves an earlier one as it was and no
// temporary file; a trace that cannot be written on ends on its last whole line.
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
  std::string recordPath;    // empty: none; the key script of the session, at its end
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
// setting) when the snapshot, trace or recording path cannot be used (by the rules above)
// or the trace file cannot be opened.
bool configure(const DisplaySettings& settings, std::string& why);
const DisplaySettings& settings();

}  // namespace display

}  // namespace feldwerk
