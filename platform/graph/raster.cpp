// Lines, filled rectangles and the fill patterns of the rasteriser.
//
// A line is walked only over the steps whose pixels lie on the screen (solved exactly from
// its Bresenham error term), starting with the exact error of its first visible step, so a
// line from far off screen costs no more than its visible part and clipping never moves a
// pixel; the visible steps then need no bounds checks. Solid thin
// horizontal and vertical lines and solid fills take direct row writes (memset).
#include "platform/graph/raster.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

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

// ceil(a / b) for a >= 0, b > 0.
std::int64_t ceilDiv(std::int64_t a, std::int64_t b) {
  return (a + b - 1) / b;
}

// count thin pixels from (a, b) along major axis a (x when xMajor), all of them on the
// screen, with the error term err of step first (in 0 .. twoN - 1). The position is an
// index, not a pointer, since the step after the last pixel may lead off the buffer.
template <bool xMajor>
void plotRun(Framebuffer& fb, int a, int b, int sa, int sb, std::int64_t first, int count,
             std::int32_t err, std::int32_t twoN, std::int32_t twoM, const Pen& pen) {
  const std::ptrdiff_t width = fb.width;
  const std::ptrdiff_t majorStep = xMajor ? sa : sa * width;
  const std::ptrdiff_t minorStep = xMajor ? sb * width : sb;
  std::uint8_t* const pixels = fb.pixels.data();
  std::ptrdiff_t at = xMajor ? b * width + a : a * width + b;
  const std::uint8_t colour = pen.colour;
  if (pen.pattern == kSolidLine) {
    for (int k = 0; k < count; ++k) {
      pixels[at] = colour;
      at += majorStep;
      err += twoM;
      if (err >= twoN) {
        err -= twoN;
        at += minorStep;
      }
    }
    return;
  }
  for (int k = 0; k < count; ++k) {
    if ((pen.pattern >> (15 - ((first + k) & 15))) & 1) pixels[at] = colour;
    at += majorStep;
    err += twoM;
    if (err >= twoN) {
      err -= twoN;
      at += minorStep;
    }
  }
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

  // Both ends (and so every pixel) on the screen: the walk starts at step 0 with no
  // clipping arithmetic, which matters for the many short strokes of stroked text.
  const std::int64_t a2 = a1 + static_cast<std::int64_t>(da),
                     b2 = b1 + static_cast<std::int64_t>(db);
  if (half == 0 && a1 >= 0 && b1 >= 0 && a1 < aLimit && b1 < bLimit && a2 >= 0 && b2 >= 0 &&
      a2 < aLimit && b2 < bLimit) {
    plotRun<xMajor>(fb, a1, b1, sa, sb, 0, static_cast<int>(n + 1), static_cast<std::int32_t>(n),
                    static_cast<std::int32_t>(2 * n), static_cast<std::int32_t>(2 * m), pen);
    return;
  }

  // Steps i with a1 + sa * i on the screen.
  std::int64_t first = sa > 0 ? -static_cast<std::int64_t>(a1) : a1 - (aLimit - 1);
  std::int64_t last = sa > 0 ? aLimit - 1 - static_cast<std::int64_t>(a1) : a1;
  first = std::max<std::int64_t>(first, 0);
  last = std::min(last, n);

  // The minor offset at step i is q(i) = floor((2 i m + n) / 2n), never decreasing. Keep
  // the steps whose minor coordinate b1 + sb * q(i) (widened by half) is on the screen too.
  const std::int64_t qMin = (sb > 0 ? -static_cast<std::int64_t>(b1) : b1 - (bLimit - 1)) - half;
  const std::int64_t qMax = (sb > 0 ? bLimit - 1 - static_cast<std::int64_t>(b1) : b1) + half;
  if (qMax < 0) return;
  if (qMin > 0) {
    if (m == 0) return;
    first = std::max(first, ceilDiv(2 * n * qMin - n, 2 * m));
  }
  if (m > 0) last = std::min(last, ceilDiv(2 * n * (qMax + 1) - n, 2 * m) - 1);
  if (first > last) return;

  // q and the remainder at the first visible step.
  const std::int64_t twoN = 2 * n, twoM = 2 * m;
  const std::int64_t start = 2 * first * m + n;
  const std::int64_t q = twoN > 0 ? start / twoN : 0;
  std::int64_t err = twoN > 0 ? start % twoN : 0;
  int a = a1 + sa * static_cast<int>(first);
  int b = b1 + sb * static_cast<int>(q);
  const int count = static_cast<int>(last - first + 1);

  if (half == 0) {
    plotRun<xMajor>(fb, a, b, sa, sb, first, count, static_cast<std::int32_t>(err),
                    static_cast<std::int32_t>(twoN), static_cast<std::int32_t>(twoM), pen);
    return;
  }

  for (int k = 0; k < count; ++k) {
    if ((pen.pattern >> (15 - ((first + k) & 15))) & 1) {
      for (int w = b - half; w <= b + half; ++w) {
        if (w < 0 || w >= bLimit) continue;
        if (xMajor)
          fb.row(w)[a] = pen.colour;
        else
          fb.row(a)[w] = pen.colour;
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
