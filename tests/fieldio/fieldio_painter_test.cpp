// ShowField: its exact call sequence, the field geometry in the built-in and the stroked
// fonts, and what ends up on the screen.
#include <string>
#include <vector>

#include "fieldio/field_geometry.h"
#include "fieldio_harness.h"

namespace feldwerk {
namespace {

using testing::callsNamed;
using testing::FieldTest;
using testing::ScreenPixels;
using testing::TraceCapture;

using PainterTest = FieldTest;

TEST_F(PainterTest, MakesTheEightCallsInOrderWithTheWorkedExampleGeometry) {
  TraceCapture capture;
  ShowField(100, 50, 14, 6, "27");
  const std::vector<std::string> expected = {
      "TextWidth \"9\" -> 8", "TextHeight \"Y\" -> 8",
      "SetFillStyle 1 14",    "GetTextSettings -> 0 0 1 0 2",
      "Bar 100 50 156 58",    "TextWidth \"27\" -> 16",
      "MoveTo 137 51",        "OutText \"27\"",
  };
  EXPECT_EQ(capture.lines(), expected);
}

struct GeometryCase {
  const char* name;
  std::uint16_t x, y, width;
  const char* text;
  const char* bar;
  const char* moveTo;
};
// Test names carry the case; a failure names it by its name alone.
void PrintTo(const GeometryCase& c, std::ostream* os) {
  *os << c.name;
}

class PainterGeometryTest : public FieldTest, public ::testing::WithParamInterface<GeometryCase> {};

TEST_P(PainterGeometryTest, PlacesBarAndRightAlignedText) {
  const GeometryCase& c = GetParam();
  TraceCapture capture;
  ShowField(c.x, c.y, 1, c.width, c.text);
  const std::vector<std::string> lines = capture.lines();
  EXPECT_EQ(callsNamed(lines, "Bar"), std::vector<std::string>{c.bar});
  EXPECT_EQ(callsNamed(lines, "MoveTo"), std::vector<std::string>{c.moveTo});
}

// Built-in font at size 1: cw 8, chh 8, text top y + 1; the text's right edge leaves
// cw div 2 = 4 columns of the bar free.
INSTANTIATE_TEST_SUITE_P(
    Font0, PainterGeometryTest,
    ::testing::Values(
        // An empty text paints the bar only; the position is the left edge for width 0.
        GeometryCase{"EmptyText", 10, 20, 6, "", "Bar 10 20 66 28", "MoveTo 63 21"},
        GeometryCase{"WidthZeroIsOneCell", 10, 20, 0, "7", "Bar 10 20 18 28", "MoveTo 7 21"},
        GeometryCase{"LongestInteger", 0, 0, 6, "-32768", "Bar 0 0 56 8", "MoveTo 5 1"},
        // Wider than the field: starts left of x, and left of pixel 0 as a negative edge.
        GeometryCase{"WiderThanField", 8, 40, 2, "12345", "Bar 8 40 32 48", "MoveTo -11 41"},
        // 16-bit arithmetic wraps: a bar reaching past 65535 arrives as a small coordinate.
        GeometryCase{"WrapsModulo65536", 65000, 0, 100, "", "Bar -536 0 272 8", "MoveTo 269 1"}),
    [](const auto& info) { return std::string(info.param.name); });

// The vertical offset by font and character size, as the field geometry defines it.
TEST(FieldGeometry, VerticalOffsetByFontAndSize) {
  struct Row {
    std::int16_t size, font0, font2, other;
  };
  const Row rows[] = {{0, 1, 0, -1},  {1, 1, 0, -1},  {2, 2, -1, -2},
                      {3, 2, -1, -2}, {4, 3, -2, -3}, {10, 6, -5, -6}};
  for (const Row& r : rows) {
    EXPECT_EQ(fieldgeom::verticalOffset(fontBitmap, r.size), r.font0) << "size " << r.size;
    EXPECT_EQ(fieldgeom::verticalOffset(fontSmall, r.size), r.font2) << "size " << r.size;
    EXPECT_EQ(fieldgeom::verticalOffset(fontTriplex, r.size), r.other) << "size " << r.size;
    EXPECT_EQ(fieldgeom::verticalOffset(fontGothic, r.size), r.other) << "size " << r.size;
  }
}

// The offset the painter applies end to end, with whatever font the library could load.
TEST_F(PainterTest, TextTopFollowsTheFontInForce) {
  struct Style {
    std::int16_t font, size, expectedOffset;
  };
  for (const Style s : {Style{fontBitmap, 1, 1}, Style{fontBitmap, 2, 2}, Style{fontSmall, 4, -2},
                        Style{fontTriplex, 4, -3}}) {
    SetTextStyle(s.font, 0, s.size);
    TextSettings settings;
    GetTextSettings(settings);
    static_cast<void>(GraphResult());
    if (settings.font != s.font) {
      ADD_FAILURE() << "font " << s.font << " did not load from " << FELDWERK_RUN_DIR;
      continue;
    }
    TraceCapture capture;
    ShowField(0, 100, 1, 4, "Ag");
    const std::vector<std::string> moves = callsNamed(capture.lines(), "MoveTo");
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0].substr(moves[0].rfind(' ') + 1), std::to_string(100 + s.expectedOffset))
        << "font " << s.font << " size " << s.size;
  }
}

TEST_F(PainterTest, PaintsBarInBackgroundAndTextInDrawingColourLeavingFillBehind) {
  SetFillStyle(fillSolid, 0);
  Bar(0, 0, GetMaxX(), GetMaxY());
  SetColor(15);
  ShowField(100, 50, 14, 6, "27");
  // The fill stays solid in the field's background: a bar drawn afterwards shows it.
  Bar(300, 300, 310, 310);
  // Drawing colour equal to the background: the text vanishes, the bar is still painted.
  SetColor(2);
  ShowField(100, 80, 2, 3, "888");

  const ScreenPixels screen;
  EXPECT_TRUE(screen.all(100, 50, 136, 58, 14)) << "bar left of the text";
  EXPECT_TRUE(screen.any(137, 51, 152, 58, 15)) << "text pixels";
  EXPECT_FALSE(screen.any(137, 51, 152, 58, 0)) << "nothing but bar and text in the field";
  EXPECT_TRUE(screen.all(153, 50, 156, 58, 14)) << "cw div 2 columns free right of the text";
  EXPECT_TRUE(screen.all(99, 50, 99, 58, 0)) << "nothing left of the bar";
  EXPECT_TRUE(screen.all(157, 50, 157, 58, 0)) << "nothing right of the bar";
  EXPECT_TRUE(screen.all(100, 59, 156, 59, 0)) << "nothing below the bar";
  EXPECT_TRUE(screen.all(300, 300, 310, 310, 14)) << "fill left in the field's background";
  EXPECT_TRUE(screen.all(100, 80, 132, 88, 2)) << "invisible text, bar painted";
}

}  // namespace
}  // namespace feldwerk
