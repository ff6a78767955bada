// The window display's picture: its place in the window, and the box filter that shrinks
// the screen for a window smaller than it.
//
// The filter maps each axis on its own. A picture of `to` pixels over a screen of `from`
// pixels gives picture pixel i the screen's interval [i * from / to, (i + 1) * from / to);
// counted in units of 1 / to of a screen pixel, that is [i * from, (i + 1) * from), so
// every overlap is a whole number and the weights of a picture pixel sum to from. Across
// both axes a sum stays below 255 times the screen's pixels (under 80 million), far inside
// 32 bits, so the average is exact before its one rounding. The work is some ten operations per
// screen pixel and colour, done only when the screen changed or the window's size did.
//
// Relies on nothing but the framebuffer's layout (framebuffer.h).
#include "window/window_picture.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace feldwerk::window_picture {
namespace {

// For each picture pixel, the screen pixels under it and how much of each: taps first[i]
// to first[i + 1] - 1.
struct Taps {
  std::vector<int> first;
  std::vector<int> source;
  std::vector<std::uint32_t> weight;
};

Taps tapsFor(int from, int to) {
  Taps taps;
  taps.first.reserve(static_cast<std::size_t>(to) + 1);
  for (int i = 0; i < to; ++i) {
    taps.first.push_back(static_cast<int>(taps.source.size()));
    const long long low = static_cast<long long>(i) * from;
    const long long high = low + from;
    for (long long s = low / to; s * to < high; ++s) {
      const long long overlap = std::min(high, (s + 1) * to) - std::max(low, s * to);
      taps.source.push_back(static_cast<int>(s));
      taps.weight.push_back(static_cast<std::uint32_t>(overlap));
    }
  }
  taps.first.push_back(static_cast<int>(taps.source.size()));
  return taps;
}

}  // namespace

Size areaOf(const Framebuffer& fb) {
  return {fb.width, fb.width * 3 / 4};
}

Size minimumWindowOf(Size area) {
  return {area.width * 3 / 4, area.height * 3 / 4};
}

Placement place(Size area, Size window) {
  Placement placed;
  if (area.width <= 0 || area.height <= 0) return placed;
  const int factor = std::min(window.width / area.width, window.height / area.height);
  if (factor >= 1) {
    placed.width = factor * area.width;
    placed.height = factor * area.height;
  } else {
    // The side that limits the picture fills the window; the other keeps the proportions,
    // rounded to nearest.
    placed.shrunk = true;
    const long long across = static_cast<long long>(window.width) * area.height;
    const long long down = static_cast<long long>(window.height) * area.width;
    if (across <= down) {
      placed.width = window.width;
      placed.height = static_cast<int>((across + area.width / 2) / area.width);
    } else {
      placed.height = window.height;
      placed.width = static_cast<int>((down + area.height / 2) / area.height);
    }
    placed.width = std::max(placed.width, 1);
    placed.height = std::max(placed.height, 1);
  }
  placed.x = (window.width - placed.width) / 2;
  placed.y = (window.height - placed.height) / 2;
  return placed;
}

void shrink(const Framebuffer& fb, Size size, std::vector<std::uint32_t>& argb) {
  argb.assign(static_cast<std::size_t>(std::max(size.width, 0)) * std::max(size.height, 0),
              0xFF000000u);
  if (size.width <= 0 || size.height <= 0 || fb.width <= 0 || fb.height <= 0 ||
      fb.pixels.size() < static_cast<std::size_t>(fb.width) * fb.height)
    return;
  const Taps across = tapsFor(fb.width, size.width);
  const Taps down = tapsFor(fb.height, size.height);
  const std::uint32_t total = static_cast<std::uint32_t>(fb.width) * fb.height;

  // One picture row at a time: the screen rows under it summed by their weights, colour by
  // colour, then the columns under each picture pixel.
  std::vector<std::array<std::uint32_t, 3>> rows(static_cast<std::size_t>(fb.width));
  for (int j = 0; j < size.height; ++j) {
    std::fill(rows.begin(), rows.end(), std::array<std::uint32_t, 3>{});
    for (int t = down.first[j]; t < down.first[j + 1]; ++t) {
      const std::uint8_t* row = fb.row(down.source[t]);
      const std::uint32_t w = down.weight[t];
      for (int x = 0; x < fb.width; ++x) {
        const Rgb& c = fb.palette[row[x] & 15];
        rows[x][0] += w * c.r;
        rows[x][1] += w * c.g;
        rows[x][2] += w * c.b;
      }
    }
    std::uint32_t* out = argb.data() + static_cast<std::size_t>(j) * size.width;
    for (int i = 0; i < size.width; ++i) {
      std::array<std::uint32_t, 3> sum{};
      for (int t = across.first[i]; t < across.first[i + 1]; ++t) {
        const std::uint32_t w = across.weight[t];
        for (int k = 0; k < 3; ++k) sum[k] += w * rows[across.source[t]][k];
      }
      std::uint32_t pixel = 0xFF000000u;
      for (int k = 0; k < 3; ++k) pixel |= ((sum[k] + total / 2) / total) << (16 - 8 * k);
      out[i] = pixel;
    }
  }
}

}  // namespace feldwerk::window_picture
