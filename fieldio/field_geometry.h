// Field geometry shared by the painter and the text editor: where a field's bar ends and
// where its right-aligned text starts, from the cell metrics of the current font.
//
// Pure arithmetic, no graphics calls: each caller measures cw and chh itself, in the order
// its own call sequence demands. All of it is 16-bit unsigned and wraps modulo 65536; the
// library receives the results as signed 16-bit coordinates.
#pragma once

#include <cstdint>

#include <feldwerk/graph.h>

namespace feldwerk::fieldgeom {

// Right edge of the bar: the field is width + 1 cells wide.
constexpr std::uint16_t barRight(std::uint16_t x, std::uint16_t width, std::uint16_t cw) {
  return static_cast<std::uint16_t>(x + (width + 1u) * cw);
}

// Left edge of a text of textWidth pixels: cw / 2 columns of the bar stay free to its
// right, the rest of the spare cell lies to its left.
constexpr std::uint16_t textLeft(std::uint16_t x, std::uint16_t width, std::uint16_t cw,
                                 std::uint16_t textWidth) {
  return static_cast<std::uint16_t>(barRight(x, width, cw) - textWidth - cw / 2u + 1u);
}

// Vertical offset of the text's top edge from the bar's, by font: the built-in font sits
// a little lower, the stroked fonts reach above their nominal top.
constexpr std::int16_t verticalOffset(std::int16_t font, std::int16_t charSize) {
  const auto half = static_cast<std::int16_t>(static_cast<std::uint16_t>(charSize) / 2u);
  if (font == fontBitmap) return static_cast<std::int16_t>(half + 1);
  if (font == fontSmall) return static_cast<std::int16_t>(-half);
  return static_cast<std::int16_t>(-half - 1);
}

constexpr std::uint16_t textTop(std::uint16_t y, std::int16_t offset) {
  return static_cast<std::uint16_t>(y + offset);
}

// The unsigned coordinates as the library takes them.
constexpr std::int16_t coord(std::uint16_t v) {
  return static_cast<std::int16_t>(v);
}

}  // namespace feldwerk::fieldgeom
