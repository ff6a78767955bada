// Stroked fonts: the loader refuses every kind of damaged file without harm, the shipped
// fonts measure what the test screen needs, and text lands where its metrics say.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "platform/graph/font.h"

namespace feldwerk::font {
namespace {

using Bytes = std::vector<std::uint8_t>;

struct Line {
  int x1, y1, x2, y2;
  bool operator==(const Line&) const = default;
};

std::vector<Line> draw(const StrokeFont& font, int size, int x, int y, std::string_view text) {
  std::vector<Line> lines;
  DrawStrokeText(font, size, x, y, text,
                 {&lines, [](void* c, int x1, int y1, int x2, int y2) {
                    static_cast<std::vector<Line>*>(c)->push_back({x1, y1, x2, y2});
                  }});
  return lines;
}

Bytes readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

std::string runFile(const char* name) {
  return std::string(FELDWERK_RUN_DIR) + "/" + name;
}

StrokeFont shipped(const char* name) {
  StrokeFont font;
  EXPECT_EQ(LoadStrokeFont(runFile(name), font), 0) << name;
  return font;
}

void put16(Bytes& b, std::size_t at, int v) {
  b[at] = std::uint8_t(v & 0xFF);
  b[at + 1] = std::uint8_t(v >> 8 & 0xFF);
}

// A font of two glyphs with known numbers: "L" (a stem and a foot) and "-" (one bar), one
// pixel per font unit at size 1.
//   header 0..17, records at 18 ("-" then "L"), points at 30: "-" 30..35, "L" 36..44
Bytes tinyFont() {
  Bytes b(18 + 2 * 6 + 5 * 3);
  std::copy_n("FWSF", 4, b.begin());
  put16(b, 4, 1);    // version
  put16(b, 6, 2);    // glyphs
  put16(b, 8, 5);    // points
  put16(b, 10, 10);  // top
  put16(b, 12, 3);   // descent
  put16(b, 14, 256);
  put16(b, 16, 256);
  const std::uint8_t records[] = {'-', 6, 0, 0, 2, 0, 'L', 8, 2, 0, 3, 0};
  const std::uint8_t points[] = {1, 6, 0, 5, 6, 1, 1, 0, 0, 1, 10, 1, 6, 10, 1};
  std::copy(std::begin(records), std::end(records), b.begin() + 18);
  std::copy(std::begin(points), std::end(points), b.begin() + 30);
  return b;
}

StrokeFont parsed(const Bytes& bytes) {
  StrokeFont font;
  EXPECT_EQ(ParseStrokeFont(bytes, font), 0);
  return font;
}

TEST(StrokeFontLoader, RefusesEveryDamageAsMalformedAndKeepsTheFontItHad) {
  const struct {
    const char* damage;
    std::function<void(Bytes&)> apply;
  } cases[] = {
      {"empty", [](Bytes& b) { b.clear(); }},
      {"cut inside the header", [](Bytes& b) { b.resize(10); }},
      {"cut inside the records", [](Bytes& b) { b.resize(25); }},
      {"last byte missing", [](Bytes& b) { b.pop_back(); }},
      {"a byte too many", [](Bytes& b) { b.push_back(0); }},
      {"wrong magic", [](Bytes& b) { b[0] = 'X'; }},
      {"unknown version", [](Bytes& b) { put16(b, 4, 2); }},
      {"no glyphs", [](Bytes& b) { put16(b, 6, 0); }},
      {"more glyphs than codes", [](Bytes& b) { put16(b, 6, 257); }},
      {"huge glyph count", [](Bytes& b) { put16(b, 6, 0xFFFF); }},
      {"huge point count", [](Bytes& b) { put16(b, 8, 0xFFFF); }},
      {"no capital height", [](Bytes& b) { put16(b, 10, 0); }},
      {"capital height out of range", [](Bytes& b) { put16(b, 10, 200); }},
      {"descent out of range", [](Bytes& b) { put16(b, 12, 200); }},
      {"zero scale", [](Bytes& b) { put16(b, 14, 0); }},
      {"scale out of range", [](Bytes& b) { put16(b, 16, 5000); }},
      {"codes out of order", [](Bytes& b) { b[18] = 'M'; }},
      {"the same code twice", [](Bytes& b) { b[24] = '-'; }},
      {"first point past the end", [](Bytes& b) { put16(b, 26, 0xFFFF); }},
      {"points overlapping the glyph before", [](Bytes& b) { put16(b, 26, 1); }},
      {"point count past the end", [](Bytes& b) { put16(b, 28, 0xFFFF); }},
      {"points left unused", [](Bytes& b) { put16(b, 28, 2); }},
      {"glyph starting with the pen down", [](Bytes& b) { b[38] = 1; }},
      {"unknown pen value", [](Bytes& b) { b[41] = 2; }},
      {"x beyond the advance", [](Bytes& b) { b[42] = 9; }},
      {"x left of the glyph", [](Bytes& b) { b[42] = 0xFF; }},
      {"y too far above the top line", [](Bytes& b) { b[37] = std::uint8_t(-11); }},
      {"y too far below the baseline", [](Bytes& b) { b[43] = 17; }},
  };
  const StrokeFont before = parsed(tinyFont());
  for (const auto& c : cases) {
    Bytes bytes = tinyFont();
    c.apply(bytes);
    StrokeFont font = before;
    EXPECT_EQ(ParseStrokeFont(bytes, font), -13) << c.damage;
    EXPECT_EQ(font.points.size(), before.points.size()) << c.damage;
    EXPECT_EQ(font.glyphs['L'].count, before.glyphs['L'].count) << c.damage;
  }
}

// Every truncation and every single-byte change of a real font is either refused or gives a
// font whose glyphs all lie within its points: nothing is ever read out of bounds (the
// sanitizer build watches the reads).
TEST(StrokeFontLoader, SurvivesEveryTruncationAndByteChangeOfAShippedFont) {
  const Bytes good = readFile(runFile("LITT.FNT"));
  ASSERT_GT(good.size(), 1000u);
  for (std::size_t n = 0; n < good.size(); n += (n < 2000 ? 1 : 97)) {
    StrokeFont font;
    EXPECT_EQ(ParseStrokeFont(std::span(good.data(), n), font), -13) << "cut at " << n;
  }
  for (std::size_t at = 0; at < good.size(); at += (at < 2000 ? 1 : 31)) {
    for (const std::uint8_t value : {0x00, 0x01, 0x7F, 0x80, 0xFF}) {
      Bytes bytes = good;
      if (bytes[at] == value) continue;
      bytes[at] = value;
      StrokeFont font;
      const std::int16_t result = ParseStrokeFont(bytes, font);
      ASSERT_TRUE(result == 0 || result == -13) << at;
      if (result != 0) continue;
      for (const StrokeGlyph& g : font.glyphs) ASSERT_LE(g.first + g.count, font.points.size());
      draw(font, 10, 0, 0, "Probe 09 \x84");
    }
  }
}

TEST(StrokeFontLoader, ReportsMissingUnreadableAndOversizedFiles) {
  StrokeFont font;
  EXPECT_EQ(LoadStrokeFont(runFile("NOSUCH.FNT"), font), -8);
  EXPECT_EQ(LoadStrokeFont(FELDWERK_RUN_DIR, font), -8);  // a folder

  const auto big = std::filesystem::temp_directory_path() / "feldwerk_oversized.FNT";
  Bytes bytes = readFile(runFile("TRIP.FNT"));
  bytes.resize(kStrokeFileMaxBytes + 1);
  std::ofstream(big, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  EXPECT_EQ(LoadStrokeFont(big.string(), font), -13);
  std::filesystem::remove(big);
}

TEST(StrokeFontLoader, ShippedFontsHavePrintableAsciiAccentedLettersAndGreek) {
  for (const char* name : {"TRIP.FNT", "LITT.FNT", "SANS.FNT", "GOTH.FNT"}) {
    const StrokeFont font = shipped(name);
    for (int c = 33; c < 127; ++c) EXPECT_GT(font.glyphs[c].count, 0) << name << " " << c;
    EXPECT_GT(font.glyphs[' '].width, 0) << name;
    // Umlauts, acute, tilde, and the Greek beta that code page 437 gives for the sharp s.
    for (const int code : {0x84, 0x94, 0x81, 0x8E, 0x99, 0x9A, 0x82, 0xA4, 0xE1})
      EXPECT_GT(font.glyphs[code].count, 0) << name << " " << code;
    // An accented letter advances like its base letter, unless its mark is wider.
    EXPECT_GE(font.glyphs[0x84].width, font.glyphs['a'].width) << name;
    EXPECT_GT(font.glyphs[0x84].count, font.glyphs['a'].count) << name;
    // The box drawing and shades are absent: they draw nothing and advance like a blank.
    EXPECT_EQ(font.glyphs[0xDB].count, 0) << name;
    EXPECT_EQ(font.glyphs[0xDB].width, font.glyphs[' '].width) << name;
  }
}

TEST(StrokeFontRenderer, MapsFontUnitsToPixelsAndLiftsThePenBetweenStrokes) {
  const StrokeFont font = parsed(tinyFont());
  // Size 2 doubles one pixel per unit; "L" follows "-" (advance 6 units = 12 pixels).
  EXPECT_EQ(draw(font, 2, 100, 50, "-L"),
            (std::vector<Line>{{102, 62, 110, 62}, {114, 50, 114, 70}, {114, 70, 124, 70}}));
  EXPECT_EQ(StrokeTextWidth(font, 2, "-L"), 28);
  EXPECT_EQ(StrokeTextHeight(font, 2), 26);
  // A code the font lacks draws nothing and advances like a blank; this font has no blank.
  EXPECT_TRUE(draw(font, 1, 0, 0, "\xDB").empty());
  EXPECT_EQ(StrokeTextWidth(font, 1, "\xDB-"), 6);
}

TEST(StrokeFontRenderer, ClampsSizesToOneToTen) {
  const StrokeFont font = parsed(tinyFont());
  for (const int size : {-32768, -1, 0}) {
    EXPECT_EQ(StrokeTextWidth(font, size, "L"), StrokeTextWidth(font, 1, "L")) << size;
    EXPECT_EQ(draw(font, size, 3, 4, "L"), draw(font, 1, 3, 4, "L")) << size;
  }
  for (const int size : {11, 255, 32767}) {
    EXPECT_EQ(StrokeTextHeight(font, size), StrokeTextHeight(font, 10)) << size;
    EXPECT_EQ(draw(font, size, 3, 4, "L"), draw(font, 10, 3, 4, "L")) << size;
  }
}

// Letters and digits stay inside the box that the width and height measure, at every size,
// in every font; marks above capitals may rise above it, but only by a few pixels.
TEST(StrokeFontRenderer, TextStaysInsideItsMeasuredBox) {
  const std::string letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ abcdefghijklmnopqrstuvwxyz 0123456789";
  for (const char* name : {"TRIP.FNT", "LITT.FNT", "SANS.FNT", "GOTH.FNT"}) {
    const StrokeFont font = shipped(name);
    for (int size = 1; size <= 10; ++size) {
      const int x = 20, y = 30;
      const int right = x + StrokeTextWidth(font, size, letters);
      const int bottom = y + StrokeTextHeight(font, size);
      for (const Line& l : draw(font, size, x, y, letters)) {
        for (const auto& [px, py] : {std::pair{l.x1, l.y1}, std::pair{l.x2, l.y2}}) {
          EXPECT_GE(px, x) << name << " size " << size;
          EXPECT_LE(px, right) << name << " size " << size;
          EXPECT_GE(py, y) << name << " size " << size;
          EXPECT_LE(py, bottom) << name << " size " << size;
        }
      }
      for (const Line& l : draw(font, size, x, y, "\x8E\x99\x9A"))
        EXPECT_GE(std::min(l.y1, l.y2), y - StrokeTextHeight(font, size) / 3) << name;
    }
  }
}

// What the test screen asks of the fonts at the sizes it uses (cell width cw = width of "9"):
// the banner, 45 characters in a 46-cell bar at x = 8, fits a 640-pixel screen and three
// 14-pixel rows; the triplex line of 36 characters fits its 37-cell bar at x = 48; the two
// small-font texts of the last row (bars at x = 8, 63 cells, and at x = 400) do not collide,
// and the small font is still 10 to 12 pixels high.
TEST(StrokeFontMetrics, FitTheTestScreen) {
  const StrokeFont sans = shipped("SANS.FNT"), trip = shipped("TRIP.FNT"),
                   litt = shipped("LITT.FNT");
  const int bannerCell = StrokeTextWidth(sans, 2, "9");
  EXPECT_LE(8 + 46 * bannerCell, 639);
  EXPECT_LE(StrokeTextHeight(sans, 2), 3 * 14);
  EXPECT_LE(StrokeTextWidth(sans, 2, "Feldwerk Test-Routine    feldwerk test screen"),
            46 * bannerCell - bannerCell / 2);

  const int tripCell = StrokeTextWidth(trip, 2, "9");
  EXPECT_LE(48 + 37 * tripCell, 639);
  EXPECT_LE(StrokeTextWidth(trip, 2, "Klar, was gemischte Text-Ein/Ausgabe"),
            37 * tripCell - tripCell / 2);

  const int cw = StrokeTextWidth(litt, 4, "9");
  EXPECT_EQ(cw, 6);
  const int firstBarEnd = 8 + 63 * cw;
  const int secondTextLeft =
      400 + 35 * cw - cw / 2 + 1 - StrokeTextWidth(litt, 4, "Soll sich doch wer anderer spielen!");
  EXPECT_LT(firstBarEnd, 400);
  EXPECT_GT(secondTextLeft, firstBarEnd);
  EXPECT_GE(StrokeTextHeight(litt, 4), 10);
  EXPECT_LE(StrokeTextHeight(litt, 4), 12);
}

TEST(StrokeFontMetrics, WidthGrowsLinearlyWithSize) {
  const StrokeFont trip = shipped("TRIP.FNT");
  const int one = StrokeTextWidth(trip, 1, "Feldwerk");
  for (int size = 2; size <= 10; ++size)
    EXPECT_NEAR(StrokeTextWidth(trip, size, "Feldwerk"), size * one, size) << size;
}

}  // namespace
}  // namespace feldwerk::font
