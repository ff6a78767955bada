// The key script parser: turns the text of FELDWERK_KEYS into key queue entries.
//
// Relies on the UTF-8 decoder (utf8_codec.h) and the code page 437 table for non-ASCII
// characters, on the key name table (key_names.h), whose codes every display delivers for
// the same keys, and on the quoting of messages (platform/system/quoted.h): a reason shows
// the script's own text only escaped and cut short, never a control character, a line
// break or a byte beyond ASCII as it is. The parser works on a scratch queue and hands it
// over only when the whole script is read, so a script with an error queues nothing.
#include "platform/keyboard/key_script.h"

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <tuple>
#include <utility>

#include "platform/keyboard/key_names.h"
#include "platform/keyboard/utf8_codec.h"
#include "platform/system/quoted.h"

namespace feldwerk {
namespace {

std::string lowerCase(std::string_view text) {
  std::string result(text);
  for (char& c : result) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return result;
}

// A decimal number of at most three digits; nullopt for anything else.
std::optional<int> decimal(std::string_view digits) {
  if (digits.empty() || digits.size() > 3) return std::nullopt;
  int value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

// Queues the key named inside braces; false with a reason when there is none by that name.
// braced is the name as the script writes it, braces and all, for the reason.
bool queueNamedKey(std::string_view written, std::string_view braced, KeyQueue& keys,
                   std::string& reason) {
  std::string name = lowerCase(written);
  if (const KeyName* key = FindKeyName(name)) {
    key->extended ? keys.pushExtended(key->code) : keys.pushChar(key->code);
    return true;
  }
  if (name == "ctrl-break") {
    keys.pushBreak();
    return true;
  }
  for (auto [prefix, low, extended] : {std::tuple{"ext:", 0, true}, {"chr:", 1, false}}) {
    if (!name.starts_with(prefix)) continue;
    std::optional<int> n = decimal(std::string_view(name).substr(4));
    if (!n || *n < low || *n > 255) {
      reason = QuotedExcerpt(braced) + " needs a number from " + std::to_string(low) +
               " to 255 after \"" + prefix + "\"";
      return false;
    }
    extended ? keys.pushExtended(static_cast<std::uint8_t>(*n))
             : keys.pushChar(static_cast<std::uint8_t>(*n));
    return true;
  }
  reason = name.empty() ? "empty key name {}" : "unknown key name " + QuotedExcerpt(braced);
  return false;
}

}  // namespace

bool ParseKeyScript(std::string_view script, KeyQueue& keys, KeyScriptError& error) {
  KeyQueue parsed;
  std::size_t i = 0;
  auto fail = [&](std::size_t at, std::string reason) {
    error.position = at + 1;
    error.reason = std::move(reason);
    return false;
  };
  while (i < script.size()) {
    auto byte = static_cast<unsigned char>(script[i]);
    if (script[i] == '{') {
      if (i + 1 < script.size() && script[i + 1] == '{') {
        parsed.pushChar('{');
        i += 2;
        continue;
      }
      std::size_t close = script.find('}', i + 1);
      std::size_t nextOpen = script.find('{', i + 1);
      if (close == std::string_view::npos || nextOpen < close)
        return fail(i, "\"{\" without its closing \"}\" (write {{ for a \"{\" itself)");
      std::string reason;
      if (!queueNamedKey(script.substr(i + 1, close - i - 1), script.substr(i, close - i + 1),
                         parsed, reason))
        return fail(i, reason);
      i = close + 1;
    } else if (byte == 0) {
      return fail(i, "character 0 cannot be typed (it announces an extended key)");
    } else if (byte < 128) {
      parsed.pushChar(byte);
      ++i;
    } else {
      const Utf8Char c = DecodeUtf8(script, i);
      if (c.length == 0) return fail(i, "not a valid UTF-8 character");
      int code = UnicodeToCp437(c.codePoint);
      if (code < 0) {
        char hex[16];
        std::snprintf(hex, sizeof hex, "U+%04X", static_cast<unsigned>(c.codePoint));
        return fail(i, std::string("the character ") + hex + " has no code in code page 437");
      }
      parsed.pushChar(static_cast<std::uint8_t>(code));
      i += c.length;
    }
  }
  for (std::int16_t entry : parsed.entries()) {
    if (entry == kKeyBreak) {
      keys.pushBreak();
    } else {
      keys.pushChar(static_cast<std::uint8_t>(entry));
    }
  }
  return true;
}

}  // namespace feldwerk
