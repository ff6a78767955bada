// The key reader: the field module's only contact with the keyboard. Internal to the
// module; its one caller is the text editor, through which every editor runs.
#pragma once

#include <cstdint>

#include <feldwerk/fieldio.h>

namespace feldwerk {

// Waits for the next key that means something to a field and classifies it:
//   character 8, 13, 27           ecBackspace, ecEnter, ecEscape (whatever allowed holds)
//   other member of allowed       ecChar
//   extended 80, 72, 75, 77       ecDown, ecUp, ecLeft, ecRight; ch is the scan code
// Every other character and every other extended key is swallowed without a trace, also
// an extended key whose scan code read as a character is a member of allowed. Character 0
// is never typed text: it announces an extended key. Polls KeyWaiting without yielding,
// then reads with ReadKeyChar; returns only with an accepted key, in ch and code.
void GetEditKey(std::uint8_t& ch, CharSet allowed, EditCode& code);

}  // namespace feldwerk
