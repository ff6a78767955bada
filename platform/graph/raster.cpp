// Lines, filled rectangles and the fill patterns of the rasteriser.
//
// A line is walked only over the steps whose major coordinate lies on the screen, starting
// with the exact Bresenham error of its first visible step, so a line from far off screen
// costs no more than its visible part and clipping never moves a pixel. Solid thin
// horizontal and vertical lines and solid fills take direct row writes (memset).
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/graph/raster.h"

namespace feldwerk::raster {
namespace {

// Patterns 2 to 11, rows top to bottom, bit 7 the leftmost pixel.
constexpr std::uint8_t kPatterns[10][8] = {
    {0xFF, 0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00},  // 2 horizontal lines
    {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80},  // 3 thin slashes
    {0x03, 0x06, 0x0C, 0x18, 0x30, 0x60, 0xC0, 0x81},  // 4 thick slashes
    {0xC0, 0x60, 0x30, 0x18, 0x0C, 0x06, 0x03, 0x81},  // 5 thick backslashes
    {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01},  // 6 thin backslashes
    {0xFF, 0x88, 0x88, 0x88, 0xFF, 0x88, 0x88, 0x88},  // 7 square grid
    {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81},  // 8 diagonal grid
    {0xCC, 0xCC, 0x33, 0x33, 0xCC, 0xCC, 0x33, 0x33},  // 9 checks
    {0x80, 0x00, 0x08, 0x00, 0x80, 0x00, 0x08, 0x00},  // 10 sparse dots
    {0x88, 0x00, 0x22, 0x00, 0x88, 0x00, 0x22, 0x00},  // 11 dense dots
};

void horizontalRun(Framebuffer& fb, int y, int x1, int x2, std::uint8_t colour) {
  if (y < 0 || y >= fb.height) return;
  if (x1 > x2) std::swap(x1, x2);
  x1 = std::max(x1, 0);
  x2 = std::min(x2, fb.width - 1);
  if (x1 <= x2) std::memset(fb.row(y) + x1, colour, static_cast<std::size_t>(x2 - x1 + 1));
}

void verticalRun(Framebuffer& fb, int x, int y1, int y2, std::uint8_t colour) {
  if (x < 0 || x >= fb.width) return;
  if (y1 > y2) std::swap(y1, y2);
  y1 = std::max(y1, 0);
  y2 = std::min(y2, fb.height - 1);
  std::uint8_t* p = fb.row(y1) + x;
  for (int y = y1; y <= y2; ++y, p += fb.width) *p = colour;
}

// The Bresenham walk along major axis a (x when xMajor) with minor axis b.
template <bool xMajor>
void walk(Framebuffer& fb, int a1, int b1, int da, int db, const Pen& pen) {
  const int sa = da < 0 ? -1 : 1;
  const int sb = db < 0 ? -1 : 1;
  const std::int64_t n = std::abs(static_cast<std::int64_t>(da));
  const std::int64_t m = std::abs(static_cast<std::int64_t>(db));
  const int aLimit = xMajor ? fb.width : fb.height;
  const int bLimit = xMajor ? fb.height : fb.width;
  const int half = pen.thickness / 2;

  // Steps i with a1 + sa * i on the screen.
  std::int64_t first = sa > 0 ? -static_cast<std::int64_t>(a1) : a1 - (aLimit - 1);
  std::int64_t last = sa > 0 ? aLimit - 1 - static_cast<std::int64_t>(a1) : a1;
  first = std::max<std::int64_t>(first, 0);
  last = std::min(last, n);
  if (first > last) return;

  // Minor offset at step i: floor((2 i m + n) / 2n), carried as quotient and remainder.
  const std::int64_t twoN = 2 * n;
  const std::int64_t start = 2 * first * m + n;
  std::int64_t q = twoN > 0 ? start / twoN : 0;
  std::int64_t err = twoN > 0 ? start % twoN : 0;
  const std::int64_t twoM = 2 * m;

  int a = a1 + sa * static_cast<int>(first);
  std::int64_t b = b1 + sb * q;
  const bool solid = pen.pattern == kSolidLine;
  for (std::int64_t i = first; i <= last; ++i) {
    if (sb > 0 ? b - half >= bLimit : b + half < 0) break;  // left the screen for good
    if (solid || ((pen.pattern >> (15 - (i & 15))) & 1)) {
      for (std::int64_t k = b - half; k <= b + half; ++k) {
        if (k < 0 || k >= bLimit) continue;
        if (xMajor)
          fb.row(static_cast<int>(k))[a] = pen.colour;
        else
          fb.row(a)[k] = pen.colour;
      }
    }
    a += sa;
    err += twoM;
    if (err >= twoN) {
      err -= twoN;
      b += sb;
    }
  }
}

}  // namespace

Fill makeFill(int pattern, std::uint8_t colour, std::uint8_t background) {
  Fill fill;
  fill.background = background;
  if (pattern <= 0) {
    fill.colour = background;
  } else if (pattern == 1) {
    fill.colour = colour;
  } else {
    fill.colour = colour;
    fill.solid = false;
    std::memcpy(fill.rows, kPatterns[std::min(pattern, 11) - 2], 8);
  }
  return fill;
}

void line(Framebuffer& fb, int x1, int y1, int x2, int y2, const Pen& pen) {
  const int dx = x2 - x1, dy = y2 - y1;
  if (pen.pattern == kSolidLine && pen.thickness <= 1) {
    if (dy == 0) return horizontalRun(fb, y1, x1, x2, pen.colour);
    if (dx == 0) return verticalRun(fb, x1, y1, y2, pen.colour);
  }
  if (std::abs(static_cast<long long>(dx)) >= std::abs(static_cast<long long>(dy)))
    walk<true>(fb, x1, y1, dx, dy, pen);
  else
    walk<false>(fb, y1, x1, dy, dx, pen);
}

void fillRect(Framebuffer& fb, int x1, int y1, int x2, int y2, const Fill& fill) {
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  x1 = std::max(x1, 0);
  y1 = std::max(y1, 0);
  x2 = std::min(x2, fb.width - 1);
  y2 = std::min(y2, fb.height - 1);
  if (x1 > x2 || y1 > y2) return;
  const auto width = static_cast<std::size_t>(x2 - x1 + 1);
  if (fill.solid && x1 == 0 && width == static_cast<std::size_t>(fb.width)) {
    std::memset(fb.row(y1), fill.colour, width * static_cast<std::size_t>(y2 - y1 + 1));
    return;
  }
  for (int y = y1; y <= y2; ++y) {
    std::uint8_t* p = fb.row(y);
    if (fill.solid) {
      std::memset(p + x1, fill.colour, width);
      continue;
    }
    const std::uint8_t bits = fill.rows[y & 7];
    for (int x = x1; x <= x2; ++x)
      p[x] = ((bits >> (7 - (x & 7))) & 1) ? fill.colour : fill.background;
  }
}

}  // namespace feldwerk::raster
