// The snapshot: a framebuffer written as a PNG and read back with libpng gives the same
// size, the mode's palette and every pixel's colour; a path that cannot be written is
// reported and leaves no file.
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include <feldwerk/display.h>

#include "platform/display/display_layer.h"

namespace feldwerk {
namespace {

namespace fs = std::filesystem;

// Draws test patterns into a framebuffer, writes them with WriteSnapshotPng and reads the file
// back through libpng to compare size, palette and pixels. ReadBack carries what the reader found
// to the comparison, which looks up each expected colour through the framebuffer's own palette.
// The failure cases check that a refusal leaves no picture behind, and those with an unwritable
// path also look for temporary files. Each test works in a folder of its own.
struct ReadBack {
  int width = 0;
  int height = 0;
  int bitDepth = 0;
  int colourType = 0;
  int paletteSize = 0;
  std::vector<Rgb> pixels;  // expanded to RGB
};

// Reads path with libpng's simplified interface (expanding the palette) and its header.
bool readPng(const fs::path& path, ReadBack& out) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  out.width = static_cast<int>(image.width);
  out.height = static_cast<int>(image.height);
  // Taken before the format is changed below: at this point the count describes the palette in the
  // file, while the RGB format asks libpng to expand the pixels and needs no colour map.
  out.paletteSize = static_cast<int>(image.colormap_entries);
  image.format = PNG_FORMAT_RGB;
  std::vector<png_byte> rgb(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return false;
  for (std::size_t i = 0; i + 2 < rgb.size(); i += 3)
    out.pixels.push_back({rgb[i], rgb[i + 1], rgb[i + 2]});

  // The file is opened a second time because the simplified interface does not tell the bit depth
  // or colour type stored in the header.
  std::FILE* file = std::fopen(path.c_str(), "rb");
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng reports an error by jumping back to this point, where setjmp then returns a nonzero
  // value. The jump must be set before the first call that reads.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    return false;
  }
  png_init_io(png, file);
  png_read_info(png, info);
  out.bitDepth = png_get_bit_depth(png, info);
  out.colourType = png_get_color_type(png, info);
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(file);
  return true;
}

class SnapshotTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("feldwerk-snapshot-" + std::to_string(getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

// Builds a screen whose pixel is (x + 3 * y) % colours. With 16 colours row 0 starts 0, 1, 2 and
// row 1 starts 3, 4, 5, so a picture with swapped axes or shifted rows does not match. With 2
// colours it becomes a chessboard.
Framebuffer screen(int width, int height, int colours) {
  Framebuffer fb;
  fb.width = width;
  fb.height = height;
  fb.colours = colours;
  fb.palette = colours == 2 ? kPalette2 : kPalette16;
  fb.pixels.resize(static_cast<std::size_t>(width) * height);
  // Every colour in a pattern that tells rows and columns apart.
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) fb.row(y)[x] = static_cast<std::uint8_t>((x + 3 * y) % colours);
  return fb;
}

// The sizes are asserted first because the loop indexes the pixels read by the framebuffer's width
// and height. Differences are counted and reported once, as a separate failure per pixel could run
// to 307200 at 640 x 480. A failed ASSERT leaves only this helper; the calling test goes on.
void expectSamePicture(const Framebuffer& fb, const ReadBack& png) {
  ASSERT_EQ(png.width, fb.width);
  ASSERT_EQ(png.height, fb.height);
  ASSERT_EQ(png.pixels.size(), fb.pixels.size());
  int wrong = 0;
  for (int y = 0; y < fb.height; ++y)
    for (int x = 0; x < fb.width; ++x) {
      Rgb want = fb.rgb(x, y);
      Rgb got = png.pixels[static_cast<std::size_t>(y) * fb.width + x];
      if (want.r != got.r || want.g != got.g || want.b != got.b) ++wrong;
    }
  EXPECT_EQ(wrong, 0) << "pixels of another colour";
}

TEST_F(SnapshotTest, SixteenColourScreenReadsBackPixelForPixel) {
  // The sizes of the modes the adapters offer.
  for (auto [width, height] : {std::pair{640, 480}, {640, 350}, {720, 348}}) {
    Framebuffer fb = screen(width, height, 16);
    fs::path path = dir_ / "screen.png";
    std::string why;
    ASSERT_TRUE(WriteSnapshotPng(fb, path, why)) << why;
    ReadBack png;
    ASSERT_TRUE(readPng(path, png));
    EXPECT_EQ(png.colourType, PNG_COLOR_TYPE_PALETTE);
    EXPECT_EQ(png.bitDepth, 8);
    EXPECT_EQ(png.paletteSize, 16);
    expectSamePicture(fb, png);
    // All three sizes go to the same name, so the folder must hold exactly one entry after each
    // pass.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1)
        << "a temporary file left behind";
  }
}

TEST_F(SnapshotTest, TwoColourScreenHasATwoColourPalette) {
  Framebuffer fb = screen(640, 200, 2);
  fs::path path = dir_ / "cga.png";
  std::string why;
  ASSERT_TRUE(WriteSnapshotPng(fb, path, why)) << why;
  ReadBack png;
  ASSERT_TRUE(readPng(path, png));
  EXPECT_EQ(png.paletteSize, 2);
  expectSamePicture(fb, png);
}

TEST_F(SnapshotTest, StrayValuesShowAsOnTheScreenAndNeverBreakThePalette) {
  // Values above the mode's highest colour show as palette[value & 15], as the window
  // shows them; the palette keeps the mode's colours first.
  Framebuffer fb = screen(6, 1, 2);
  // Masked with 15 these are 0, 1, 7, 15, 1 and 5. Entry 5 is given a colour of its own, so the
  // file's palette is the mode's two colours plus this one, 3 in all: 7 and 15 must add no further
  // entry.
  fb.pixels = {0, 1, 7, 255, 17, 5};
  fb.palette[5] = {0xAA, 0x00, 0x00};
  fs::path path = dir_ / "stray.png";
  std::string why;
  ASSERT_TRUE(WriteSnapshotPng(fb, path, why)) << why;
  ReadBack png;
  ASSERT_TRUE(readPng(path, png));
  EXPECT_EQ(png.paletteSize, 3);
  expectSamePicture(fb, png);
}

TEST_F(SnapshotTest, ReplacesAnOlderSnapshot) {
  fs::path path = dir_ / "again.png";
  std::string why;
  ASSERT_TRUE(WriteSnapshotPng(screen(8, 8, 16), path, why)) << why;
  // Both screens have 64 pixels, so a pixel count could not tell old from new; the width and
  // height can.
  Framebuffer second = screen(16, 4, 16);
  ASSERT_TRUE(WriteSnapshotPng(second, path, why)) << why;
  ReadBack png;
  ASSERT_TRUE(readPng(path, png));
  expectSamePicture(second, png);
}

TEST_F(SnapshotTest, ReportsAPathThatCannotBeWrittenAndLeavesNoFile) {
  std::string why;
  EXPECT_FALSE(WriteSnapshotPng(screen(8, 8, 16), (dir_ / "missing" / "s.png").string(), why));
  EXPECT_NE(why.find("missing"), std::string::npos) << why;
  // Cleared so that the check below proves that the second call gave a reason of its own.
  why.clear();
  EXPECT_FALSE(WriteSnapshotPng(screen(8, 8, 16), dir_.string(), why)) << "a folder's name";
  EXPECT_FALSE(why.empty());
  EXPECT_TRUE(fs::is_directory(dir_));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 0);
  // A temporary file for this path would lie beside the folder, not in it, so the count of entries
  // above would miss it.
  EXPECT_FALSE(fs::exists(dir_.string() + "." + std::to_string(getpid()) + ".part"))
      << "a temporary file left behind";
}

TEST_F(SnapshotTest, RefusesAScreenWithoutPixels) {
  Framebuffer empty;
  std::string why;
  EXPECT_FALSE(WriteSnapshotPng(empty, (dir_ / "e.png").string(), why));
  Framebuffer short_ = screen(8, 8, 16);
  // The size still says 8 x 8, which needs 64 pixels, but only 10 are there. Writing has to be
  // refused before rows are read past the end.
  short_.pixels.resize(10);
  EXPECT_FALSE(WriteSnapshotPng(short_, (dir_ / "e.png").string(), why));
  EXPECT_FALSE(fs::exists(dir_ / "e.png"));
}

}  // namespace
}  // namespace feldwerk
