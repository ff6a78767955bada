// The platform settings: reads FELDWERK_DISPLAY, _ADAPTER, _KEYS, _SNAPSHOT, _CLOCK, _TRACE,
// _DATA and _RECORD through a lookup function and checks every value.
//
// Relies on the key script parser, on the registered displays (their available() is asked
// only when no display is named: the window may have to try the window system) and on the
// system's form of a path (native_text.h) to ask whether the data folder is one.
#include <filesystem>
#include <initializer_list>
#include <string>
#include <system_error>
#include <utility>

#include <feldwerk/display.h>
#include <feldwerk/settings.h>

#include "platform/keyboard/key_script.h"
#include "platform/system/native_text.h"
#include "platform/system/quoted.h"

namespace feldwerk {
namespace {

template <class Value>
using Choices = std::initializer_list<std::pair<std::string_view, Value>>;

// Finds text among choices; on failure a sentence naming the setting and what it accepts.
template <class Value>
bool choose(const char* setting, std::string_view text, Choices<Value> choices, Value& value,
            std::string& why) {
  for (const auto& [name, choice] : choices) {
    if (text == name) {
      value = choice;
      return true;
    }
  }
  why = std::string(setting) + "=" + QuotedExcerpt(text) + " is not one of:";
  for (const auto& choice : choices) why.append(" ").append(choice.first);
  return false;
}

// The path of a UTF-8 text (native_text.h); an empty one, which names no folder, for bytes
// the system cannot take as a path.
std::filesystem::path pathOf(const std::string& utf8) {
  NativeText native;
  if (!ToNative(utf8, native)) return {};
  return std::filesystem::path(native);
}

}  // namespace

bool ReadDisplaySettings(const std::function<const char*(const char*)>& lookup,
                         DisplaySettings& settings, std::string& why) {
  auto get = [&](const char* name) -> std::string_view {
    const char* value = lookup(name);
    return value == nullptr ? std::string_view() : std::string_view(value);
  };
  DisplaySettings read;

  std::string_view display = get("FELDWERK_DISPLAY");
  if (display.empty()) {
    read.display = &DefaultDisplay();
  } else if (read.display = FindDisplay(display); read.display == nullptr) {
    why = "FELDWERK_DISPLAY=" + QuotedExcerpt(display) + " is not one of:";
    for (const DisplayDriver* driver : RegisteredDisplays()) why.append(" ").append(driver->name);
    return false;
  }

  std::string_view adapter = get("FELDWERK_ADAPTER");
  if (!adapter.empty() && !choose<AdapterSetting>("FELDWERK_ADAPTER", adapter,
                                                  {{"vga", AdapterSetting::Vga},
                                                   {"ega", AdapterSetting::Ega},
                                                   {"cga", AdapterSetting::Cga},
                                                   {"herc", AdapterSetting::Hercules},
                                                   {"none", AdapterSetting::None}},
                                                  read.adapter, why))
    return false;

  read.virtualClock = !read.display->realClock;
  std::string_view clock = get("FELDWERK_CLOCK");
  if (!clock.empty() && !choose<bool>("FELDWERK_CLOCK", clock, {{"virtual", true}, {"real", false}},
                                      read.virtualClock, why))
    return false;

  KeyScriptError error;
  if (!ParseKeyScript(get("FELDWERK_KEYS"), read.scriptKeys, error)) {
    why = "FELDWERK_KEYS: position " + std::to_string(error.position) + ": " + error.reason;
    return false;
  }

  read.snapshotPath = get("FELDWERK_SNAPSHOT");
  read.tracePath = get("FELDWERK_TRACE");
  read.recordPath = get("FELDWERK_RECORD");
  read.dataPath = get("FELDWERK_DATA");
  if (std::error_code error;
      !read.dataPath.empty() && !std::filesystem::is_directory(pathOf(read.dataPath), error)) {
    why = "FELDWERK_DATA=" + QuotedExcerpt(read.dataPath, PathBackslash()) + " is not a folder";
    return false;
  }
  settings = std::move(read);
  return true;
}

}  // namespace feldwerk
