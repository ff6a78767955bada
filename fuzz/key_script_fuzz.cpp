// Fuzz target: the key script reader (ParseKeyScript) and the settings that take a script.
//
// The input is the script. A refused script must leave the queue as it was, with a
// position inside the script and a reason; an accepted one must queue only whole keys
// (an extended key as 0 and its scan code, characters 1 to 255, Ctrl-Break), and the
// same keys again when they are written back as a script of their own in either spelling:
// characters as themselves (UTF-8 for codes above 127), or every key by number. The
// platform settings must accept the script exactly when the reader does, and say where
// it failed when they do not.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

#include <feldwerk/display.h>
#include <feldwerk/settings.h>

#include "fuzz/fuzz_check.h"
#include "platform/keyboard/cp437.h"
#include "platform/keyboard/key_script.h"
#include "platform/keyboard/utf8_codec.h"

using namespace feldwerk;

namespace {

// The keys as a script: byNumber writes {chr:N} and {ext:N}, otherwise characters stand
// for themselves ("{{" for a brace, the screen's Unicode character above 127).
std::string scriptOf(const std::deque<std::int16_t>& entries, bool byNumber) {
  std::string script;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const std::int16_t e = entries[i];
    if (e == kKeyBreak) {
      script += "{Ctrl-Break}";
    } else if (e == 0) {
      script += "{ext:" + std::to_string(entries[++i]) + "}";
    } else if (byNumber) {
      script += "{chr:" + std::to_string(e) + "}";
    } else if (e == '{') {
      script += "{{";
    } else if (e < 128) {
      script += static_cast<char>(e);
    } else {
      char bytes[4];
      script.append(bytes, EncodeUtf8(Cp437ToUnicode(static_cast<std::uint8_t>(e)), bytes));
    }
  }
  return script;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string script(reinterpret_cast<const char*>(data), size);

  KeyQueue keys;
  keys.pushChar('x');  // keys queued before stay, in front
  KeyScriptError error;
  const bool accepted = ParseKeyScript(script, keys, error);
  if (!accepted) {
    FUZZ_CHECK(keys.size() == 1 && keys.front() == 'x', "a refused script queued %zu entries",
               keys.size() - 1);
    FUZZ_CHECK(error.position >= 1 && error.position <= size && !error.reason.empty(),
               "refused at %zu of %zu: \"%s\"", error.position, size, error.reason.c_str());
  } else {
    std::deque<std::int16_t> parsed(keys.entries().begin() + 1, keys.entries().end());
    FUZZ_CHECK(keys.entries().front() == 'x', "the keys before the script were lost");
    for (std::size_t i = 0; i < parsed.size(); ++i) {
      const std::int16_t e = parsed[i];
      FUZZ_CHECK(e == kKeyBreak || (e >= 0 && e <= 255), "entry %d", e);
      if (e == 0) {
        FUZZ_CHECK(i + 1 < parsed.size() && parsed[i + 1] >= 0,
                   "an extended key without its scan code");
        ++i;
      }
    }
    for (bool byNumber : {false, true}) {
      const std::string again = scriptOf(parsed, byNumber);
      KeyQueue back;
      KeyScriptError backError;
      FUZZ_CHECK(ParseKeyScript(again, back, backError),
                 "the keys written back do not read: %s at %zu", backError.reason.c_str(),
                 backError.position);
      FUZZ_CHECK(back.entries() == parsed, "the keys written back read as other keys");
    }
  }

  DisplaySettings settings;
  std::string why;
  const bool read = ReadDisplaySettings(
      [&](const char* name) -> const char* {
        if (std::string_view(name) == "FELDWERK_KEYS") return script.c_str();
        if (std::string_view(name) == "FELDWERK_DISPLAY") return "headless";
        return nullptr;
      },
      settings, why);
  // The settings see the script up to its first byte 0, as the environment would hold it.
  const std::string_view asSet(script.c_str());
  KeyQueue fromSettings;
  KeyScriptError settingsError;
  const bool readable = ParseKeyScript(asSet, fromSettings, settingsError);
  FUZZ_CHECK(read == readable, "the settings %s a script the reader %s", read ? "take" : "refuse",
             readable ? "takes" : "refuses");
  if (read)
    FUZZ_CHECK(settings.scriptKeys.entries() == fromSettings.entries(),
               "the settings queue other keys");
  else
    FUZZ_CHECK(why.find("FELDWERK_KEYS") != std::string::npos &&
                   why.find(std::to_string(settingsError.position)) != std::string::npos,
               "the refusal does not name the setting and the position: %s", why.c_str());
  return 0;
}
