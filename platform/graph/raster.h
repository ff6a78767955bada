// The rasteriser of the graphics library (internal): lines, filled rectangles, ellipses and
// filled sectors, drawn into a palette-index framebuffer.
//
// Pure drawing: no library state, no trace, no errors. Every function clips at the edges of
// the framebuffer pixel by pixel, so coordinates may lie anywhere in the int range that
// 16-bit callers can produce (sums of two 16-bit values included) and the pixels that land
// on the screen are exactly those of the unclipped figure. Corners and endpoints are
// inclusive. Colours are written as given; mapping a colour to the mode is the caller's job.
// Callers set the framebuffer's dirty flag.
#pragma once

#include <cstdint>

#include <feldwerk/framebuffer.h>

namespace feldwerk::raster {

// Pattern bits of a line, bit 15 for its first pixel, repeating every 16 pixels.
inline constexpr std::uint16_t kSolidLine = 0xFFFF;
inline constexpr std::uint16_t kDottedLine = 0xCCCC;  // two on, two off
inline constexpr std::uint16_t kCentreLine = 0xFC78;  // long dash, short dash
inline constexpr std::uint16_t kDashedLine = 0xF8F8;  // five on, three off

struct Pen {
  std::uint8_t colour = 15;
  std::uint16_t pattern = kSolidLine;
  int thickness = 1;  // 1, or 3: three pixels wide across the line's major direction
};

// An area fill: an 8 x 8 pattern aligned to the screen (row y & 7, bit 7 - (x & 7)); set
// bits take colour, clear bits background. solid skips the pattern.
struct Fill {
  std::uint8_t colour = 15;
  std::uint8_t background = 0;
  bool solid = true;
  std::uint8_t rows[8] = {};
};

// The fill patterns 0 to 11: 0 all background, 1 solid, 2 to 11 textures.
Fill makeFill(int pattern, std::uint8_t colour, std::uint8_t background);

// Bresenham line from (x1, y1) to (x2, y2). The pattern starts at (x1, y1); the pixel on the
// minor axis at step i along the major axis is rounded to nearest with halves away from
// the start, so a line and its clipped part always share their pixels.
void line(Framebuffer& fb, int x1, int y1, int x2, int y2, const Pen& pen);

// Rectangle with corners (x1, y1) and (x2, y2) in any order, filled.
void fillRect(Framebuffer& fb, int x1, int y1, int x2, int y2, const Fill& fill);

// The vertical radius that makes a circle of radius r look round: r * num / den, rounded.
int verticalRadius(int r, int aspectNum, int aspectDen);

// Outline of the ellipse centred at (cx, cy) with radii rx, ry >= 0 (midpoint algorithm),
// one pixel wide. Radii 0 give a line or a single pixel.
void ellipse(Framebuffer& fb, int cx, int cy, int rx, int ry, std::uint8_t colour);

// A sector of that ellipse from startDeg counter-clockwise to endDeg (degrees, 0 pointing
// right, any values): filled with fill, its arc drawn in colour, its two radii with pen.
// The point at angle a is (cx + rx cos a, cy - ry sin a). When endDeg - startDeg is 360 or
// more the sector is the whole ellipse, outlined by the full ellipse and the radius at
// startDeg. Otherwise the sweep is (endDeg - startDeg) mod 360, so 330 to 30 sweeps 60
// degrees through 0; a sweep of 0 draws the one radius.
void sector(Framebuffer& fb, int cx, int cy, int startDeg, int endDeg, int rx, int ry,
            const Fill& fill, const Pen& pen);

}  // namespace feldwerk::raster
