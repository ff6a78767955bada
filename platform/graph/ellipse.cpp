// Ellipse outlines and filled sectors of the rasteriser.
//
// One integer midpoint walk gives the boundary pixels of a quadrant; the outline mirrors
// them, the fill spans each row out to the boundary, and a sector keeps the pixels whose
// direction from the centre lies between the directions of its two radii (integer cross
// products against the radii's end points, so fill, arc and radii agree). Angles go through
// a table of sines in 1/65536, so the figures come out the same everywhere.
//
// Limits: radii are clamped to 32767, which keeps every decision value of the walk in 64 bits.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/graph/raster.h"

namespace feldwerk::raster {
namespace {

constexpr int kMaxRadius = 32767;

// sin(d degrees) * 65536 for d = 0 to 90, rounded.
constexpr std::int32_t kSine[91] = {
    0,     1144,  2287,  3430,  4572,  5712,  6850,  7987,  9121,  10252, 11380, 12505, 13626,
    14742, 15855, 16962, 18064, 19161, 20252, 21336, 22415, 23486, 24550, 25607, 26656, 27697,
    28729, 29753, 30767, 31772, 32768, 33754, 34729, 35693, 36647, 37590, 38521, 39441, 40348,
    41243, 42126, 42995, 43852, 44695, 45525, 46341, 47143, 47930, 48703, 49461, 50203, 50931,
    51643, 52339, 53020, 53684, 54332, 54963, 55578, 56175, 56756, 57319, 57865, 58393, 58903,
    59396, 59870, 60326, 60764, 61183, 61584, 61966, 62328, 62672, 62997, 63303, 63589, 63856,
    64104, 64332, 64540, 64729, 64898, 65048, 65177, 65287, 65376, 65446, 65496, 65526, 65536,
};

int mod360(long long degrees) {
  return static_cast<int>(((degrees % 360) + 360) % 360);
}

std::int32_t sine(int degrees) {  // degrees in 0 .. 359
  if (degrees <= 90) return kSine[degrees];
  if (degrees <= 180) return kSine[180 - degrees];
  if (degrees <= 270) return -kSine[degrees - 180];
  return -kSine[360 - degrees];
}

// radius * sin / 65536, rounded half away from zero.
int scaled(int radius, std::int32_t sin16) {
  const std::int64_t p = static_cast<std::int64_t>(radius) * sin16;
  return static_cast<int>(p >= 0 ? (p + 32768) >> 16 : -((-p + 32768) >> 16));
}

struct Vec {
  long long x, y;  // y upwards
};

Vec pointAt(int degrees, int rx, int ry) {
  return {scaled(rx, sine(mod360(degrees + 90))), scaled(ry, sine(degrees))};
}

long long cross(Vec a, Vec b) {
  return a.x * b.y - a.y * b.x;
}

// Calls visit(x, y) for the boundary pixels of the first quadrant, from (0, ry) to (rx, 0),
// x never decreasing and y never increasing.
template <class Visit>
void quadrant(std::int64_t rx, std::int64_t ry, Visit&& visit) {
  if (ry == 0) {
    for (std::int64_t x = 0; x <= rx; ++x) visit(x, 0);
    return;
  }
  const std::int64_t rx2 = rx * rx, ry2 = ry * ry;
  std::int64_t x = 0, y = ry;
  // 4 f(x + 1, y - 1/2) with f(x, y) = ry2 x^2 + rx2 y^2 - rx2 ry2.
  std::int64_t d = 4 * ry2 - 4 * rx2 * ry + rx2;
  while (ry2 * x < rx2 * y) {
    visit(x, y);
    if (d < 0) {
      d += 4 * ry2 * (2 * x + 3);
    } else {
      d += 4 * ry2 * (2 * x + 3) - 8 * rx2 * (y - 1);
      --y;
    }
    ++x;
  }
  // 4 f(x + 1/2, y - 1), written so that no partial sum leaves 64 bits.
  d = ry2 * (2 * x + 1) * (2 * x + 1) - 4 * rx2 * (ry2 - (y - 1) * (y - 1));
  for (;;) {
    visit(x, y);
    if (y == 0) break;
    if (d > 0) {
      d += 4 * rx2 * (3 - 2 * y);
    } else {
      d += 4 * rx2 * (3 - 2 * y) + ry2 * (8 * x + 8);
      ++x;
    }
    --y;
  }
  // A very flat ellipse can reach its last row before its last column.
  for (++x; x <= rx; ++x) visit(x, 0);
}

void plot(Framebuffer& fb, long long x, long long y, std::uint8_t colour) {
  if (x >= 0 && y >= 0 && x < fb.width && y < fb.height) fb.row(static_cast<int>(y))[x] = colour;
}

}  // namespace

int verticalRadius(int r, int aspectNum, int aspectDen) {
  if (r <= 0 || aspectNum <= 0 || aspectDen <= 0) return 0;
  const long long v = (static_cast<long long>(r) * aspectNum * 2 + aspectDen) / (2LL * aspectDen);
  return static_cast<int>(std::min<long long>(v, kMaxRadius));
}

void ellipse(Framebuffer& fb, int cx, int cy, int rx, int ry, std::uint8_t colour) {
  rx = std::clamp(rx, 0, kMaxRadius);
  ry = std::clamp(ry, 0, kMaxRadius);
  const long long x0 = cx, y0 = cy;
  // Entirely off screen: nothing to walk.
  if (x0 + rx < 0 || y0 + ry < 0 || x0 - rx >= fb.width || y0 - ry >= fb.height) return;
  if (x0 - rx >= 0 && y0 - ry >= 0 && x0 + rx < fb.width && y0 + ry < fb.height) {
    // Wholly on the screen: no pixel needs a bounds check.
    std::uint8_t* const centre = fb.row(cy) + cx;
    const std::ptrdiff_t stride = fb.width;
    quadrant(rx, ry, [&](std::int64_t x, std::int64_t y) {
      const std::ptrdiff_t up = -y * stride, down = y * stride;
      centre[up + x] = colour;
      centre[up - x] = colour;
      centre[down + x] = colour;
      centre[down - x] = colour;
    });
    return;
  }
  quadrant(rx, ry, [&](std::int64_t x, std::int64_t y) {
    plot(fb, x0 + x, y0 - y, colour);
    plot(fb, x0 - x, y0 - y, colour);
    plot(fb, x0 + x, y0 + y, colour);
    plot(fb, x0 - x, y0 + y, colour);
  });
}

void sector(Framebuffer& fb, int cx, int cy, int startDeg, int endDeg, int rx, int ry,
            const Fill& fill, const Pen& pen) {
  rx = std::clamp(rx, 0, kMaxRadius);
  ry = std::clamp(ry, 0, kMaxRadius);
  const long long span = static_cast<long long>(endDeg) - startDeg;
  const bool full = span >= 360;
  const int start = mod360(startDeg);
  const int sweep = full ? 360 : mod360(span);
  const Vec s = pointAt(start, rx, ry);
  const Vec e = pointAt(mod360(start + sweep), rx, ry);
  auto inside = [&](Vec p) {
    if (full) return true;
    if (sweep <= 180) return cross(s, p) >= 0 && cross(p, e) >= 0;
    return cross(s, p) >= 0 || cross(p, e) >= 0;
  };
  const long long x0 = cx, y0 = cy;
  const bool visible = !(x0 + rx < 0 || y0 + ry < 0 || x0 - rx >= fb.width || y0 - ry >= fb.height);

  if (visible && sweep > 0) {
    // Per row the distance from the centre column to the outline; one allocation per
    // figure, small beside the rows it fills.
    std::vector<int> halfWidth(static_cast<std::size_t>(ry) + 1, 0);
    quadrant(rx, ry, [&](std::int64_t x, std::int64_t y) {
      halfWidth[static_cast<std::size_t>(y)] = static_cast<int>(x);
    });
    const long long firstRow = std::max<long long>(-ry, -y0);
    const long long lastRow = std::min<long long>(ry, fb.height - 1 - y0);
    for (long long dy = firstRow; dy <= lastRow; ++dy) {
      const int y = static_cast<int>(y0 + dy);
      const int hw = halfWidth[static_cast<std::size_t>(dy < 0 ? -dy : dy)];
      const long long left = std::max<long long>(-hw, -x0);
      const long long right = std::min<long long>(hw, fb.width - 1 - x0);
      if (left > right) continue;  // this row of the figure lies beside the screen
      if (full) {
        fillRect(fb, static_cast<int>(x0 + left), y, static_cast<int>(x0 + right), y, fill);
        continue;
      }
      long long runStart = 0;
      bool inRun = false;
      for (long long dx = left; dx <= right + 1; ++dx) {
        const bool in = dx <= right && inside({dx, -dy});
        if (in && !inRun) runStart = dx;
        if (!in && inRun)
          fillRect(fb, static_cast<int>(x0 + runStart), y, static_cast<int>(x0 + dx - 1), y, fill);
        inRun = in;
      }
    }
    quadrant(rx, ry, [&](std::int64_t x, std::int64_t y) {
      for (int mirror = 0; mirror < 4; ++mirror) {
        const Vec p{mirror & 1 ? -x : x, mirror & 2 ? -y : y};
        if (inside(p)) plot(fb, x0 + p.x, y0 - p.y, pen.colour);
      }
    });
  }
  line(fb, cx, cy, static_cast<int>(x0 + s.x), static_cast<int>(y0 - s.y), pen);
  if (!full && sweep > 0)
    line(fb, cx, cy, static_cast<int>(x0 + e.x), static_cast<int>(y0 - e.y), pen);
}

}  // namespace feldwerk::raster
