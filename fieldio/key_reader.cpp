// GetEditKey: reads keys from the console layer until one a field editor acts on.
//
// Relies on KeyWaiting (a key is waiting, the second half of an extended key included)
// and ReadKeyChar (an extended key reads as 0, then its scan code at once). The scan code
// of an extended key is always consumed in the same call that read its leading 0, so no
// half key is ever left for the next caller. There is no time-out: the reader waits as
// long as no acceptable key arrives.
#include "fieldio/key_reader.h"

#include <feldwerk/console.h>

namespace feldwerk {
namespace {

constexpr std::uint8_t kBackspace = 8;
constexpr std::uint8_t kEnter = 13;
constexpr std::uint8_t kEscape = 27;
constexpr std::uint8_t kExtendedLead = 0;

// The code of a cursor key's scan code, or ecChar for any other extended key.
constexpr EditCode cursorCode(std::uint8_t scan) {
  switch (scan) {
    case 80:
      return ecDown;
    case 72:
      return ecUp;
    case 75:
      return ecLeft;
    case 77:
      return ecRight;
    default:
      return ecChar;
  }
}

// The code of a control character that edits or leaves a field, or ecChar otherwise.
constexpr EditCode controlCode(std::uint8_t c) {
  switch (c) {
    case kBackspace:
      return ecBackspace;
    case kEnter:
      return ecEnter;
    case kEscape:
      return ecEscape;
    default:
      return ecChar;
  }
}

}  // namespace

void GetEditKey(std::uint8_t& ch, CharSet allowed, EditCode& code) {
  for (;;) {
    while (!KeyWaiting()) {
    }
    const std::uint8_t c = ReadKeyChar();
    if (c == kExtendedLead) {
      const std::uint8_t scan = ReadKeyChar();
      const EditCode cursor = cursorCode(scan);
      if (cursor != ecChar) {
        ch = scan;
        code = cursor;
        return;
      }
      continue;
    }
    const EditCode control = controlCode(c);
    if (control != ecChar) {
      ch = c;
      code = control;
      return;
    }
    if (allowed.contains(c)) {
      ch = c;
      code = ecChar;
      return;
    }
  }
}

}  // namespace feldwerk
