// Text and UTF-8: the texts of the fields (code page 437, the screen's character set) to
// and from the UTF-8 a host reads from its window system, its files or its terminal.
//
//   TextFromUtf8 r = Utf8ToText("Jörg");   // r.text holds J 148 r g, r.ok()
//   std::printf("%s\n", TextToUtf8(name).c_str());
//
// Pure functions: no I/O, no state, no heap, no exceptions.
//
// Code page 437 has a character on the screen for each of its 256 codes:
//   0         a blank
//   1..31     graphic symbols: ☺ ☻ ♥ ♦ ♣ ♠ • ◘ ○ ◙ ♂ ♀ ♪ ♫ ☼ ► ◄ ↕ ‼ ¶ § ▬ ↨ ↑ ↓ → ← ∟ ↔ ▲ ▼
//   32..126   ASCII
//   127       ⌂
//   128..255  accented letters (Ä 142, Ö 153, Ü 154, ä 132, ö 148, ü 129, é 130, ...),
//             ß 225, box drawing (─ 196, ═ 205, ╬ 206), shades and blocks
//             (░ 176, █ 219), Greek letters and mathematical signs (α 224, π 227, ± 241,
//             ≤ 243), the no-break space 255
// Reading UTF-8, each of these characters becomes its code, and so do the control
// characters U+0000..U+001F and U+007F, which keep their numbers (a tab is 9). Writing
// UTF-8, each code becomes the character the screen shows for it (code 9 is ○, code 0 a
// blank), so every text without code 0 comes back from Utf8ToText(TextToUtf8(text))
// as it was.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include <feldwerk/text.h>

namespace feldwerk {

// What Utf8ToText had to leave out.
enum class Utf8Error : std::uint8_t {
  None,
  // Bytes that are no UTF-8 character: a continuation byte (0x80..0xBF) where a character
  // should begin, a lead byte without its continuation bytes, a byte 0xF8..0xFF, an
  // overlong form (C0 AF for "/"), a surrogate (ED A0 80), a code point beyond U+10FFFF.
  // Such bytes are skipped one at a time.
  Malformed,
  // A character that code page 437 has no code for (€, ©, Ā, an emoji).
  NoCode,
  // A character beyond the 255 a Text holds: the text holds the first 255.
  TooLong,
};

// The outcome of Utf8ToText: the text, and the first place where something was left out.
struct [[nodiscard]] TextFromUtf8 {
  Text text;                          // every character that has a code, in order (up to 255)
  Utf8Error error = Utf8Error::None;  // the first thing left out; later ones are not told
  std::size_t errorPos = 0;           // its first byte in the UTF-8, counted from 1; 0: none
  constexpr bool ok() const { return error == Utf8Error::None; }
  constexpr explicit operator bool() const { return ok(); }
};

// The code page 437 text of utf8. Whatever cannot be converted is left out, the rest still
// converted; the result tells the first such place (ok() when there was none).
TextFromUtf8 Utf8ToText(std::string_view utf8);

// A text as UTF-8: at most three bytes for each character of a Text, always followed by a
// terminating zero byte (c_str), which the text itself never contains.
class Utf8Text {
 public:
  static constexpr std::size_t kCapacity = 3 * Text::kCapacity;

  constexpr std::size_t size() const { return length_; }
  constexpr bool empty() const { return length_ == 0; }
  constexpr const char* data() const { return bytes_; }
  constexpr const char* c_str() const { return bytes_; }
  constexpr std::string_view view() const { return {bytes_, length_}; }
  constexpr operator std::string_view() const { return view(); }

  friend constexpr bool operator==(const Utf8Text& a, std::string_view b) { return a.view() == b; }

 private:
  friend Utf8Text TextToUtf8(const Text& text);
  std::uint16_t length_ = 0;
  char bytes_[kCapacity + 1] = {};
};

// The UTF-8 of text: each code as the character the screen shows for it (see above).
// Never fails.
Utf8Text TextToUtf8(const Text& text);

}  // namespace feldwerk
