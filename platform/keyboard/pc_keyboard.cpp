// The PC keyboard's codes for the keys that type no character (pc_keyboard.h).
//
// Relies on the scan codes of the public key header; holds no state.
#include "platform/keyboard/pc_keyboard.h"

#include <feldwerk/keys.h>

namespace feldwerk {
namespace {

struct NavigationCodes {
  std::uint8_t plain;
  std::uint8_t withCtrl;  // 0: the PC keyboard has none and gives plain
};

// Indexed from PcKey::Up.
constexpr NavigationCodes kNavigation[] = {
    {kScanUp, 0},
    {kScanDown, 0},
    {kScanLeft, kScanCtrlLeft},
    {kScanRight, kScanCtrlRight},
    {kScanHome, kScanCtrlHome},
    {kScanEnd, kScanCtrlEnd},
    {kScanPageUp, kScanCtrlPageUp},
    {kScanPageDown, kScanCtrlPageDown},
    {kScanInsert, 0},
    {kScanDelete, 0},
};

bool between(PcKey key, PcKey first, PcKey last) {
  return key >= first && key <= last;
}

}  // namespace

bool QueuePcKey(const PcKeyPress& press, KeyQueue& keys) {
  const PcKey key = press.key;
  switch (key) {
    case PcKey::Backspace:
      keys.pushChar(kCharBackspace);
      return true;
    case PcKey::Enter:
      keys.pushChar(kCharEnter);
      return true;
    case PcKey::Escape:
      keys.pushChar(kCharEscape);
      return true;
    case PcKey::Tab:
      press.shift ? keys.pushExtended(kScanShiftTab) : keys.pushChar(kCharTab);
      return true;
    case PcKey::Pause:
      // The Break key does not repeat on the PC; one press is one Ctrl-Break.
      if (!press.ctrl || press.repeat) return false;
      keys.pushBreak();
      return true;
    case PcKey::Letter: {
      if (press.letter < 'a' || press.letter > 'z' || !(press.alt || press.ctrl)) return false;
      const int index = press.letter - 'a';
      if (press.alt) {
        keys.pushExtended(kLetterScanCodes[index]);
      } else {
        keys.pushChar(static_cast<std::uint8_t>(index + 1));
      }
      return true;
    }
    default:
      break;
  }
  if (between(key, PcKey::Up, PcKey::Delete)) {
    const NavigationCodes& codes = kNavigation[static_cast<int>(key) - static_cast<int>(PcKey::Up)];
    keys.pushExtended(press.ctrl && codes.withCtrl != 0 ? codes.withCtrl : codes.plain);
    return true;
  }
  if (between(key, PcKey::F1, PcKey::F10)) {
    const auto index =
        static_cast<std::uint8_t>(static_cast<int>(key) - static_cast<int>(PcKey::F1));
    const std::uint8_t base = press.alt     ? kScanAltF1
                              : press.ctrl  ? kScanCtrlF1
                              : press.shift ? kScanShiftF1
                                            : kScanF1;
    keys.pushExtended(static_cast<std::uint8_t>(base + index));
    return true;
  }
  return false;
}

}  // namespace feldwerk
