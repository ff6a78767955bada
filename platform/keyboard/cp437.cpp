// Code page 437 against Unicode: one table of the character each code shows, and its
// reverse, built once from it on first use. The one table of the project: the public
// conversions, the key script, the displays' typed text and the font converter (a
// build-time tool that compiles this file in) all read it.
//
// Relies on nothing but the table. The reverse lookup is a sorted array searched by
// bisection, so it needs no allocation after it is built.
#include "platform/keyboard/cp437.h"

#include <algorithm>
#include <array>
#include <utility>

namespace feldwerk {
namespace {

// What each code shows on the screen. 32..126 are ASCII and filled in below.
constexpr std::array<char32_t, 256> makeTable() {
  std::array<char32_t, 256> table{};
  constexpr char32_t kGraphics[32] = {
      0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,  // 0..7
      0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,  // 8..15
      0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,  // 16..23
      0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,  // 24..31
  };
  constexpr char32_t kHigh[128] = {
      0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 128
      0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 136
      0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 144
      0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  // 152
      0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // 160
      0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // 168
      0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // 176
      0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // 184
      0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // 192
      0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // 200
      0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // 208
      0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // 216
      0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // 224
      0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  // 232
      0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // 240
      0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  // 248
  };
  for (int c = 0; c < 32; ++c) table[c] = kGraphics[c];
  for (int c = 32; c < 127; ++c) table[c] = static_cast<char32_t>(c);
  table[127] = 0x2302;
  for (int c = 128; c < 256; ++c) table[c] = kHigh[c - 128];
  return table;
}

constexpr std::array<char32_t, 256> kCp437ToUnicode = makeTable();

// Every character of the page has a UTF-8 form of at most three bytes (<feldwerk/utf8.h>
// sizes its texts for that).
constexpr bool allBelowU10000() {
  for (char32_t c : kCp437ToUnicode)
    if (c >= 0x10000) return false;
  return true;
}
static_assert(allBelowU10000());

using ReverseEntry = std::pair<char32_t, std::uint8_t>;

// Codes 1..255 by the Unicode character they show (code 0's blank belongs to 32).
const std::array<ReverseEntry, 255>& reverseTable() {
  static const std::array<ReverseEntry, 255> table = [] {
    std::array<ReverseEntry, 255> entries{};
    for (int c = 1; c < 256; ++c)
      entries[c - 1] = {kCp437ToUnicode[c], static_cast<std::uint8_t>(c)};
    std::sort(entries.begin(), entries.end());
    return entries;
  }();
  return table;
}

}  // namespace

int UnicodeToCp437(char32_t codePoint) {
  // ASCII, the control characters 1..31 and 127 included, keeps its code.
  if (codePoint < 128) return static_cast<int>(codePoint);
  const auto& table = reverseTable();
  auto it = std::lower_bound(table.begin(), table.end(), ReverseEntry{codePoint, 0});
  if (it == table.end() || it->first != codePoint) return -1;
  return it->second;
}

char32_t Cp437ToUnicode(std::uint8_t code) {
  return kCp437ToUnicode[code];
}

}  // namespace feldwerk
