// The field module: typed input and output fields on the graphics screen.
//
// A field is a solid bar one character cell wider than the characters it is meant for,
// with its text right-aligned inside, drawn in the caller's current drawing colour and
// text style. Show operations paint a value into such a field; Edit operations open an
// empty field in a highlight colour, let the user type a value afresh, and report how
// the field was left with an EditCode.
//
// Every operation needs an active graphics mode (InitGraph) and the console layer
// (InitConsole); the module itself needs no initialisation. It keeps no state between
// calls, allocates nothing and never shows a message: failures arrive only as edit codes.
//
// Side effects every operation shares: it draws with the current drawing colour and text
// style and leaves both alone; it changes only the fill style (left at solid fill in the
// background colour of the last field painted) and the current position.
//
// Field geometry, measured afresh on every paint in the current font:
//   cw  = TextWidth("9"), chh = TextHeight("Y") (an editor's open field measures "!")
//   bar = (x, y) to (x + (width + 1) * cw, y + chh), solid fill
//   text left edge = x + (width + 1) * cw - TextWidth(text) - cw / 2 + 1
//   text top edge  = y + 1 + size / 2 for the built-in font 0, y - size / 2 for font 2,
//                    y - size / 2 - 1 for any other font (size: the character size)
// A text wider than its field is not clipped: it reaches left of x.
//
// Editing keys: the characters of the field's set type text (appended at the end),
// Backspace takes back the last one, and Enter, Esc and the four cursor keys leave the
// field. Every other key is ignored. Only Enter changes the caller's value; every editor
// ends by painting its field with the caller's value on the screen's background colour.
//
// Every editor reports its kind and bounds, its bar and its edit code to a display that
// listens (<feldwerk/screen_text.h>: the browser page's text input and accessible layer);
// with none listening this is one test of a pointer, and it draws nothing.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include <feldwerk/real6.h>
#include <feldwerk/text.h>

namespace feldwerk {

// ---------------------------------------------------------------------------------------
// Types

// How a field was left, or why a typed number was refused. ecChar is used only inside the
// module (a typed character); editors return 1 to 9.
enum EditCode : std::uint8_t {
  ecChar = 0,       // a character of the field's set was typed
  ecTooSmall = 1,   // the number confirmed with Enter lies below the field's minimum
  ecTooLarge = 2,   // the number confirmed with Enter lies above the field's maximum
  ecEscape = 3,     // Esc
  ecDown = 4,       // cursor down
  ecUp = 5,         // cursor up
  ecLeft = 6,       // cursor left
  ecRight = 7,      // cursor right
  ecBackspace = 8,  // Backspace (used only inside the module)
  ecEnter = 9,      // Enter
};

// A set of 8-bit characters (all 256 codes can be members): the characters that may be
// typed into a field. A 32-byte value type, usable in constexpr code.
class CharSet {
 public:
  constexpr CharSet() = default;
  // The set of the characters of members.
  constexpr explicit CharSet(std::string_view members) {
    for (char c : members) insert(static_cast<std::uint8_t>(c));
  }
  // The characters first to last, both included (empty when first > last).
  static constexpr CharSet Range(std::uint8_t first, std::uint8_t last) {
    CharSet s;
    for (unsigned c = first; c <= last; ++c) s.insert(static_cast<std::uint8_t>(c));
    return s;
  }

  constexpr bool contains(std::uint8_t c) const { return (words_[c >> 6] >> (c & 63)) & 1u; }
  constexpr void insert(std::uint8_t c) { words_[c >> 6] |= std::uint64_t{1} << (c & 63); }
  constexpr void erase(std::uint8_t c) { words_[c >> 6] &= ~(std::uint64_t{1} << (c & 63)); }
  constexpr std::size_t size() const {
    std::size_t n = 0;
    for (unsigned c = 0; c < 256; ++c)
      if (contains(static_cast<std::uint8_t>(c))) ++n;
    return n;
  }
  constexpr bool empty() const { return size() == 0; }

  friend constexpr CharSet operator|(CharSet a, const CharSet& b) {
    for (std::size_t i = 0; i < a.words_.size(); ++i) a.words_[i] |= b.words_[i];
    return a;
  }
  friend constexpr bool operator==(const CharSet&, const CharSet&) = default;

 private:
  std::array<std::uint64_t, 4> words_{};
};

// ---------------------------------------------------------------------------------------
// Constants

// What a number field accepts: "+", "-", ".", "0" to "9" and "E" (upper case only).
inline constexpr CharSet NumChars{"+-.0123456789E"};
// Characters 33 to 254: everything printable but the blank and character 255.
inline constexpr CharSet TextChars = CharSet::Range(33, 254);

inline constexpr std::int16_t IntMin = -32768;
inline constexpr std::int16_t IntMax = 32767;
// -2147483647, not -2147483648: the text conversion reads magnitudes up to 2147483647.
inline constexpr std::int32_t LongMin = -2147483647;
inline constexpr std::int32_t LongMax = 2147483647;
inline constexpr std::uint16_t WordMin = 0;
inline constexpr std::uint16_t WordMax = 65535;
// -1.5E38 and 1.5E38, one step of the last fraction bit smaller in magnitude than the
// nearest Real6 values.
inline constexpr Real6 RealMin = Real6::FromBytes({0xFF, 0x0F, 0xF9, 0xE5, 0xB1, 0xE1});
inline constexpr Real6 RealMax = Real6::FromBytes({0xFF, 0x0F, 0xF9, 0xE5, 0xB1, 0x61});

// ---------------------------------------------------------------------------------------
// The painter

// Paints one field: the bar in bkColor, then text right-aligned in it. Makes exactly these
// graphics calls, in order: TextWidth("9"), TextHeight("Y"), SetFillStyle(1, bkColor),
// GetTextSettings, Bar, TextWidth(text), MoveTo, OutText. Coordinates wrap modulo 65536
// and reach the library as signed values, so a text that would start left of pixel 0
// arrives with a negative left edge. A bkColor the mode does not have is refused by
// SetFillStyle, and the bar then takes the fill that was in force.
void ShowField(std::uint16_t x, std::uint16_t y, std::uint16_t bkColor, std::uint16_t width,
               Text text);

// ---------------------------------------------------------------------------------------
// Text fields

// Opens an empty field in colour and collects up to width characters of allowed (width
// at most 255: a wider field is painted at its width but takes no more than 255). Backspace removes
// the last character; Enter, Esc or a cursor key leaves, and code tells which (9, 3, 4, 5, 6 or 7).
// On Enter text becomes the typed text (the empty text when nothing was typed); otherwise it is
// left as it was. Characters 8, 13 and 27 always act as Backspace, Enter and Esc, whatever allowed
// holds. The field is painted after every accepted key and finally with text on the
// background colour.
void EditString(std::uint16_t x, std::uint16_t y, std::uint16_t colour, std::uint16_t width,
                CharSet allowed, EditCode& code, Text& text);

// ---------------------------------------------------------------------------------------
// Whole-number fields
//
// Field widths by type: 6 (16-bit signed, -32768), 11 (32-bit signed, -2147483648) and
// 5 (16-bit unsigned, 65535). Show operations paint the decimal text without blanks
// ("-" for a negative value, no leading zeros).
//
// Edit operations take NumChars. After Enter the typed text is read as a real number (a
// text that is not one counts as 0) and tested against min and max, both included:
//   below min: code ecTooSmall; above max: code ecTooLarge (both tests run, the maximum
//   last, so min above max ends as ecTooLarge); the value stays.
//   within the range: a whole number (optional sign, digits) is stored and the code stays
//   ecEnter; an empty text or a lone sign stores 0; any other text (12.5, 1E3, 5-, -0.0)
//   keeps the value, code ecEnter.
// Esc or a cursor key stores nothing. Every edit ends by showing the value as it now
// stands on the background colour, so a typed +007 ends as 7.

void ShowInteger(std::uint16_t x, std::uint16_t y, std::uint16_t bkColor, std::int16_t value);
void ShowLongInt(std::uint16_t x, std::uint16_t y, std::uint16_t bkColor, std::int32_t value);
void ShowWord(std::uint16_t x, std::uint16_t y, std::uint16_t bkColor, std::uint16_t value);

void EditInteger(std::uint16_t x, std::uint16_t y, std::uint16_t colour, std::int16_t min,
                 std::int16_t max, EditCode& code, std::int16_t& value);
void EditLongInt(std::uint16_t x, std::uint16_t y, std::uint16_t colour, std::int32_t min,
                 std::int32_t max, EditCode& code, std::int32_t& value);
void EditWord(std::uint16_t x, std::uint16_t y, std::uint16_t colour, std::uint16_t min,
              std::uint16_t max, EditCode& code, std::uint16_t& value);

// ---------------------------------------------------------------------------------------
// Real output
//
// Both paint through one ShowField call with the caller's position, colour and width.

// Exponent notation shortened to width: the 11-digit mantissa is cut (never rounded) and
// the exponent written without "+" and leading zeros: 1.5 at width 7 reads 1.500E0, -0.00123
// reads -1.2E-3. A width of 17 or more shows the full text (" 1.5000000000E+00"); a width
// too small for a digit, the "E" and the exponent shows "lD".
void ShowFloat(std::uint16_t x, std::uint16_t y, std::uint16_t bkColor, std::uint16_t width,
               Real6 value);

// Fixed-point notation for zero and magnitudes strictly between 1E-11 and 1E11: a sign or
// blank, the integer digits, the point and the remaining of 11 significant digits, cut to
// width without rounding (0.5 at width 7 reads " .50000", 123.456 reads " 123.45"). A
// value whose integer digits would not all fit the width, and every value outside that
// range, is shown as ShowFloat shows it at the same width. Widths above 255 count modulo
// 256 for the fixed-point text.
void ShowFixed(std::uint16_t x, std::uint16_t y, std::uint16_t bkColor, std::uint16_t width,
               Real6 value);

// ---------------------------------------------------------------------------------------
// Real input
//
// Both take NumChars, up to width characters (at most 255). EditFloat reads an optional
// sign, digits with an optional point, and an optional "E" with a whole exponent (sign
// and digits); EditFixed the same without the exponent. The number is formed digit by
// digit, each digit times the formed power Exp(k * Ln 10) for its power k, so it is in
// general not the Real6 nearest to the decimal text.
//
// Where the formed powers lie, in steps (one step: the next Real6, one unit in the last of
// the 40 bits, about 1.8E-12 of the value), against the Real6 nearest to 10^k:
//   k = 0         exactly 1;
//   k = 1 to 38   0 to 85 steps above (10: 1, 100: 2, 1E4: 3, 1E5: 8, 1E31: 85; exactly
//                 on it for 1E3, 1E6, 1E9, 1E12 and 1E15);
//   k = -1 to -38 0 to 85 steps below (0.1: 1, 0.01: 2, 1E-4: 4, 1E-28: 85; exactly on it
//                 for 1E-3, 1E-6, 1E-9, 1E-12, 1E-18, 1E-24 and 1E-36).
// So a typed 10 is stored just above 10 and reads 1.0000000000E+01, a typed 0.5 just below
// 0.5. A number whose digits stand at powers above 0 tends to come out above its decimal
// value, one whose digits all stand below power 0 below it, by up to about 1.5E-10 of it.
//
// Bounds: a bound equal to a round number with a digit at a power other than 0 (100, 1E5,
// 0.5, 0.25) may refuse that very number when it is typed: a maximum of ToReal6(100)
// refuses a typed 100 (ecTooLarge), a minimum of 0.5 a typed 0.5 (ecTooSmall). The next
// Real6 beyond the bound is not enough (a typed 100 lies 2 steps above 100, a typed 1E31 85
// steps). For a bound that holds, pass the value the field forms for it: RealAsTyped("100")
// as the maximum accepts a typed 100 (and 100.0, 1E2, 0100: each forms the same value)
// and refuses 100.0000001. Negative numbers mirror this: a minimum of -100 refuses a typed
// -100, RealAsTyped("-100") holds. Whole bounds of one digit (5, -5, 0) are formed exactly.
//
// After Enter:
//   a number within min ... max (both included) is stored, code ecEnter;
//   below min: ecTooSmall; above max: ecTooLarge; the value stays;
//   a number too large for the real type (a non-zero digit at power 38 or above, or any
//   digit above power 38): ecTooLarge, or ecTooSmall when it carries a "-"; value stays;
//   digits below power -38 count as zero;
//   a text that is not a number (1.2.3, 1-2, --5, 1E, 1E+, 1E5E, E5, ...): the value
//   stays, code ecEnter; an empty text, a lone sign and a lone point give 0.
// Esc or a cursor key stores nothing. Both end by showing the value on the background
// colour: EditFloat with ShowFloat, EditFixed with ShowFixed, at width.

void EditFloat(std::uint16_t x, std::uint16_t y, std::uint16_t colour, std::uint16_t width,
               Real6 min, Real6 max, EditCode& code, Real6& value);
void EditFixed(std::uint16_t x, std::uint16_t y, std::uint16_t colour, std::uint16_t width,
               Real6 min, Real6 max, EditCode& code, Real6& value);

// The value EditFloat stores for text typed into it (the same evaluation, without a field
// and without the range test); EditFixed stores the same for every text without an "E".
// For bounds that must hold for the typed number itself (see Bounds above). Errors:
// InvalidArgument for a text that is not a number (the editors keep their value), Overflow
// for one beyond the real type (the editors refuse it). Spaces are not part of a number.
RealResult RealAsTyped(std::string_view text);

}  // namespace feldwerk
