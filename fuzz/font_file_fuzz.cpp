// Fuzz target: the stroked font parser and SetTextStyle on arbitrary font files.
//
// The input is the file. ParseStrokeFont must give 0 with a font whose glyphs and points
// keep the format's promises and whose strokes stay within the width it measures and the
// heights its points may reach, or -9 or -13 with the caller's font as it was. Then the
// bytes are written as TRIP.FNT of a folder of our own (beside a copy of the run folder's
// EGAVGA.DRV) and SetTextStyle loads it: the code must be the parse's, a refused font
// falls back to font 0 at size 1 with the direction asked for, and a font that loads
// draws every code in both directions, anywhere on the screen, without a fault.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <span>
#include <string>

#include <feldwerk/display.h>
#include <feldwerk/graph.h>
#include <feldwerk/settings.h>

#include "fuzz/fuzz_check.h"
#include "fuzz/temp_folder.h"
#include "platform/graph/font.h"
#include "platform/graph/graph_state.h"

using namespace feldwerk;

namespace {

std::string allCodes() {
  std::string s;
  for (int c = 0; c < 256; ++c) s += static_cast<char>(c);
  return s;
}

void checkPromises(const font::StrokeFont& f) {
  FUZZ_CHECK(f.top >= 1 && f.top <= 127 && f.descent >= 0 && f.descent <= 127, "top %d descent %d",
             f.top, f.descent);
  FUZZ_CHECK(f.xScale >= 1 && f.xScale <= 4096 && f.yScale >= 1 && f.yScale <= 4096, "scales %d %d",
             f.xScale, f.yScale);
  for (int c = 0; c < 256; ++c) {
    const font::StrokeGlyph& g = f.glyphs[c];
    FUZZ_CHECK(std::size_t{g.first} + g.count <= f.points.size(), "glyph %d: points %u+%u of %zu",
               c, g.first, g.count, f.points.size());
    FUZZ_CHECK(g.width >= 0 && g.width <= 255, "glyph %d advances %d", c, g.width);
    for (std::size_t i = g.first; i < std::size_t{g.first} + g.count; ++i) {
      const font::StrokePoint& p = f.points[i];
      FUZZ_CHECK(p.x >= 0 && p.x <= g.width && p.y >= -f.top && p.y <= f.top + 2 * f.descent,
                 "glyph %d point (%d, %d)", c, p.x, p.y);
      FUZZ_CHECK(i != g.first || !p.penDown, "glyph %d starts with the pen down", c);
    }
  }
}

// Checks each stroke of a text drawn at (x, y) against the box its points may reach.
struct Bounds {
  long long left, top, right, bottom;
};
void checkLine(void* context, int x1, int y1, int x2, int y2) {
  const Bounds& b = *static_cast<const Bounds*>(context);
  for (const auto& [x, y] : {std::pair{x1, y1}, std::pair{x2, y2}})
    FUZZ_CHECK(x >= b.left && x <= b.right && y >= b.top && y <= b.bottom,
               "stroke point (%d, %d) outside (%lld, %lld)-(%lld, %lld)", x, y, b.left, b.top,
               b.right, b.bottom);
}

void checkDrawing(const font::StrokeFont& f, int size, int x, int y, const std::string& text) {
  const int drawn = size < 1 ? 1 : size > 10 ? 10 : size;
  const double s = drawn * f.yScale / 256.0;
  Bounds b{x, y + static_cast<long long>(std::floor(-f.top * s)) - 1,
           x + font::StrokeTextWidth(f, size, text),
           y + static_cast<long long>(std::ceil((f.top + 2 * f.descent) * s)) + 1};
  font::DrawStrokeText(f, size, x, y, text, font::LineSink{&b, checkLine});
  FUZZ_CHECK(font::StrokeTextHeight(f, size) >= 0, "height %d", font::StrokeTextHeight(f, size));
}

const std::string& folderWithDriver() {
  static const std::string folder = [] {
    std::ifstream in(FELDWERK_RUN_DIR "/EGAVGA.DRV", std::ios::binary);
    const std::string driver((std::istreambuf_iterator<char>(in)),
                             std::istreambuf_iterator<char>());
    FUZZ_CHECK(!driver.empty(), "no EGAVGA.DRV in %s", FELDWERK_RUN_DIR);
    fuzz::writeFile(fuzz::tempFolder() + "/EGAVGA.DRV", driver);
    DisplaySettings settings;
    settings.display = &kHeadlessDisplay;
    std::string why;
    FUZZ_CHECK(display::configure(settings, why), "display: %s", why.c_str());
    InitGraphLibrary();
    std::int16_t vga = driverVga, mode = 2;
    InitGraph(vga, mode, fuzz::tempFolder());
    FUZZ_CHECK(GraphResult() == graphOk, "InitGraph: %s", std::string(GraphFailureText()).c_str());
    return fuzz::tempFolder();
  }();
  return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string codes = allCodes();
  const std::string& folder = folderWithDriver();

  // The parser, on a font that must stay as it is when the file is refused.
  font::StrokeFont f;
  f.top = 99;
  f.points.push_back({1, 2, true});
  f.glyphs[65] = {0, 1, 7};  // "A"
  const std::int16_t parsed = font::ParseStrokeFont(std::span(data, size), f);
  FUZZ_CHECK(parsed == 0 || parsed == graphNoFontMemory || parsed == graphFontInvalid,
             "ParseStrokeFont gave %d", parsed);
  if (parsed != 0) {
    FUZZ_CHECK(f.top == 99 && f.points.size() == 1 && f.glyphs[65].width == 7,
               "a refused file changed the font");
  } else {
    checkPromises(f);
    for (int textSize : {0, 1, 4, 10, 11}) checkDrawing(f, textSize, -7, 30000, codes);
  }

  // The library, from a file.
  fuzz::writeFile(folder + "/TRIP.FNT",
                  std::string_view(reinterpret_cast<const char*>(data), size));
  graph::state().fonts[fontTriplex].reset();
  GraphResult();  // forgets the last run's failure
  const std::int16_t direction = size % 2, textSize = static_cast<std::int16_t>(size % 12);
  SetTextStyle(fontTriplex, direction, textSize);
  const std::int16_t result = GraphResult();
  TextSettings t;
  GetTextSettings(t);
  FUZZ_CHECK(result == parsed, "SetTextStyle gave %d, the parse %d", result, parsed);
  if (result == graphOk)
    FUZZ_CHECK(t.font == fontTriplex && t.direction == direction &&
                   t.charSize == (textSize > 10 ? 10 : textSize),
               "loaded, but settings %d %d %d", t.font, t.direction, t.charSize);
  else
    FUZZ_CHECK(t.font == fontBitmap && t.direction == direction && t.charSize == 1,
               "refused, but settings %d %d %d", t.font, t.direction, t.charSize);
  if (result != graphOk) return 0;
  for (const auto& [x, y] : {std::pair{0, 0}, std::pair{600, 470}, std::pair{-300, 200},
                             std::pair{320, -30000}, std::pair{32767, 32767}}) {
    MoveTo(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y));
    OutText(codes);
  }
  SetTextStyle(fontTriplex, 1 - direction, 10);
  OutText(codes);
  FUZZ_CHECK(TextWidth(codes) >= 0 && TextHeight(codes) >= 0, "negative metrics");
  return 0;
}
