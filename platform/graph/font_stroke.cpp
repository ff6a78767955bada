// Stroked fonts: the font file loader and the text renderer (see font.h for the file format).
//
// A font file is untrusted input. The parser checks the whole file against the sizes its
// header claims before it allocates anything, allocates at most the points that fit in a
// file of kStrokeFileMaxBytes, checks every record and every point, and builds the font
// aside, so a refused file leaves the caller's font as it was. It never reads past the
// bytes it is given.
//
// The renderer scales font units to pixels with integer arithmetic only (the scale is in
// 1/256 pixel), rounding to nearest, and hands each stroke segment to a LineSink; it does
// no clipping of its own, that is the sink's business.
#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <new>

#include <feldwerk/graph.h>

#include "platform/graph/font.h"

namespace feldwerk::font {
namespace {

constexpr std::size_t kHeaderBytes = 18, kRecordBytes = 6, kPointBytes = 3;
constexpr int kMaxScale = 4096;

std::uint16_t u16(std::span<const std::uint8_t> b, std::size_t at) {
  return std::uint16_t(b[at] | b[at + 1] << 8);
}

int clampSize(int size) {
  return std::clamp(size, 1, 10);
}

// units * size * scale / 256, rounded to nearest (halves upwards); exact in 64 bits for any
// int units at the clamped sizes and the checked scales.
std::int64_t toPixels(std::int64_t units, int size, int scale) {
  return (units * size * scale + 128) >> 8;  // arithmetic shift: floor division
}

int toInt(std::int64_t v) {
  return int(std::clamp<std::int64_t>(v, std::numeric_limits<int>::min(),
                                      std::numeric_limits<int>::max()));
}

std::int16_t parseInto(std::span<const std::uint8_t> b, StrokeFont& font) {
  if (b.size() < kHeaderBytes || std::memcmp(b.data(), "FWSF", 4) != 0 || u16(b, 4) != 1)
    return graphFontInvalid;
  const std::size_t glyphCount = u16(b, 6), pointCount = u16(b, 8);
  const int top = u16(b, 10), descent = u16(b, 12), xScale = u16(b, 14), yScale = u16(b, 16);
  if (glyphCount < 1 || glyphCount > 256 || top < 1 || top > 127 || descent > 127 || xScale < 1 ||
      xScale > kMaxScale || yScale < 1 || yScale > kMaxScale)
    return graphFontInvalid;
  if (b.size() != kHeaderBytes + kRecordBytes * glyphCount + kPointBytes * pointCount)
    return graphFontInvalid;

  font.top = std::int16_t(top);
  font.descent = std::int16_t(descent);
  font.xScale = std::int16_t(xScale);
  font.yScale = std::int16_t(yScale);
  font.points.resize(pointCount);

  const std::size_t pointsAt = kHeaderBytes + kRecordBytes * glyphCount;
  bool present[256] = {};
  int previousCode = -1;
  std::size_t nextPoint = 0;
  for (std::size_t g = 0; g < glyphCount; ++g) {
    const std::size_t at = kHeaderBytes + kRecordBytes * g;
    const int code = b[at], advance = b[at + 1];
    const std::size_t first = u16(b, at + 2), count = u16(b, at + 4);
    // Glyphs in ascending code order, their points one after the other, all used.
    if (code <= previousCode || first != nextPoint || count > pointCount - first)
      return graphFontInvalid;
    for (std::size_t i = first; i < first + count; ++i) {
      const std::size_t p = pointsAt + kPointBytes * i;
      const int x = std::int8_t(b[p]), y = std::int8_t(b[p + 1]), pen = b[p + 2];
      if (x < 0 || x > advance || y < -top || y > top + 2 * descent || pen > 1 ||
          (i == first && pen != 0))
        return graphFontInvalid;
      font.points[i] = {std::int8_t(x), std::int8_t(y), pen == 1};
    }
    font.glyphs[code] = {std::uint32_t(first), std::uint16_t(count), std::int16_t(advance)};
    present[code] = true;
    previousCode = code;
    nextPoint = first + count;
  }
  if (nextPoint != pointCount) return graphFontInvalid;

  const std::int16_t blank = present[0x20] ? font.glyphs[0x20].width : 0;
  for (int code = 0; code < 256; ++code)
    if (!present[code]) font.glyphs[code] = {0, 0, blank};
  return graphOk;
}

}  // namespace

std::int16_t ParseStrokeFont(std::span<const std::uint8_t> bytes, StrokeFont& font) {
  try {
    auto parsed = std::make_unique<StrokeFont>();
    const std::int16_t result = parseInto(bytes, *parsed);
    if (result == graphOk) font = std::move(*parsed);
    return result;
  } catch (const std::bad_alloc&) {
    return graphNoFontMemory;
  }
}

std::int16_t ParseStrokeFontData(const graph::DataFile& data, StrokeFont& font) {
  switch (data.status) {
    case graph::DataFileStatus::found:
      return ParseStrokeFont(data.bytes(), font);
    case graph::DataFileStatus::missing:
    case graph::DataFileStatus::unusable:
      return graphFontNotFound;
    case graph::DataFileStatus::tooLarge:
      return graphFontInvalid;
    case graph::DataFileStatus::noMemory:
      break;
  }
  return graphNoFontMemory;
}

std::int16_t LoadStrokeFont(const std::string& path, StrokeFont& font) {
  return ParseStrokeFontData(graph::ReadDataFileAt(path, kStrokeFileMaxBytes), font);
}

int StrokeTextWidth(const StrokeFont& font, int size, std::string_view text) {
  std::int64_t units = 0;
  for (const char c : text) units += font.glyphs[std::uint8_t(c)].width;
  return toInt(toPixels(units, clampSize(size), font.xScale));
}

int StrokeTextHeight(const StrokeFont& font, int size) {
  return toInt(toPixels(font.top + font.descent, clampSize(size), font.yScale));
}

void DrawStrokeText(const StrokeFont& font, int size, int x, int y, std::string_view text,
                    LineSink sink) {
  size = clampSize(size);
  std::int64_t pen = 0;  // font units from the left edge of the text
  int lastX = x, lastY = y;
  for (const char c : text) {
    const StrokeGlyph& glyph = font.glyphs[std::uint8_t(c)];
    for (std::size_t i = glyph.first; i < std::size_t(glyph.first) + glyph.count; ++i) {
      const StrokePoint& p = font.points[i];
      const int px = toInt(x + toPixels(pen + p.x, size, font.xScale));
      const int py = toInt(y + toPixels(p.y, size, font.yScale));
      if (p.penDown) sink.line(sink.context, lastX, lastY, px, py);
      lastX = px;
      lastY = py;
    }
    pen += glyph.width;
  }
}

}  // namespace feldwerk::font
