// Text of the graphics library: text style and settings, measuring, the current position
// and OutText, in the built-in bitmap font or a stroked font.
//
// The bitmap font (font.h) is drawn here: each glyph pixel becomes a size x size block, so a
// character is 8 * size pixels square. Stroked fonts are loaded through font.h from files
// under InitGraph's path on first use and kept until CloseGraph; their strokes come back
// as lines that are drawn solid and one pixel wide in the drawing colour. Direction 1 turns
// the text a quarter turn counter-clockwise about its top left corner: it reads upwards.
#include <algorithm>
#include <array>
#include <cstring>
#include <new>
#include <string>

#include <feldwerk/graph.h>

#include "platform/graph/data_files.h"
#include "platform/graph/font.h"
#include "platform/graph/graph_state.h"
#include "platform/graph/raster.h"
#include "platform/graph/screen_text.h"
#include "platform/output/trace.h"

namespace feldwerk {
namespace {

using graph::state;

constexpr int kMaxCharSize = 10;
constexpr const char* kFontFiles[graph::kFontCount] = {nullptr, "TRIP.FNT", "LITT.FNT", "SANS.FNT",
                                                       "GOTH.FNT"};

// Size 0 is kept in the settings but measured and drawn as size 1.
int drawnSize(const TextSettings& t) {
  return std::max<int>(t.charSize, 1);
}

const font::StrokeFont* strokeFont(const graph::State& s) {
  return s.text.font == fontBitmap ? nullptr : s.fonts[s.text.font].get();
}

int textWidth(const graph::State& s, std::string_view text) {
  const int size = drawnSize(s.text);
  if (const font::StrokeFont* f = strokeFont(s)) return font::StrokeTextWidth(*f, size, text);
  return 8 * size * static_cast<int>(text.size());
}

int textHeight(const graph::State& s) {
  const int size = drawnSize(s.text);
  if (const font::StrokeFont* f = strokeFont(s)) return font::StrokeTextHeight(*f, size);
  return 8 * size;
}

std::int16_t clampToInt16(int v) {
  return static_cast<std::int16_t>(std::clamp(v, -32768, 32767));
}

// Loads stroked font number n unless it is loaded; returns 0 or the font's error code.
std::int16_t loadFont(graph::State& s, int n) {
  if (s.fonts[n]) return graphOk;
  std::int16_t code;
  std::string where = kFontFiles[n], why;
  try {
    const graph::DataFile data =
        graph::ReadDataFile(s.path, kFontFiles[n], font::kStrokeFileMaxBytes);
    where = data.where;
    why = data.why;
    auto f = std::make_unique<font::StrokeFont>();
    code = font::ParseStrokeFontData(data, *f);
    if (code == graphOk) s.fonts[n] = std::move(f);
  } catch (const std::bad_alloc&) {
    code = graphNoFontMemory;
  }
  switch (code) {
    case graphOk:
      break;
    case graphFontNotFound:  // missing, or no file that can be read
      graph::fail(code, "font file " + why);
      break;
    case graphNoFontMemory:
      graph::fail(code, "no memory for font file " + where);
      break;
    default:
      code = graphFontInvalid;
      graph::fail(code, "font file " + where + " is invalid");
  }
  return code;
}

// A glyph pixel at (tx, ty) of the text's own frame as a block on the screen.
void block(Framebuffer& fb, int x, int y, int tx, int ty, int size, bool vertical,
           std::uint8_t colour) {
  if (size == 1) {
    const int px = vertical ? x + ty : x + tx;
    const int py = vertical ? y - tx : y + ty;
    if (px >= 0 && py >= 0 && px < fb.width && py < fb.height) fb.row(py)[px] = colour;
    return;
  }
  raster::Fill fill = raster::makeFill(fillSolid, colour, 0);
  if (vertical)
    raster::fillRect(fb, x + ty, y - tx - size + 1, x + ty + size - 1, y - tx, fill);
  else
    raster::fillRect(fb, x + tx, y + ty, x + tx + size - 1, y + ty + size - 1, fill);
}

void drawBitmapText(Framebuffer& fb, int x, int y, std::string_view text, int size, bool vertical,
                    std::uint8_t colour) {
  const long long right = static_cast<long long>(x) + 8LL * static_cast<long long>(text.size());
  if (size == 1 && !vertical && x >= 0 && y >= 0 && right <= fb.width && y + 8 <= fb.height) {
    // The common case, wholly on the screen: each glyph row is merged into eight pixels
    // at once through a byte mask, without a branch per pixel.
    static const auto kRowMasks = [] {
      std::array<std::uint64_t, 256> masks{};
      for (int bits = 0; bits < 256; ++bits) {
        std::uint8_t bytes[8];
        for (int b = 0; b < 8; ++b) bytes[b] = (bits & (0x80 >> b)) ? 0xFF : 0x00;
        std::memcpy(&masks[bits], bytes, 8);
      }
      return masks;
    }();
    const std::uint64_t paint = 0x0101010101010101ULL * colour;
    for (int r = 0; r < 8; ++r) {
      std::uint8_t* p = fb.row(y + r) + x;
      for (char c : text) {
        const std::uint64_t mask = kRowMasks[font::kBitmap8x8[static_cast<unsigned char>(c)][r]];
        std::uint64_t pixels;
        std::memcpy(&pixels, p, 8);
        pixels = (pixels & ~mask) | (paint & mask);
        std::memcpy(p, &pixels, 8);
        p += 8;
      }
    }
    return;
  }
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto& glyph = font::kBitmap8x8[static_cast<unsigned char>(text[i])];
    const int left = static_cast<int>(i) * 8 * size;
    for (int r = 0; r < 8; ++r) {
      const std::uint8_t bits = glyph[r];
      if (bits == 0) continue;
      for (int c = 0; c < 8; ++c)
        if (bits & (0x80 >> c)) block(fb, x, y, left + c * size, r * size, size, vertical, colour);
    }
  }
}

struct StrokeTarget {
  Framebuffer* fb;
  raster::Pen pen;
  bool vertical;
  int x, y;  // the text's top left corner
};

void strokeLine(void* context, int x1, int y1, int x2, int y2) {
  auto* t = static_cast<StrokeTarget*>(context);
  if (t->vertical)  // drawn at (0, 0), turned about the corner
    raster::line(*t->fb, t->x + y1, t->y - x1, t->x + y2, t->y - x2, t->pen);
  else
    raster::line(*t->fb, x1, y1, x2, y2, t->pen);
}

}  // namespace

void SetTextStyle(std::int16_t font, std::int16_t direction, std::int16_t size) {
  graph::State& s = state();
  if ((direction != 0 && direction != 1) || size < 0) {
    graph::fail(graphInvalidArgument,
                "SetTextStyle: direction must be 0 or 1 and size 0 or more "
                "(sizes above 10 count as 10)");
  } else if (font < 0 || font >= graph::kFontCount) {
    graph::fail(graphFontNumberInvalid,
                "SetTextStyle: font " + std::to_string(font) + " does not exist (0 to 4)");
    s.text.font = fontBitmap;
    s.text.direction = direction;
    s.text.charSize = 1;
  } else if (font != fontBitmap && loadFont(s, font) != graphOk) {
    s.text.font = fontBitmap;
    s.text.direction = direction;
    s.text.charSize = 1;
  } else {
    s.text.font = font;
    s.text.direction = direction;
    s.text.charSize = std::min<std::int16_t>(size, kMaxCharSize);
  }
  if (trace::on()) trace::Line("SetTextStyle").arg(font).arg(direction).arg(size);
}

void GetTextSettings(TextSettings& settings) {
  settings = state().text;
  if (trace::on())
    trace::Line("GetTextSettings")
        .out(settings.font)
        .out(settings.direction)
        .out(settings.charSize)
        .out(settings.horizontal)
        .out(settings.vertical);
}

std::int16_t TextWidth(std::string_view text) {
  const std::int16_t w = clampToInt16(textWidth(state(), text));
  if (trace::on()) trace::Line("TextWidth").arg(text).out(w);
  return w;
}

std::int16_t TextHeight(std::string_view text) {
  const std::int16_t h = clampToInt16(textHeight(state()));
  if (trace::on()) trace::Line("TextHeight").arg(text).out(h);
  return h;
}

void MoveTo(std::int16_t x, std::int16_t y) {
  graph::State& s = state();
  s.cpX = x;
  s.cpY = y;
  if (trace::on()) trace::Line("MoveTo").arg(x).arg(y);
}

void OutText(std::string_view text) {
  graph::State& s = state();
  if (!s.active) {
    graph::fail(graphNotInitialized, "OutText: graphics mode is not active");
  } else {
    s.fb.dirty = true;
    const bool vertical = s.text.direction == 1;
    const int size = drawnSize(s.text);
    if (const font::StrokeFont* f = strokeFont(s)) {
      StrokeTarget target{&s.fb, raster::Pen{s.pen.colour, raster::kSolidLine, 1}, vertical, s.cpX,
                          s.cpY};
      const int x = vertical ? 0 : s.cpX, y = vertical ? 0 : s.cpY;
      font::DrawStrokeText(*f, size, x, y, text, font::LineSink{&target, strokeLine});
    } else {
      drawBitmapText(s.fb, s.cpX, s.cpY, text, size, vertical, s.pen.colour);
    }
    const int advance = textWidth(s, text);
    if (screen_text::listening() && !text.empty()) {
      const int height = textHeight(s);
      // A text that reads upwards stands on its top left corner, turned.
      screen_text::drawn(vertical
                             ? ScreenArea{s.cpX, s.cpY - advance + 1, s.cpX + height - 1, s.cpY}
                             : ScreenArea{s.cpX, s.cpY, s.cpX + advance - 1, s.cpY + height - 1},
                         text);
    }
    // The position stays a 16-bit coordinate, as callers hand it back in.
    if (vertical)
      s.cpY = clampToInt16(s.cpY - advance);
    else
      s.cpX = clampToInt16(s.cpX + advance);
  }
  if (trace::on()) trace::Line("OutText").arg(text);
}

}  // namespace feldwerk
