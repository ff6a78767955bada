// Fonts of the graphics library (internal): the built-in 8 x 8 bitmap font and the
// stroked fonts loaded from font files.
//
// The bitmap font covers all 256 codes of code page 437; its glyphs are converted at build
// time from a console font of the system's font packages. A stroked font is a set of
// glyphs made of line strokes, loaded from a font file (TRIP.FNT, LITT.FNT, SANS.FNT,
// GOTH.FNT); a font file is untrusted input, and a damaged one is refused, never followed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/graph/data_files.h"

namespace feldwerk::font {

// Glyph c, row r (top to bottom), bit 7 the leftmost pixel.
extern const std::uint8_t kBitmap8x8[256][8];

// Receives the strokes of a text, as lines in screen pixels.
struct LineSink {
  void* context;
  void (*line)(void* context, int x1, int y1, int x2, int y2);
};

// Stroked fonts. A glyph is a run of points; a point with the pen up starts a new stroke,
// one with the pen down draws a line from the point before. Coordinates are font units,
// x from the glyph's left edge (0 to its advance), y downwards from the font's top line,
// the top of its tallest letter or digit (the capitals, or the dot of an "i" where that
// stands higher); the baseline lies at y = top. Marks above capitals reach above the top
// line, descenders below the baseline.
struct StrokeGlyph {
  std::uint32_t first = 0;  // index of its first point in StrokeFont::points
  std::uint16_t count = 0;  // number of points; 0 for a blank or an absent glyph
  std::int16_t width = 0;   // advance, in font units
};

struct StrokePoint {
  std::int8_t x, y;  // font units
  bool penDown;      // false: move to this point without drawing
};

struct StrokeFont {
  std::int16_t top = 0;      // font units from the top line down to the baseline
  std::int16_t descent = 0;  // font units below the baseline
  // Magnification at size 1: pixels per font unit, in 1/256. A size n text is n times as large.
  std::int16_t xScale = 0, yScale = 0;
  // Codes the file has no glyph for draw nothing and advance as far as a blank (code 32).
  StrokeGlyph glyphs[256];
  std::vector<StrokePoint> points;
};

// The font file (little-endian; every count and offset is checked before it is used):
//   header, 18 bytes: "FWSF", version u16 = 1, glyph count u16 (1 to 256), point count
//     u16, top u16 (1 to 127), descent u16 (0 to 127), xScale u16, yScale u16 (1 to 4096)
//   glyph records, 6 bytes each, codes strictly ascending: code u8, advance u8,
//     first point u16, point count u16 (first + count within the points)
//   points, 3 bytes each: x i8 (0 to the glyph's advance), y i8 (-top to top + 2 * descent),
//     pen u8 (0 up, 1 down; a glyph's first point has the pen up)
// and nothing after the points. Anything else is malformed.
constexpr std::size_t kStrokeFileMaxBytes = 18 + 6 * 256 + 3 * 65535;

// A stroked font as reading its file gave (data_files.h). Returns graphOk, or
// graphFontNotFound (missing, no regular file, or unreadable), graphNoFontMemory or
// graphFontInvalid (larger than kStrokeFileMaxBytes, or malformed); on failure font is left
// as it was.
std::int16_t ParseStrokeFontData(const graph::DataFile& data, StrokeFont& font);
// The same for the file at path.
std::int16_t LoadStrokeFont(const std::string& path, StrokeFont& font);
// The same for a file already in memory.
std::int16_t ParseStrokeFont(std::span<const std::uint8_t> bytes, StrokeFont& font);

// Metrics and drawing in screen pixels at a magnification size; sizes below 1 count as 1 and
// sizes above 10 as 10. The width of a text is its advances summed and then scaled, so it is
// where the next text would start; the height is the capitals plus the descenders, whatever
// the text. Codes are code page 437.
int StrokeTextWidth(const StrokeFont& font, int size, std::string_view text);
int StrokeTextHeight(const StrokeFont& font, int size);
// Draws text horizontally with the top left corner of its box (the top line at the left
// edge of the first glyph) at (x, y); a stroke point at font coordinates (u, v) of a glyph
// that starts u0 units into the text lands at x + round((u0 + u) * s) and y + round(v * t),
// s and t the scales times size over 256. Brackets and marks above capitals reach a little
// above y, and a font file may place points up to one descent below the box; drawing is
// clipped at the screen edges either way.
void DrawStrokeText(const StrokeFont& font, int size, int x, int y, std::string_view text,
                    LineSink sink);

}  // namespace feldwerk::font
