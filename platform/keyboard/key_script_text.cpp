// The writer of key scripts (key_script_text.h).
//
// Relies on the key name table and on the code page 437 table; a character above 127 is
// written as UTF-8 only when the reader maps that character back to the same code, and
// code 255 (a no-break space, invisible in a script) by number.
#include "platform/keyboard/key_script_text.h"

#include <feldwerk/key_queue.h>
#include <feldwerk/keys.h>

#include "platform/keyboard/cp437.h"
#include "platform/keyboard/key_names.h"
#include "platform/keyboard/utf8_codec.h"

namespace feldwerk {
namespace {

void appendNamed(std::string& script, bool extended, std::uint8_t code) {
  if (const KeyName* name = NameOfKey(extended, code)) {
    script.append("{").append(name->name).append("}");
  } else {
    script.append(extended ? "{ext:" : "{chr:").append(std::to_string(code)).append("}");
  }
}

void appendCharacter(std::string& script, std::uint8_t c) {
  if (c == '{') {
    script += "{{";
  } else if (c >= 32 && c < 127) {
    script += static_cast<char>(c);
  } else if (c >= 128 && c < 255 && UnicodeToCp437(Cp437ToUnicode(c)) == c) {
    char bytes[4];
    script.append(bytes, EncodeUtf8(Cp437ToUnicode(c), bytes));
  } else {
    appendNamed(script, false, c);
  }
}

}  // namespace

std::string KeyScriptText(const std::deque<std::int16_t>& entries) {
  std::string script;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const std::int16_t entry = entries[i];
    if (entry == kKeyBreak) {
      script += "{ctrl-break}";
    } else if (entry == kExtendedKey) {
      if (i + 1 == entries.size()) break;
      const std::int16_t scan = entries[++i];
      if (scan >= 0 && scan <= 255) appendNamed(script, true, static_cast<std::uint8_t>(scan));
    } else if (entry > 0 && entry <= 255) {
      appendCharacter(script, static_cast<std::uint8_t>(entry));
    }
  }
  return script;
}

}  // namespace feldwerk
