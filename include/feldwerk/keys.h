// Key codes as the console layer delivers them (ReadKeyChar) and as a host that forwards
// its own keyboard puts them into the key queue.
//
// A key that types a character delivers its code page 437 code. A key that types none is
// an extended key: ReadKeyChar gives kExtendedKey (0), then its scan code, one of those
// below. The codes are those of the PC keyboard; a display delivers exactly these, so a
// program reads the same codes from every display.
#pragma once

#include <array>
#include <cstdint>

namespace feldwerk {

// Control characters that keys type.
inline constexpr std::uint8_t kCharBackspace = 8;
inline constexpr std::uint8_t kCharTab = 9;
inline constexpr std::uint8_t kCharEnter = 13;
inline constexpr std::uint8_t kCharEscape = 27;

// Read first for an extended key; its scan code follows at once.
inline constexpr std::uint8_t kExtendedKey = 0;

// Scan codes of the extended keys.
inline constexpr std::uint8_t kScanShiftTab = 15;
inline constexpr std::uint8_t kScanF1 = 59;  // F1..F10: 59..68
inline constexpr std::uint8_t kScanHome = 71;
inline constexpr std::uint8_t kScanUp = 72;
inline constexpr std::uint8_t kScanPageUp = 73;
inline constexpr std::uint8_t kScanLeft = 75;
inline constexpr std::uint8_t kScanRight = 77;
inline constexpr std::uint8_t kScanEnd = 79;
inline constexpr std::uint8_t kScanDown = 80;
inline constexpr std::uint8_t kScanPageDown = 81;
inline constexpr std::uint8_t kScanInsert = 82;
inline constexpr std::uint8_t kScanDelete = 83;
inline constexpr std::uint8_t kScanShiftF1 = 84;  // Shift with F1..F10: 84..93
inline constexpr std::uint8_t kScanCtrlF1 = 94;   // Ctrl with F1..F10: 94..103
inline constexpr std::uint8_t kScanAltF1 = 104;   // Alt with F1..F10: 104..113
inline constexpr std::uint8_t kScanCtrlLeft = 115;
inline constexpr std::uint8_t kScanCtrlRight = 116;
inline constexpr std::uint8_t kScanCtrlEnd = 117;
inline constexpr std::uint8_t kScanCtrlPageDown = 118;
inline constexpr std::uint8_t kScanCtrlHome = 119;
inline constexpr std::uint8_t kScanCtrlPageUp = 132;

// Alt with a letter is an extended key whose scan code is that of the letter's key:
// kLetterScanCodes[letter - 'a'].
inline constexpr std::array<std::uint8_t, 26> kLetterScanCodes = {
    30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
    49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44,
};

}  // namespace feldwerk
