// The display layer's shared core: the chosen display, the open screen, the key queue and
// the clock. A display that reports its window closed or lost, and a setting that cannot
// be used, end the program through the end handler (end.cpp) once the display's call has
// returned, so an exception of a host's handler leaves every state here whole.
//
// Relies on the DisplayDriver table of the chosen display, the trace writer and the
// snapshot writer. State lives here and nowhere else; one thread uses it.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <thread>

#include "platform/display/display_layer.h"
#include "platform/output/recording.h"
#include "platform/output/snapshot.h"
#include "platform/output/trace.h"
#include "platform/system/atomic_write.h"
#include "platform/system/environment.h"
#include "platform/system/output_path.h"
#include "platform/system/quoted.h"

namespace feldwerk {
namespace {

using SteadyClock = std::chrono::steady_clock;

struct DisplayState {
  bool configured = false;
  DisplaySettings settings;
  KeyQueue keys;
  Framebuffer* screen = nullptr;  // the open screen, owned by the graphics library
  std::uint64_t virtualMs = 0;
  SteadyClock::time_point started = SteadyClock::now();
};

DisplayState& state() {
  static DisplayState s;
  return s;
}

// The displays a program offers, in the order registered; the headless one is not listed.
struct DisplayList {
  static constexpr int kCapacity = 8;
  const DisplayDriver* drivers[kCapacity] = {};
  int count = 0;
};

DisplayList& displays() {
  static DisplayList list;
  return list;
}

// Ends the program when the display reported its end; otherwise whether keys may come.
bool keysMayCome(DisplayStatus status) {
  if (status == DisplayStatus::Closed) EndProgram(EndReason::WindowClosed);
  if (status == DisplayStatus::Lost)
    EndProgram(EndReason::WindowSystemLost, "the connection to the window system was lost");
  return status == DisplayStatus::Running;
}

// The snapshot, the trace and the recording may be written only where a regular file is or
// may be created (and, for the files written as a whole, their temporary file beside it);
// all are checked at the start, so that a path that cannot be used is told before a
// session is spent on it.
bool checkOutputPaths(const DisplaySettings& settings, std::string& why) {
  std::string reason;
  if (!settings.snapshotPath.empty() && !CheckAtomicWritePath(settings.snapshotPath, reason)) {
    why = "FELDWERK_SNAPSHOT: cannot write " +
          QuotedExcerpt(settings.snapshotPath, PathBackslash()) + ": " + reason;
    return false;
  }
  if (!settings.tracePath.empty() && !CheckOutputPath(settings.tracePath, reason)) {
    why = "FELDWERK_TRACE: cannot open " + QuotedExcerpt(settings.tracePath, PathBackslash()) +
          ": " + reason;
    return false;
  }
  if (!settings.recordPath.empty() && !CheckAtomicWritePath(settings.recordPath, reason)) {
    why = "FELDWERK_RECORD: cannot write " + QuotedPath(settings.recordPath) + ": " + reason;
    return false;
  }
  return true;
}

}  // namespace

bool RegisterDisplay(const DisplayDriver& display) {
  std::string_view name = display.name == nullptr ? "" : display.name;
  if (name.empty() || name == kHeadlessDisplay.name) return false;
  DisplayList& list = displays();
  for (int i = 0; i < list.count; ++i) {
    if (name == list.drivers[i]->name) {
      list.drivers[i] = &display;
      return true;
    }
  }
  if (list.count == DisplayList::kCapacity) return false;
  list.drivers[list.count++] = &display;
  return true;
}

const DisplayDriver* FindDisplay(std::string_view name) {
  if (name == kHeadlessDisplay.name) return &kHeadlessDisplay;
  const DisplayList& list = displays();
  for (int i = 0; i < list.count; ++i) {
    if (name == list.drivers[i]->name) return list.drivers[i];
  }
  return nullptr;
}

std::vector<const DisplayDriver*> RegisteredDisplays() {
  const DisplayList& list = displays();
  std::vector<const DisplayDriver*> all(list.drivers, list.drivers + list.count);
  all.push_back(&kHeadlessDisplay);
  return all;
}

const DisplayDriver& DefaultDisplay() {
  const DisplayList& list = displays();
  for (int i = 0; i < list.count; ++i) {
    if (list.drivers[i]->available()) return *list.drivers[i];
  }
  return kHeadlessDisplay;
}

namespace display {

void init() {
  if (state().configured) return;
  std::string why;
  DisplaySettings settings;
  if (!ReadDisplaySettings(EnvironmentValue, settings, why) || !configure(settings, why))
    EndProgram(EndReason::BadSetting, why);
}

bool configure(const DisplaySettings& settings, std::string& why) {
  DisplayState& s = state();
  if (!checkOutputPaths(settings, why)) return false;
  trace::close();
  if (!settings.tracePath.empty() && !trace::openFile(settings.tracePath, why)) {
    why = "FELDWERK_TRACE: cannot open " + QuotedExcerpt(settings.tracePath, PathBackslash()) +
          ": " + why;
    return false;
  }
  recording::finish();
  if (!settings.recordPath.empty()) recording::start(settings.recordPath);
  s.settings = settings;
  s.keys = settings.scriptKeys;
  s.virtualMs = 0;
  s.started = SteadyClock::now();
  s.configured = true;
  return true;
}

const DisplaySettings& settings() {
  return state().settings;
}

bool open(Framebuffer& fb, std::string& why) {
  DisplayState& s = state();
  if (s.screen != nullptr) close();
  if (!s.settings.display->open(fb, why)) return false;
  s.screen = &fb;
  return true;
}

void close() {
  DisplayState& s = state();
  if (s.screen == nullptr) return;
  writeSnapshotIfAsked();
  s.settings.display->tone(0);
  s.settings.display->close();
  s.screen = nullptr;
}

bool isOpen() {
  return state().screen != nullptr;
}

void present() {
  DisplayState& s = state();
  if (s.screen != nullptr) s.settings.display->present(*s.screen);
}

bool screenChanged() {
  const DisplayState& s = state();
  return s.screen != nullptr && s.screen->dirty;
}

KeyQueue& keys() {
  return state().keys;
}

bool waitForKeys(int timeoutMs) {
  DisplayState& s = state();
  if (!s.keys.empty()) return true;
  if (s.screen == nullptr) return false;
  s.settings.display->present(*s.screen);
  if (timeoutMs >= 0)
    return keysMayCome(s.settings.display->pump(s.keys, timeoutMs)) || !s.keys.empty();
  while (s.keys.empty()) {
    if (!keysMayCome(s.settings.display->pump(s.keys, -1))) return !s.keys.empty();
  }
  return true;
}

std::string noKeyCause() {
  const DisplayState& s = state();
  if (s.screen == nullptr)
    return "no screen is open, so no key can come (a display delivers keys only from InitGraph "
           "to CloseGraph, and the key script has none left)";
  if (s.settings.display != &kHeadlessDisplay || !s.settings.scriptKeys.empty())
    return "key script exhausted";
  // A first run on a machine without a window system lands here: say what would give the
  // program its keys, and which displays it offers.
  std::string cause =
      "no key can come: the headless display has no key script; set FELDWERK_KEYS to the keys "
      "to type";
  const DisplayList& list = displays();
  for (int i = 0; i < list.count; ++i) {
    cause += i == 0 ? ", or choose a display that takes keys: FELDWERK_DISPLAY=" : " or ";
    cause += list.drivers[i]->name;
  }
  return cause;
}

void tone(unsigned hertz) {
  DisplayState& s = state();
  if (s.screen != nullptr) s.settings.display->tone(hertz);
}

void waitMs(unsigned milliseconds) {
  DisplayState& s = state();
  if (milliseconds == 0) return;
  present();
  if (s.settings.virtualClock) {
    s.virtualMs += milliseconds;
  } else if (s.screen != nullptr) {
    keysMayCome(s.settings.display->sleepMs(s.keys, milliseconds));
  } else {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
  }
}

std::uint64_t clockMs() {
  DisplayState& s = state();
  if (s.settings.virtualClock) return s.virtualMs;
  return std::chrono::duration_cast<std::chrono::milliseconds>(SteadyClock::now() - s.started)
      .count();
}

void writeSnapshotIfAsked() {
  DisplayState& s = state();
  if (s.screen == nullptr || s.settings.snapshotPath.empty()) return;
  std::string why;
  if (!WriteSnapshotPng(*s.screen, s.settings.snapshotPath, why))
    std::fprintf(stderr, "feldwerk: snapshot %s not written: %s\n",
                 QuotedExcerpt(s.settings.snapshotPath, PathBackslash()).c_str(), why.c_str());
}

}  // namespace display
}  // namespace feldwerk
