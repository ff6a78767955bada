// The screen's pixels: one palette index per pixel, rows top to bottom.
//
// The graphics library owns the framebuffer and draws into it; a display shows it (the
// window, the browser canvas, a host's own), and the snapshot writes it to a PNG. Nothing
// here draws.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace feldwerk {

struct Rgb {
  std::uint8_t r, g, b;
};

// The standard 16-colour palette, never reprogrammed.
// clang-format off
inline constexpr std::array<Rgb, 16> kPalette16 = {{
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
}};
// clang-format on
// Two-colour modes: black, and one foreground colour for index 1.
inline constexpr std::array<Rgb, 16> kPalette2 = {{{0x00, 0x00, 0x00}, {0xFF, 0xFF, 0xFF}}};

struct Framebuffer {
  int width = 0;
  int height = 0;
  int colours = 16;  // 2, 4 or 16: pixel values are 0 .. colours - 1
  std::array<Rgb, 16> palette = kPalette16;
  // Pixel aspect of a 4:3 screen of this size: the vertical radius of a circle is
  // radius * aspectNum / aspectDen.
  int aspectNum = 1;
  int aspectDen = 1;
  std::vector<std::uint8_t> pixels;  // width * height
  bool dirty = false;                // set by drawing, cleared by a display that shows it

  std::uint8_t* row(int y) { return pixels.data() + static_cast<std::ptrdiff_t>(y) * width; }
  const std::uint8_t* row(int y) const {
    return pixels.data() + static_cast<std::ptrdiff_t>(y) * width;
  }
  Rgb rgb(int x, int y) const { return palette[row(y)[x] & 15]; }
};

}  // namespace feldwerk
