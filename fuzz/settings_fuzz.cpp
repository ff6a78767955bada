// Fuzz target: ReadDisplaySettings on arbitrary values of the eight platform settings.
//
// Input: for each setting in turn (FELDWERK_DISPLAY, _ADAPTER, _KEYS, _SNAPSHOT, _CLOCK,
// _TRACE, _DATA, _RECORD) a byte that says whether it is not set, empty, one of a few values that
// mean something to it (the names it accepts, near misses, folders and files), or a text
// of the input's own (a length byte and its bytes, up to the first zero byte). The
// outcome is checked against the rules of <feldwerk/settings.h>, written out here: an
// unset or empty setting takes its default (the first available registered display, VGA,
// the display's own clock, no keys, no files); a value is one of the names the setting
// accepts, the key script one ParseKeyScript reads, the data folder an existing folder.
// A value that cannot be used gives false and a sentence naming a setting whose value is
// bad, that value (escaped and cut short as QuotedExcerpt does), and (for a choice) what
// it accepts, and leaves the caller's settings as they were; otherwise the settings are
// the values read.
//
// Two displays are registered besides the headless one: one never available, one always
// (with the real clock), so the default display and its clock are both tested.
#include <sys/stat.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include <feldwerk/display.h>
#include <feldwerk/settings.h>

#include "fuzz/fuzz_check.h"
#include "fuzz/temp_folder.h"
#include "platform/keyboard/key_script.h"
#include "platform/system/quoted.h"
#include "tests/support/stand_in_display.h"

using namespace feldwerk;

namespace {

const DisplayDriver kDark = support::StandInDisplay("dark", false);
const DisplayDriver kBright = support::StandInDisplay("bright", true);

constexpr std::size_t kSettings = 8;
constexpr std::array<const char*, kSettings> kNames = {
    "FELDWERK_DISPLAY", "FELDWERK_ADAPTER", "FELDWERK_KEYS", "FELDWERK_SNAPSHOT",
    "FELDWERK_CLOCK",   "FELDWERK_TRACE",   "FELDWERK_DATA",     "FELDWERK_RECORD"};
enum { kDisplay, kAdapter, kKeys, kSnapshot, kClock, kTrace, kData, kRecord };

// A folder and a file of our own, for FELDWERK_DATA.
const std::string& sandbox() {
  static const std::string folder = [] {
    const std::string f = fuzz::tempFolder() + "/settings";
    FUZZ_CHECK(mkdir(f.c_str(), 0755) == 0, "cannot make %s", f.c_str());
    fuzz::writeFile(f + "/file", "x");
    return f;
  }();
  return folder;
}

// Values that mean something to each setting, near misses among them.
std::string meaningful(std::size_t setting, std::uint8_t choice) {
  static const std::array<std::array<const char*, 8>, kSettings> values = {{
      {"headless", "dark", "bright", "window", "Headless", "headless ", "canvas", "fuzz"},
      {"vga", "ega", "cga", "herc", "none", "VGA", "hercules", " vga"},
      {"12{enter}", "{esc}{f1}{alt-x}", "{", "{nonsense}", "\xc3\xa4\xc3\xb6", "{{", "{chr:300}",
       "{ext:59}{ctrl-break}"},
      {"/tmp/a.png", "snap.png", "/dev/null", "/", "relative/x", "-", "a b", "\\"},
      {"virtual", "real", "Real", "virtual\n", "realtime", "1", "virtua", "real "},
      {"/tmp/t.txt", "trace.txt", "/dev/null", "/", "relative/x", "-", "a b", "\\"},
      {"@", "@/file", "@/missing", ".", "/", "/proc/self/nonexistent", "@/", "@/."},
      {"/tmp/keys.txt", "keys.txt", "/dev/null", "/", "relative/x", "-", "a b", "\\"},
  }};
  std::string v = values[setting][choice % 8];
  if (setting == kData && !v.empty() && v[0] == '@') v = sandbox() + v.substr(1);
  return v;
}

bool isDirectory(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool contains(const std::string& text, std::string_view part) {
  return text.find(part) != std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool registered = RegisterDisplay(kDark) && RegisterDisplay(kBright);
  FUZZ_CHECK(registered, "the displays could not be registered");
  sandbox();

  fuzz::InputReader in(data, size);
  std::array<bool, kSettings> set{};
  std::array<std::string, kSettings> values;
  for (std::size_t i = 0; i < kSettings; ++i) {
    const std::uint8_t how = in.u8();
    switch (how % 4) {
      case 0:
        break;  // not set
      case 1:
        set[i] = true;  // empty
        break;
      case 2:
        set[i] = true;
        values[i] = meaningful(i, how / 4);
        break;
      case 3: {
        set[i] = true;
        const std::string_view text = in.bytes(in.u8());
        values[i] = std::string(text.substr(0, text.find('\0')));
        break;
      }
    }
  }

  // The caller's settings, which a refused value must leave as they are.
  DisplaySettings settings;
  settings.adapter = AdapterSetting::None;
  settings.virtualClock = false;
  settings.snapshotPath = "kept";
  settings.scriptKeys.pushChar('k');
  std::string why;
  const bool ok = ReadDisplaySettings(
      [&](const char* name) -> const char* {
        for (std::size_t i = 0; i < kSettings; ++i)
          if (std::string_view(name) == kNames[i]) return set[i] ? values[i].c_str() : nullptr;
        fuzz::fail(__FILE__, __LINE__, "a known setting", "asked for %s", name);
      },
      settings, why);

  // The rules, value by value; bad[i] says why setting i cannot be used.
  std::array<bool, kSettings> bad{};
  const std::string& display = values[kDisplay];
  const DisplayDriver* expectedDisplay = display.empty() ? &DefaultDisplay() : FindDisplay(display);
  bad[kDisplay] = expectedDisplay == nullptr;
  FUZZ_CHECK(display.empty() || bad[kDisplay] || display == std::string_view(expectedDisplay->name),
             "FELDWERK_DISPLAY=%s found \"%s\"", fuzz::printable(display).c_str(),
             expectedDisplay->name);
  FUZZ_CHECK(&DefaultDisplay() == &kBright, "the default display is %s", DefaultDisplay().name);

  AdapterSetting expectedAdapter = AdapterSetting::Vga;
  const std::string& adapter = values[kAdapter];
  if (adapter == "ega")
    expectedAdapter = AdapterSetting::Ega;
  else if (adapter == "cga")
    expectedAdapter = AdapterSetting::Cga;
  else if (adapter == "herc")
    expectedAdapter = AdapterSetting::Hercules;
  else if (adapter == "none")
    expectedAdapter = AdapterSetting::None;
  else
    bad[kAdapter] = !adapter.empty() && adapter != "vga";

  const std::string& clock = values[kClock];
  bad[kClock] = !clock.empty() && clock != "virtual" && clock != "real";

  KeyQueue expectedKeys;
  KeyScriptError keyError;
  bad[kKeys] = !ParseKeyScript(values[kKeys], expectedKeys, keyError);

  bad[kData] = !values[kData].empty() && !isDirectory(values[kData]);

  bool anyBad = false;
  for (bool b : bad) anyBad = anyBad || b;
  FUZZ_CHECK(ok == !anyBad, "ReadDisplaySettings gave %d, the rules %d (why: %s)", ok, !anyBad,
             fuzz::printable(why).c_str());

  if (!ok) {
    // Named: a setting that is bad, its value, and for a choice what it accepts.
    bool named = false;
    for (std::size_t i = 0; i < kSettings && !named; ++i) {
      if (!bad[i] || why.rfind(kNames[i], 0) != 0) continue;
      named = true;
      if (i == kKeys) {
        FUZZ_CHECK(contains(why, keyError.reason) &&
                       contains(why, "position " + std::to_string(keyError.position)),
                   "the key script's error \"%s\" at %zu, but: %s", keyError.reason.c_str(),
                   static_cast<std::size_t>(keyError.position), fuzz::printable(why).c_str());
      } else {
        FUZZ_CHECK(contains(why, QuotedExcerpt(values[i])), "%s: the value is not named: %s",
                   kNames[i], fuzz::printable(why).c_str());
      }
      if (i == kAdapter)
        FUZZ_CHECK(contains(why, "vga ega cga herc none"), "no choices: %s",
                   fuzz::printable(why).c_str());
      if (i == kClock)
        FUZZ_CHECK(contains(why, "virtual real"), "no choices: %s", fuzz::printable(why).c_str());
      if (i == kDisplay)
        FUZZ_CHECK(contains(why, "dark bright headless"), "no choices: %s",
                   fuzz::printable(why).c_str());
    }
    FUZZ_CHECK(named, "the reason names no bad setting: %s", fuzz::printable(why).c_str());
    FUZZ_CHECK(settings.adapter == AdapterSetting::None && !settings.virtualClock &&
                   settings.snapshotPath == "kept" && settings.scriptKeys.size() == 1,
               "a refused setting changed the caller's settings");
    return 0;
  }

  FUZZ_CHECK(settings.display == expectedDisplay, "display %s, expected %s", settings.display->name,
             expectedDisplay->name);
  FUZZ_CHECK(settings.adapter == expectedAdapter, "adapter %d, expected %d",
             static_cast<int>(settings.adapter), static_cast<int>(expectedAdapter));
  const bool expectedVirtual = clock.empty() ? !expectedDisplay->realClock : clock == "virtual";
  FUZZ_CHECK(settings.virtualClock == expectedVirtual, "virtual clock %d, expected %d",
             settings.virtualClock, expectedVirtual);
  FUZZ_CHECK(settings.scriptKeys.entries() == expectedKeys.entries(),
             "the key script gave %zu keys, ParseKeyScript %zu", settings.scriptKeys.size(),
             expectedKeys.size());
  FUZZ_CHECK(settings.snapshotPath == values[kSnapshot] && settings.tracePath == values[kTrace] &&
                 settings.dataPath == values[kData] && settings.recordPath == values[kRecord],
             "the paths are not the values: \"%s\" \"%s\" \"%s\" \"%s\"",
             fuzz::printable(settings.snapshotPath).c_str(),
             fuzz::printable(settings.tracePath).c_str(),
             fuzz::printable(settings.dataPath).c_str(),
             fuzz::printable(settings.recordPath).c_str());
  return 0;
}
