// The rasteriser's geometry: pixel pictures derived by hand for lines, patterns, fills,
// ellipses and sectors, and the rule that clipping never moves a pixel (every figure drawn
// into a small screen equals the same window of it drawn into a large one).
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/graph/raster.h"

namespace feldwerk::raster {
namespace {

// Checks figures drawn into in-memory screens that start out all zero. Small figures are turned
// into rows of text and compared with a picture written in the test; larger ones are judged by
// single pixels, counts or the extent of what was set. A last group draws the same figure into two
// screens of different size, or far beyond a small one, to test clipping. The tests share no
// state: each makes its own screen, so a pixel that is not 0 comes from the calls in that test, or
// from values the test stored itself.
Framebuffer screen(int width, int height) {
  Framebuffer fb;
  fb.width = width;
  fb.height = height;
  // The cast comes before the multiplication, so the product is formed in size_t and not in int.
  fb.pixels.assign(static_cast<std::size_t>(width) * height, 0);
  return fb;
}

// One character per pixel: '.' 0, '#' 1, 'o' 2, other colours as hex digits.
std::vector<std::string> picture(const Framebuffer& fb) {
  std::vector<std::string> rows;
  for (int y = 0; y < fb.height; ++y) {
    std::string row;
    for (int x = 0; x < fb.width; ++x) {
      // The order of the tests matters: 0, 1 and 2 get their own signs before the digits are used.
      // The mask keeps the index inside the sixteen digits, so a value of 17 would appear as '1'
      // and not read past the string.
      const int v = fb.row(y)[x];
      row += v == 0 ? '.' : v == 1 ? '#' : v == 2 ? 'o' : "0123456789abcdef"[v & 15];
    }
    rows.push_back(row);
  }
  return rows;
}

// The defaults give a solid line one pixel wide in colour 1, which the pictures show as '#'. A
// test names only what it varies, but must give the pattern before it can give a thickness.
Pen pen(std::uint8_t colour = 1, std::uint16_t pattern = kSolidLine, int thickness = 1) {
  return Pen{colour, pattern, thickness};
}

// One line and the picture it must give. The picture also sets the size of the screen, so it needs
// at least one row, and its rows must be equally long.
struct LineCase {
  // Becomes part of the test's name through the lambda at the end of the suite, so it must be
  // unique in the list and hold letters and digits only.
  const char* name;
  int x1, y1, x2, y2;
  std::vector<std::string> expected;
  // GoogleTest finds this friend by argument-dependent lookup and prints the case's name when it
  // reports the parameter.
  friend void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }
};

class LinePicture : public testing::TestWithParam<LineCase> {};

TEST_P(LinePicture, MatchesHandDerivedPixels) {
  const LineCase& c = GetParam();
  Framebuffer fb =
      screen(static_cast<int>(c.expected[0].size()), static_cast<int>(c.expected.size()));
  // Drawn with the default pen; the end points may lie outside the picture, as in the clipped
  // cases.
  line(fb, c.x1, c.y1, c.x2, c.y2, pen());
  EXPECT_EQ(picture(fb), c.expected);
}

// Minor offset at step i of a line with major length n and minor length m:
// floor((2 i m + n) / 2n). For (0,0)-(5,2): 0 0 1 1 2 2.
INSTANTIATE_TEST_SUITE_P(
    Bresenham, LinePicture,
    testing::Values(
        LineCase{"Point", 2, 1, 2, 1, {"....", "..#.", "...."}},
        LineCase{"Horizontal", 1, 1, 4, 1, {"......", ".####.", "......"}},
        LineCase{"HorizontalReversed", 4, 1, 1, 1, {"......", ".####.", "......"}},
        LineCase{"Vertical", 1, 0, 1, 2, {".#.", ".#.", ".#."}},
        LineCase{"Diagonal", 0, 0, 3, 3, {"#...", ".#..", "..#.", "...#"}},
        LineCase{"AntiDiagonal", 3, 0, 0, 3, {"...#", "..#.", ".#..", "#..."}},
        LineCase{"ShallowFiveTwo", 0, 0, 5, 2, {"##....", "..##..", "....##"}},
        LineCase{"ShallowFiveTwoReversed", 5, 2, 0, 0, {"##....", "..##..", "....##"}},
        LineCase{"SteepTwoFive", 0, 0, 2, 5, {"#..", "#..", ".#.", ".#.", "..#", "..#"}},
        // Halves round away from the start: the middle pixel follows the first endpoint.
        LineCase{"TieFromLeft", 0, 0, 2, 1, {"#..", ".##"}},
        LineCase{"TieFromRight", 2, 1, 0, 0, {"##.", "..#"}},
        LineCase{"ClippedAtAllEdges", -3, -3, 10, 10, {"#...", ".#..", "..#."}},
        LineCase{"EntirelyOff", -5, 1, -1, 1, {"...", "..."}},
        LineCase{"FarEndpoints", -30000, 1, 30000, 1, {"...", "###", "..."}}),
    [](const auto& info) { return std::string(info.param.name); });

// The pattern is two pixels on, two off, counted from the first end point. The second line runs
// from x 19 down to 0, so its step 0 is at x 19: 19 and 18 are set, 17 and 16 are not, and x 0 is
// step 19, the second of an off pair. The row therefore begins with two dots.
TEST(LineStyle, PatternStartsAtFirstEndpointAndRepeats) {
  Framebuffer fb = screen(20, 2);
  line(fb, 0, 0, 19, 0, pen(1, kDottedLine));
  line(fb, 19, 1, 0, 1, pen(1, kDottedLine));
  EXPECT_EQ(picture(fb),
            (std::vector<std::string>{"##..##..##..##..##..", "..##..##..##..##..##"}));
}

// The step is x + 3 here, so x 0 is step 3, the last off pixel of the first group, and x 1 and 2
// are steps 4 and 5, which are on. Starting the pattern at the first visible pixel would give
// "##..##..".
TEST(LineStyle, PatternKeepsItsPhaseWhenClipped) {
  Framebuffer fb = screen(8, 1);
  line(fb, -3, 0, 7, 0, pen(1, kDottedLine));  // pixels -3..-1 are steps 0..2 of the pattern
  EXPECT_EQ(picture(fb)[0], ".##..##.");
}

// Thickness 3 adds one pixel on either side of the line: the horizontal one at y 2 covers rows 1
// to 3. The vertical one at x 0 covers columns -1 to 1, of which two are visible. It is drawn
// second, so its colour wins where they cross.
TEST(LineStyle, ThickLinesWidenAcrossTheMajorAxis) {
  Framebuffer fb = screen(6, 5);
  line(fb, 0, 2, 5, 2, pen(1, kSolidLine, 3));
  line(fb, 0, 0, 0, 4, pen(2, kSolidLine, 3));
  EXPECT_EQ(picture(fb),
            (std::vector<std::string>{"oo....", "oo####", "oo####", "oo####", "oo...."}));
}

TEST(FillRect, CornersInAnyOrderInclusiveAndClipped) {
  Framebuffer fb = screen(6, 4);
  // The corners are given bottom right first and still cover x 1 to 4 and y 1 to 2, both ends
  // included.
  fillRect(fb, 4, 2, 1, 1, makeFill(1, 2, 0));
  // Of this rectangle the screen shows a single pixel, (5, 0).
  fillRect(fb, 5, -9, 900, 0, makeFill(1, 1, 0));
  EXPECT_EQ(picture(fb), (std::vector<std::string>{".....#", ".oooo.", ".oooo.", "......"}));
}

TEST(FillRect, EmptyPatternFillsWithTheBackground) {
  Framebuffer fb = screen(3, 1);
  // The screen is filled with 5 beforehand, so the test can tell a fill that writes background 0
  // from one that leaves the pixels alone. Colour 9 must not appear.
  fb.pixels = {5, 5, 5};
  fillRect(fb, 0, 0, 2, 0, makeFill(0, 9, 0));
  EXPECT_EQ(picture(fb)[0], "...");
}

// One screen gets the area in a single fill, the other in three adjoining pieces that begin at x 7
// and y 4. If the pattern started at each rectangle's corner, the pieces would not meet without a
// seam: x 7 is the last column of a four-pixel period, not the first.
TEST(FillRect, PatternsAlignToTheScreenNotTheRectangle) {
  Framebuffer a = screen(16, 8), b = screen(16, 8);
  const Fill checks = makeFill(9, 1, 0);
  fillRect(a, 0, 0, 15, 7, checks);
  fillRect(b, 0, 0, 6, 7, checks);
  fillRect(b, 7, 0, 15, 3, checks);
  fillRect(b, 7, 4, 15, 7, checks);
  EXPECT_EQ(picture(a), picture(b));
  EXPECT_EQ(picture(a)[0], "##..##..##..##..");
  EXPECT_EQ(picture(a)[2], "..##..##..##..##");
}

TEST(FillRect, EveryPatternTwoToElevenIsATextureOfBothColours) {
  for (int p = 2; p <= 11; ++p) {
    Framebuffer fb = screen(8, 8);
    fillRect(fb, 0, 0, 7, 7, makeFill(p, 1, 0));
    int set = 0;
    // The colour is 1 and the background 0, so the sum is the number of set pixels. It must lie
    // strictly between 0 and 64, the size of the screen.
    for (auto v : fb.pixels) set += v;
    EXPECT_GT(set, 0) << "pattern " << p;
    EXPECT_LT(set, 64) << "pattern " << p;
  }
}

TEST(Ellipse, VerticalRadiusOfTheAdapters) {
  struct Case {
    int num, den, r, expected;
  };
  // 4 h / 3 w: VGA 640x480 1/1, EGA 640x350 35/48, CGA 640x200 5/12, Hercules 29/45.
  for (const Case& c :
       {Case{1, 1, 40, 40}, Case{35, 48, 40, 29}, Case{5, 12, 40, 17}, Case{29, 45, 40, 26},
        Case{5, 12, 1, 0}, Case{5, 12, 0, 0}, Case{4, 1, 32767, 32767}})
    EXPECT_EQ(verticalRadius(c.r, c.num, c.den), c.expected)
        << c.num << "/" << c.den << " r " << c.r;
}

TEST(Ellipse, CircleOfRadiusThree) {
  // Midpoint walk of the first quadrant: (0,3) (1,3) (2,2) (3,1) (3,0), mirrored.
  Framebuffer fb = screen(9, 9);
  // The centre is (4, 4), so the circle spans 1 to 7 in both directions and leaves a border of one
  // clear pixel.
  ellipse(fb, 4, 4, 3, 3, 1);
  EXPECT_EQ(picture(fb), (std::vector<std::string>{
                             ".........",
                             "...###...",
                             "..#...#..",
                             ".#.....#.",
                             ".#.....#.",
                             ".#.....#.",
                             "..#...#..",
                             "...###...",
                             ".........",
                         }));
}

// A radius of 0 collapses its axis but still draws. The horizontal line covers x 1 to 7 (4 - 3 to
// 4 + 3) in row 2, and the vertical one stays in column 0, so the figures do not overlap and each
// can be read from the picture.
TEST(Ellipse, FlatAndDegenerateRadii) {
  Framebuffer fb = screen(9, 5);
  ellipse(fb, 4, 0, 0, 0, 1);  // a point
  ellipse(fb, 4, 2, 3, 0, 1);  // a horizontal line
  ellipse(fb, 0, 2, 0, 2, 2);  // a vertical line
  EXPECT_EQ(picture(fb), (std::vector<std::string>{"o...#....", "o........", "o#######.",
                                                   "o........", "o........"}));
}

// A midpoint walk along so flat an ellipse can reach the centre row before x has reached the
// radius, which would cut off the tips. With centre 11 and radius 10 the tips must be at 1 and 21,
// and the pixels beyond them stay clear.
TEST(Ellipse, VeryFlatEllipseReachesItsFullWidth) {
  Framebuffer fb = screen(23, 3);
  ellipse(fb, 11, 1, 10, 1, 1);
  EXPECT_EQ(fb.row(1)[1], 1);
  EXPECT_EQ(fb.row(1)[21], 1);
  EXPECT_EQ(fb.row(1)[0], 0);
  EXPECT_EQ(fb.row(1)[22], 0);
}

TEST(Ellipse, StaysInsideItsBoundingBoxAndTouchesAllFourSides) {
  for (int rx : {1, 2, 5, 17, 40}) {
    for (int ry : {1, 3, 17, 29, 40}) {
      // One spare pixel on each side makes an overshoot visible instead of clipping it away. For
      // rx 5 the screen is 13 wide, the centre is at 6, and the ellipse must span 1 to 11.
      Framebuffer fb = screen(2 * rx + 3, 2 * ry + 3);
      ellipse(fb, rx + 1, ry + 1, rx, ry, 1);
      // The start values lie outside the screen on the wrong side, so the first set pixel replaces
      // them, and an ellipse that drew nothing fails the checks below.
      int minX = fb.width, maxX = -1, minY = fb.height, maxY = -1;
      for (int y = 0; y < fb.height; ++y)
        for (int x = 0; x < fb.width; ++x)
          if (fb.row(y)[x]) {
            minX = std::min(minX, x), maxX = std::max(maxX, x);
            minY = std::min(minY, y), maxY = std::max(maxY, y);
          }
      EXPECT_EQ(minX, 1) << rx << "x" << ry;
      EXPECT_EQ(maxX, 2 * rx + 1) << rx << "x" << ry;
      EXPECT_EQ(minY, 1) << rx << "x" << ry;
      EXPECT_EQ(maxY, 2 * ry + 1) << rx << "x" << ry;
    }
  }
}

// A sweep from start to end in degrees, counter-clockwise with 0 to the right, and its 7 x 7
// picture. The end may be smaller than 0 or larger than 360.
struct SectorCase {
  const char* name;
  int start, end;
  std::vector<std::string> expected;
  friend void PrintTo(const SectorCase& c, std::ostream* os) { *os << c.name; }
};

class SectorPicture : public testing::TestWithParam<SectorCase> {};

// Radius 3 around (3, 3); fill colour 2 ('o'), outline 1 ('#').
TEST_P(SectorPicture, MatchesHandDerivedPixels) {
  const SectorCase& c = GetParam();
  Framebuffer fb = screen(7, 7);
  // The outline is drawn over the fill's edge: in the upper half the radii at 0 and 180 degrees
  // together make the whole centre row '#'.
  sector(fb, 3, 3, c.start, c.end, 3, 3, makeFill(1, 2, 0), pen());
  EXPECT_EQ(picture(fb), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Sectors, SectorPicture,
    testing::Values(
        SectorCase{"UpperHalf",
                   0,
                   180,
                   {"..###..", ".#ooo#.", "#ooooo#", "#######", ".......", ".......", "......."}},
        SectorCase{"FirstQuadrant",
                   0,
                   90,
                   {"...##..", "...#o#.", "...#oo#", "...####", ".......", ".......", "......."}},
        // End angle 361: the whole disc, the full outline and the radius at 0 degrees.
        SectorCase{"FullTurnAndOne",
                   0,
                   361,
                   {"..###..", ".#ooo#.", "#ooooo#", "#oo####", "#ooooo#", ".#ooo#.", "..###.."}},
        // 270 to 360 + 0: the fourth quadrant, named either way.
        SectorCase{"FourthQuadrant",
                   270,
                   360,
                   {".......", ".......", ".......", "...####", "...#oo#", "...#o#.", "...##.."}},
        SectorCase{"FourthQuadrantNegative",
                   -90,
                   0,
                   {".......", ".......", ".......", "...####", "...#oo#", "...#o#.", "...##.."}},
        // An empty sweep draws its one radius.
        SectorCase{"EmptySweep",
                   90,
                   90,
                   {"...#...", "...#...", "...#...", "...#...", ".......", ".......", "......."}}),
    [](const auto& info) { return std::string(info.param.name); });

// The two probes lie 30 pixels right and left of the centre and one row above it, because the
// radius at 0 degrees would cover row 50 itself. The right one is at about 2 degrees, so it falls
// in the opening even for 5 to 355. For 330 to 30 the sweep passes through 0 and fills just the
// right side.
TEST(Sector, TheAnimationWedgesOpenToTheRightAndCloseAtThreeSixtyOne) {
  struct Case {
    int start, end;
    bool rightFilled, leftFilled;
  };
  for (const Case& c :
       {Case{30, 330, false, true}, Case{15, 345, false, true}, Case{5, 355, false, true},
        Case{0, 361, true, true}, Case{330, 30, true, false}}) {
    Framebuffer fb = screen(101, 101);
    sector(fb, 50, 50, c.start, c.end, 40, 40, makeFill(1, 2, 0), pen());
    // Comparing with 2 counts the fill alone; an outline pixel there would be 1.
    EXPECT_EQ(fb.row(49)[80] == 2, c.rightFilled) << c.start << ".." << c.end;
    EXPECT_EQ(fb.row(49)[20] == 2, c.leftFilled) << c.start << ".." << c.end;
    EXPECT_EQ(fb.row(50)[50], 1) << "the centre lies on the radii";
  }
}

TEST(Sector, RadiiEndOnTheArc) {
  Framebuffer fb = screen(101, 101);
  sector(fb, 50, 50, 30, 330, 40, 40, makeFill(1, 2, 0), pen());
  // cos 30 * 40 = 34.6, sin 30 * 40 = 20: the radius ends at (85, 30) and (85, 70).
  EXPECT_EQ(fb.row(30)[85], 1);
  // Rows grow downwards, so 30 degrees ends above the centre at row 30 and 330 degrees below it at
  // row 70.
  EXPECT_EQ(fb.row(70)[85], 1);
  EXPECT_EQ(fb.row(50)[90], 0) << "the arc is open between the radii";
  EXPECT_EQ(fb.row(50)[10], 1) << "the arc is closed opposite the opening";
}

// Draws figure into a 40 x 30 screen and into a 240 x 230 screen shifted by (96, 96) (a
// multiple of 8, so fill patterns line up):
// the small screen must equal that window of the large one pixel for pixel.
template <class Figure>
void expectClippingKeepsPixels(Figure figure, const std::string& what) {
  // Coordinates from -90 to 120 become 6 to 216 in the large screen, so the lines and bars of the
  // random test fit into it whole while the small screen cuts them.
  Framebuffer small = screen(40, 30), large = screen(240, 230);
  // The figure must add the given shift to all its coordinates and draw into the screen it is
  // handed. A failed ASSERT in the loop below leaves this helper only; the calling test goes on
  // with its next figure.
  figure(small, 0, 0);
  figure(large, 96, 96);
  for (int y = 0; y < small.height; ++y)
    for (int x = 0; x < small.width; ++x)
      ASSERT_EQ(small.row(y)[x], large.row(y + 96)[x + 96]) << what << " at " << x << "," << y;
}

TEST(Clipping, NoFigureMovesAPixelAtTheScreenEdges) {
  // The fixed seed repeats the same figures on each run with the same standard library.
  std::mt19937 random(20240511);
  std::uniform_int_distribution<int> coord(-90, 120), radius(0, 60), angle(-400, 800);
  const Fill fill = makeFill(8, 2, 0);
  for (int round = 0; round < 300; ++round) {
    const int x1 = coord(random), y1 = coord(random), x2 = coord(random), y2 = coord(random);
    // Each initialiser is finished before the next begins, so the order of the draws is fixed.
    // Adding or moving one changes all figures after it.
    const int r = radius(random), ry = radius(random), a1 = angle(random), a2 = angle(random);
    // Thickness goes by threes and the pattern by twos, so six rounds include each of the four
    // combinations of width and pattern.
    const int thickness = round % 3 == 0 ? 3 : 1;
    const std::uint16_t pattern = round % 2 ? kSolidLine : kDashedLine;
    const std::string where = std::to_string(x1) + "," + std::to_string(y1) + " " +
                              std::to_string(x2) + "," + std::to_string(y2) + " r " +
                              std::to_string(r) + "/" + std::to_string(ry);
    expectClippingKeepsPixels(
        [&](Framebuffer& fb, int dx, int dy) {
          line(fb, x1 + dx, y1 + dy, x2 + dx, y2 + dy, pen(1, pattern, thickness));
        },
        "line " + where);
    expectClippingKeepsPixels(
        [&](Framebuffer& fb, int dx, int dy) {
          fillRect(fb, x1 + dx, y1 + dy, x2 + dx, y2 + dy, fill);
        },
        "bar " + where);
    expectClippingKeepsPixels(
        [&](Framebuffer& fb, int dx, int dy) { ellipse(fb, x1 + dx, y1 + dy, r, ry, 1); },
        "ellipse " + where);
    expectClippingKeepsPixels(
        [&](Framebuffer& fb, int dx, int dy) {
          sector(fb, x1 + dx, y1 + dy, a1, a2, r, ry, fill, pen(1, pattern, thickness));
        },
        "sector " + where + " " + std::to_string(a1) + ".." + std::to_string(a2));
  }
}

TEST(Clipping, ExtremeCoordinatesAndRadiiDrawOnlyWhatIsVisible) {
  Framebuffer fb = screen(16, 12);
  const Fill fill = makeFill(1, 2, 0);
  line(fb, -32768, -32768, 32767, 32767, pen());
  line(fb, 32767, -32768, -32768, 32767, pen(1, kSolidLine, 3));
  // The far corner is 65534, beyond 16 bits but well within int. The figures drawn after this bar
  // use colours 1 and 2, never 0, so they cannot lower the count of touched pixels at the end.
  fillRect(fb, -32768, -32768, 32767 + 32767, 32767 + 32767, fill);
  ellipse(fb, 8, 6, 32767, 32767, 1);
  ellipse(fb, -32768, 32767, 32767, 32767, 1);
  sector(fb, 8, 6, -32768, 32767, 32767, 32767, fill, pen());
  sector(fb, 32767, -32768, 0, 90, 32767, 32767, fill, pen());
  int touched = 0;
  for (auto v : fb.pixels) touched += v != 0;
  EXPECT_EQ(touched, 16 * 12);  // the bar covered everything; nothing crashed
}

TEST(Clipping, HugeCircleAroundTheScreenShowsItsArcAtTheEdge) {
  // Centre 1000 pixels below a 16 x 12 screen, radius 1005: the top of the circle crosses
  // rows 5 and 6 in the middle of the screen.
  Framebuffer fb = screen(16, 12);
  // The top of the circle is at 1010 - 1005 = 5, at x 8.
  ellipse(fb, 8, 1010, 1005, 1005, 1);
  EXPECT_EQ(fb.row(5)[8], 1);
  int set = 0;
  for (auto v : fb.pixels) set += v;
  // One pixel in each of the 16 columns gives the lower bound, two in each the upper. A filled
  // disc would set rows 5 to 11 as well and come to far more than 32.
  EXPECT_GE(set, 16);
  EXPECT_LE(set, 32);
}

}  // namespace
}  // namespace feldwerk::raster
