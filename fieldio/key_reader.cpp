// GetEditKey: reads keys from the console layer until one a field editor acts on.
//
// Relies on KeyWaiting (a key is waiting, the second half of an extended key included)
// and ReadKeyChar (an extended key reads as 0, then its scan code at once). The scan code
// of an extended key is always consumed in the same call that read its leading 0, so no
// half key is ever left for the next caller. There is no time-out: the reader waits as
// long as no acceptable key arrives.
#include "fieldio/key_reader.h"

#include <feldwerk/console.h>
#include <feldwerk/keys.h>

namespace feldwerk {
namespace {

// The code of a cursor key's scan code, or ecChar for any other extended key.
constexpr EditCode cursorCode(std::uint8_t scan) {
  switch (scan) {
    case kScanDown:
      return ecDown;
    case kScanUp:
      return ecUp;
    case kScanLeft:
      return ecLeft;
    case kScanRight:
      return ecRight;
    default:
      return ecChar;
  }
}

// The code of a control character that edits or leaves a field, or ecChar otherwise.
constexpr EditCode controlCode(std::uint8_t c) {
  switch (c) {
    case kCharBackspace:
      return ecBackspace;
    case kCharEnter:
      return ecEnter;
    case kCharEscape:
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
    if (c == kExtendedKey) {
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
