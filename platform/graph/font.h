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

namespace feldwerk::font {

// Glyph c, row r (top to bottom), bit 7 the leftmost pixel.
extern const std::uint8_t kBitmap8x8[256][8];

// Receives the strokes of a text, as lines in screen pixels.
struct LineSink {
  void* context;
  void (*line)(void* context, int x1, int y1, int x2, int y2);
};

struct StrokeGlyph {
  std::uint32_t first = 0;  // index of its first point in StrokeFont::points
  std::uint16_t count = 0;  // number of points
  std::int16_t width = 0;   // advance, in font units
};

struct StrokePoint {
  std::int8_t x, y;  // font units; y grows downwards from the top line of the font
  bool penDown;      // false: move to this point without drawing
};

struct StrokeFont {
  std::int16_t top = 0;       // font units from the top line down to the baseline: height of capitals
  std::int16_t descent = 0;   // font units below the baseline
  StrokeGlyph glyphs[256];
  std::vector<StrokePoint> points;
};

// Loads a stroked font. Returns 0, or -8 (file not found), -9 (no memory) or -13 (the file
// is malformed); on failure font is left empty.
std::int16_t LoadStrokeFont(const std::string& path, StrokeFont& font);
std::int16_t ParseStrokeFont(std::span<const std::uint8_t> bytes, StrokeFont& font);

// Metrics and drawing at a magnification size (1 to 10), in screen pixels.
int StrokeTextWidth(const StrokeFont& font, int size, std::string_view text);
int StrokeTextHeight(const StrokeFont& font, int size);
// Draws text with its top left corner at (x, y), horizontally.
void DrawStrokeText(const StrokeFont& font, int size, int x, int y, std::string_view text,
                    LineSink sink);

}  // namespace feldwerk::font
