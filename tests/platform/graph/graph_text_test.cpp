// Text of the graphics library through graph.h: the bitmap font's pixels, sizes and
// advance, vertical text, stroked fonts loaded once from InitGraph's path, and the
// fallback to font 0 with each font code.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <tuple>

#include <feldwerk/graph.h>

#include "platform/graph/font.h"
#include "tests/platform/graph/graph_fixture.h"

namespace feldwerk {
namespace {

namespace fs = std::filesystem;

// The bitmap font: each glyph bit a size x size block, text advancing 8 * size.
TEST_F(GraphLibrary, BitmapTextMagnifiesAndAdvances) {
  ASSERT_EQ(start(driverVga, 2), driverVga);
  for (std::int16_t size : {1, 2, 3}) {
    SetFillStyle(fillSolid, 2);  // text leaves the pixels of its clear bits alone
    Bar(0, 0, 639, 479);
    SetTextStyle(fontBitmap, 0, size);
    EXPECT_EQ(TextWidth("9"), 8 * size);
    // Four characters of 8 * size each. The height does not depend on the text.
    EXPECT_EQ(TextWidth("Feld"), 32 * size);
    EXPECT_EQ(TextHeight("whatever"), 8 * size);
    MoveTo(5, 7);
    OutText("A");
    // The first call must have moved the current position by 8 * size, or these two characters
    // would land on top of "A". The check below treats the three as one string.
    OutText("g\x81");  // continues where "A" ended
    const std::string text = "Ag\x81";
    for (std::size_t i = 0; i < text.size(); ++i)
      for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c) {
          // The highest bit is the leftmost column. The cast is needed because \x81 is negative
          // where char is signed and would index before the table.
          const bool on = font::kBitmap8x8[static_cast<unsigned char>(text[i])][r] & (0x80 >> c);
          const int x = 5 + (static_cast<int>(i) * 8 + c) * size, y = 7 + r * size;
          ASSERT_EQ(pixel(x, y), on ? 15 : 2) << "char " << i << " row " << r << " col " << c;
          // Together with the check above this tests the first and last pixel of the magnified
          // block. At size 3, character 1, column 2 starts at x = 5 + 10 * 3 = 35 and ends at 37.
          ASSERT_EQ(pixel(x + size - 1, y + size - 1), on ? 15 : 2);
        }
  }
  SetTextStyle(fontBitmap, 0, 0);
  EXPECT_EQ(TextWidth("99"), 16) << "size 0 measures and draws as size 1";
  SetTextStyle(fontBitmap, 0, 25);
  TextSettings t;
  GetTextSettings(t);
  // The settings report the size in use, 10, and not the 25 asked for.
  EXPECT_EQ(t.charSize, 10);
}

TEST_F(GraphLibrary, VerticalTextIsHorizontalTextTurnedAQuarterLeft) {
  ASSERT_EQ(start(driverVga, 2), driverVga);
  for (std::int16_t font : {fontBitmap, fontSans}) {
    // Clears what the previous font left, which would otherwise be compared as well.
    SetFillStyle(fillSolid, 0);
    Bar(0, 0, 639, 479);
    SetTextStyle(font, 0, 1);
    // Measured while the direction is still horizontal, as the loops walk over the horizontal
    // text.
    const int w = TextWidth("Ab"), h = TextHeight("Ab");
    MoveTo(100, 20);
    OutText("Ab");
    SetTextStyle(font, 1, 1);
    MoveTo(300, 200);
    OutText("Ab");
    int on = 0;
    for (int ty = 0; ty < h; ++ty)
      for (int tx = 0; tx < w; ++tx) {
        // Vertical text runs upwards from its position, with the tops of the letters to the left:
        // the pixel 3 along and 2 down, at (103, 22), must equal the one at (302, 197).
        ASSERT_EQ(pixel(100 + tx, 20 + ty), pixel(300 + ty, 200 - tx))
            << font << ": " << tx << "," << ty;
        on += pixel(100 + tx, 20 + ty) != 0;
      }
    // Without this count two empty areas would pass as equal.
    EXPECT_GT(on, 10) << font;
  }
}

TEST_F(GraphLibrary, StrokedFontsLoadOnceAndMeasure) {
  const std::string dir = scratch({"EGAVGA.DRV", "SANS.FNT", "LITT.FNT"});
  ASSERT_EQ(start(driverVga, 2, dir), driverVga);
  SetTextStyle(fontSans, 0, 2);
  EXPECT_EQ(GraphResult(), graphOk) << GraphFailureText();
  TextSettings t;
  GetTextSettings(t);
  EXPECT_EQ(std::tuple(t.font, t.direction, t.charSize), std::tuple(3, 0, 2));
  const int width2 = TextWidth("Feldwerk");
  EXPECT_GT(width2, 0);
  EXPECT_GT(TextHeight("Y"), 0);
  SetTextStyle(fontSans, 0, 4);
  // Twice the size gives twice the width; the tolerance of 8 allows one pixel for each of the
  // eight letters.
  EXPECT_NEAR(TextWidth("Feldwerk"), 2 * width2, 8);
  MoveTo(10, 10);
  OutText("Feldwerk");
  EXPECT_GT(countColour(15), 50);

  // Loaded fonts stay until CloseGraph: the file is not read again.
  fs::remove(fs::path(dir) / "SANS.FNT");
  // Selecting another font in between makes the next call a real change back to the first one,
  // whose file is gone by now.
  SetTextStyle(fontSmall, 0, 1);
  SetTextStyle(fontSans, 0, 1);
  EXPECT_EQ(GraphResult(), graphOk);
  // Closing drops the loaded fonts. After the restart with the same directory the font has to be
  // read again, and this time the call reports it as not found.
  CloseGraph();
  ASSERT_EQ(start(driverVga, 2, dir), driverVga);
  SetTextStyle(fontSans, 0, 1);
  EXPECT_EQ(GraphResult(), graphFontNotFound);
}

struct FontFailure {
  const char* name;
  std::int16_t font, direction, size;
  const char* sansFile;  // contents of SANS.FNT; nullptr: none
  std::int16_t code;
  friend void PrintTo(const FontFailure& c, std::ostream* os) { *os << c.name; }
};

// GraphLibrary is already a test fixture, so the parameter comes from WithParamInterface;
// TestWithParam would add a second testing::Test base.
class FontFallback : public GraphLibrary, public testing::WithParamInterface<FontFailure> {};

TEST_P(FontFallback, GivesFontZeroSizeOneInTheRequestedDirection) {
  const FontFailure& c = GetParam();
  const std::string dir = scratch({"EGAVGA.DRV"});
  // Tests the pointer, not the text: "" still writes an empty file, which must give
  // graphFontInvalid, while nullptr writes none and must give graphFontNotFound.
  if (c.sansFile) write("SANS.FNT", c.sansFile);
  ASSERT_EQ(start(driverVga, 2, dir), driverVga);
  // Size 3 is set first so that the size 1 seen afterwards must come from the fallback and is not
  // a leftover.
  SetTextStyle(fontBitmap, 0, 3);
  SetTextStyle(c.font, c.direction, c.size);
  EXPECT_EQ(GraphResult(), c.code);
  TextSettings t;
  GetTextSettings(t);
  EXPECT_EQ(std::tuple(t.font, t.direction, t.charSize), std::tuple(0, c.direction, 1));
  EXPECT_EQ(TextWidth("9"), 8);
  // A font number outside the range has no file to name, so the text is checked for the file's
  // name just in the other cases.
  if (c.code != graphFontNumberInvalid) {
    EXPECT_NE(std::string(GraphFailureText()).find("SANS.FNT"), std::string::npos);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Codes, FontFallback,
    testing::Values(FontFailure{"FileMissing", fontSans, 0, 2, nullptr, graphFontNotFound},
                    FontFailure{"FileMissingVertical", fontSans, 1, 4, nullptr, graphFontNotFound},
                    FontFailure{"FileMalformed", fontSans, 0, 2, "FWSF\x01", graphFontInvalid},
                    FontFailure{"FileEmpty", fontSans, 1, 2, "", graphFontInvalid},
                    FontFailure{"NumberAboveFour", 5, 1, 2, nullptr, graphFontNumberInvalid},
                    FontFailure{"NegativeNumber", -1, 0, 2, nullptr, graphFontNumberInvalid}),
    [](const auto& info) { return std::string(info.param.name); });

// Unlike a font that cannot be loaded, a refused direction or size changes nothing: the style set
// first, with size 2, is still there after both calls.
TEST_F(GraphLibrary, SetTextStyleRefusesDirectionAndSizeItCannotDraw) {
  ASSERT_EQ(start(driverVga, 2), driverVga);
  SetTextStyle(fontBitmap, 0, 2);
  SetTextStyle(fontBitmap, 2, 1);
  EXPECT_EQ(GraphResult(), graphInvalidArgument);
  SetTextStyle(fontBitmap, 0, -1);
  EXPECT_EQ(GraphResult(), graphInvalidArgument);
  TextSettings t;
  GetTextSettings(t);
  EXPECT_EQ(std::tuple(t.font, t.direction, t.charSize), std::tuple(0, 0, 2));
}

// The failure text says what the call accepts: any size from 0, those above 10 as 10.
TEST_F(GraphLibrary, SetTextStyleFailureTextSaysWhatSizesItTakes) {
  ASSERT_EQ(start(driverVga, 2), driverVga);
  SetTextStyle(fontBitmap, 0, -1);
  EXPECT_EQ(GraphResult(), graphInvalidArgument);
  // The text is read after GraphResult, so fetching the code must not clear it.
  EXPECT_EQ(GraphFailureText(),
            "SetTextStyle: direction must be 0 or 1 and size 0 or more (sizes above 10 count "
            "as 10)");
  // The largest 16-bit size is accepted and drawn as 10, which makes one character 80 pixels wide.
  SetTextStyle(fontBitmap, 0, 32767);
  EXPECT_EQ(GraphResult(), graphOk);
  TextSettings t;
  GetTextSettings(t);
  EXPECT_EQ(t.charSize, 10);
  EXPECT_EQ(TextWidth("9"), 80);
}

}  // namespace
}  // namespace feldwerk
