// The screen test's comparison: which pixels count as changed, the rectangle that holds
// them, the difference picture's marks, and where two traces part.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screentest/picture.h"
#include "screentest/report.h"

namespace feldwerk::screentest {
namespace {

Picture filled(int width, int height, std::uint8_t value) {
  return {width, height, std::vector<std::uint8_t>(3 * width * height, value)};
}

void paint(Picture& p, int x, int y, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  std::uint8_t* at = &p.rgb[3 * (y * p.width + x)];
  at[0] = r, at[1] = g, at[2] = b;
}

bool marked(const Picture& p, int x, int y) {
  const std::uint8_t* at = &p.rgb[3 * (y * p.width + x)];
  return at[0] == kChangedColour[0] && at[1] == kChangedColour[1] && at[2] == kChangedColour[2];
}

TEST(ScreenCheck, MarksExactlyTheChangedPixelsAndTheirRectangle) {
  // A red pixel in the expected picture stays unmarked where it did not change: the marks
  // are the only pure red of the difference picture.
  Picture expected = filled(8, 6, 0);
  paint(expected, 0, 0, 255, 0, 0);
  Picture actual = expected;
  paint(actual, 2, 1, 0, 0, 1);  // one channel by one step
  paint(actual, 6, 4, 255, 255, 255);
  const Difference d = Compare(expected, actual);
  EXPECT_EQ(d.changed, 2);
  EXPECT_EQ((std::vector{d.left, d.top, d.right, d.bottom}), (std::vector{2, 1, 6, 4}));
  EXPECT_EQ(RectangleText(d), "x 2 to 6, y 1 to 4 (5 x 4 pixels)");
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 8; ++x)
      EXPECT_EQ(marked(d.marked, x, y), (x == 2 && y == 1) || (x == 6 && y == 4)) << x << "," << y;

  const Difference none = Compare(expected, expected);
  EXPECT_EQ(none.changed, 0);
  EXPECT_EQ((std::vector{none.left, none.top, none.right, none.bottom}), (std::vector{0, 0, 0, 0}));
}

TEST(ScreenCheck, FindsTheFirstLineWhereTwoTracesPart) {
  using Lines = std::vector<std::string>;
  const Lines trace = {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"};
  const struct {
    Lines actual;
    bool differs;
    std::size_t line;
  } cases[] = {
      {trace, false, 0},
      {{"a", "b", "c", "d", "e", "f", "X", "h", "i", "j"}, true, 7},
      {{"a", "b"}, true, 3},                                                // ends early
      {{"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k"}, true, 11},  // goes on
      {{}, true, 1},
  };
  for (const auto& c : cases) {
    const TraceDifference d = CompareTraces(trace, c.actual);
    EXPECT_EQ(d.differs, c.differs) << c.line;
    EXPECT_EQ(d.line, c.line);
  }
  // The excerpt: three lines before the first difference and the lines from it on.
  const TraceDifference d = CompareTraces(trace, cases[1].actual);
  EXPECT_EQ(d.excerptStart, 4u);
  EXPECT_EQ(d.expected, (Lines{"d", "e", "f", "g", "h", "i", "j"}));
  EXPECT_EQ(d.actual, (Lines{"d", "e", "f", "X", "h", "i", "j"}));
}

TEST(ScreenCheck, ThePngFileReadsBackAsThePicture) {
  Picture p = filled(5, 3, 7);
  paint(p, 4, 2, 1, 2, 3);
  const std::vector<std::uint8_t> bytes = EncodePicture(p);
  ASSERT_FALSE(bytes.empty());
  const std::string path = testing::TempDir() + "screen-check-picture.png";
  FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
  Picture read;
  std::string why;
  ASSERT_TRUE(ReadPicture(path, read, why)) << why;
  EXPECT_EQ(read.width, 5);
  EXPECT_EQ(read.height, 3);
  EXPECT_EQ(read.rgb, p.rgb);
  std::remove(path.c_str());
}

}  // namespace
}  // namespace feldwerk::screentest
