// Keys back into a key script: the text that ParseKeyScript (key_script.h) reads as the
// same keys, for the recording of a session (FELDWERK_RECORD).
//
// Printable ASCII stands for itself ("{{" for a brace), the characters 128 to 254 are
// written as the UTF-8 of what the screen shows for them, every other key by its name
// ({enter}, {f1}, {ctrl-left}, {ctrl-a}, {ctrl-break}, key_names.h); a key without a name
// as {chr:N} or {ext:N}. The text is one line: no character of it is a control character,
// so it survives an editor and the shell's "$(cat FILE)".
#pragma once

#include <cstdint>
#include <deque>
#include <string>

namespace feldwerk {

// The script of queue entries (key_queue.h): characters 1 to 255, an extended key as 0 and
// its scan code, kKeyBreak. A 0 at the very end, whose scan code never came, and entries
// outside those ranges are left out: no script can give them.
std::string KeyScriptText(const std::deque<std::int16_t>& entries);

}  // namespace feldwerk
