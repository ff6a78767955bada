// The names of keys in a key script: one table for the reader, which turns a name into the
// key, and for the writer of a recorded session, which turns a key into its name.
//
// Every key a display can deliver that types no printable character has a name here
// (pc_keyboard.h lists them), so that a recording needs {ext:N} and {chr:N} only for keys
// a host's own display makes up. Names are lower case; the reader compares without regard
// to case.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace feldwerk {

struct KeyName {
  std::string name;
  bool extended;      // an extended key: 0, then code as its scan code
  std::uint8_t code;  // the character, or the scan code
};

// The key named (in lower case), or nullptr when no key has that name.
const KeyName* FindKeyName(std::string_view name);

// The name of a key, or nullptr when it has none. Where two names give the same key the
// familiar one wins: character 8 is {bksp}, not {ctrl-h}.
const KeyName* NameOfKey(bool extended, std::uint8_t code);

}  // namespace feldwerk
