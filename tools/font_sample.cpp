// font_sample: a sample sheet of every font at the sizes the test screen uses, written as
// PNG files for a person to look at.
//
//   font_sample FOLDER     writes FOLDER/font_sample.png and FOLDER/font_sample_x2.png
//                          (enlarged twice); FOLDER is made when it is missing
//
// Draws with its own small rasteriser, so the sheet shows the fonts and nothing of the
// graphics library. The two small-font texts of the closing row are placed as the field
// painter places them, with their bars, so a collision between them shows. Reads the
// stroked fonts from the build's run folder and the 8 x 8 font compiled into the library;
// relies on libpng. Exits 0 with both sheets written, 1 when a font cannot be read or a
// sheet cannot be written (saying which), 2 on a wrong command line.
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/graph/font.h"

namespace feldwerk::font {
namespace {

struct Canvas {
  static constexpr int kWidth = 640, kHeight = 480;
  std::vector<std::uint8_t> pixels = std::vector<std::uint8_t>(kWidth * kHeight, 0);
  std::uint8_t colour = 15;

  void plot(int x, int y) {
    if (x >= 0 && x < kWidth && y >= 0 && y < kHeight) pixels[y * kWidth + x] = colour;
  }
  void line(int x1, int y1, int x2, int y2) {  // Bresenham, both ends included
    const int dx = std::abs(x2 - x1), dy = -std::abs(y2 - y1);
    const int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
    for (int err = dx + dy;;) {
      plot(x1, y1);
      if (x1 == x2 && y1 == y2) break;
      const int e2 = 2 * err;
      if (e2 >= dy) err += dy, x1 += sx;
      if (e2 <= dx) err += dx, y1 += sy;
    }
  }
  void bar(int x1, int y1, int x2, int y2) {
    for (int y = y1; y <= y2; ++y)
      for (int x = x1; x <= x2; ++x) plot(x, y);
  }
  void bitmapText(int x, int y, std::string_view text) {
    for (const char c : text) {
      for (int r = 0; r < 8; ++r)
        for (int b = 0; b < 8; ++b)
          if (kBitmap8x8[std::uint8_t(c)][r] & (0x80 >> b)) plot(x + b, y + r);
      x += 8;
    }
  }
  void strokeText(const StrokeFont& font, int size, int x, int y, std::string_view text) {
    DrawStrokeText(font, size, x, y, text, {this, [](void* c, int x1, int y1, int x2, int y2) {
                                              static_cast<Canvas*>(c)->line(x1, y1, x2, y2);
                                            }});
  }
  // A field as the painter lays it out: bar of width + 1 cells, text right-aligned in it.
  void field(const StrokeFont& font, int size, int yOffset, int x, int y, std::uint8_t bk,
             int width, std::string_view text) {
    const int cw = StrokeTextWidth(font, size, "9"), chh = StrokeTextHeight(font, size);
    const std::uint8_t ink = colour;
    colour = bk;
    bar(x, y, x + (width + 1) * cw, y + chh);
    colour = ink;
    strokeText(font, size, x + (width + 1) * cw - StrokeTextWidth(font, size, text) - cw / 2 + 1,
               y + yOffset, text);
  }

  // Writes the sheet enlarged zoom times; false when the file cannot be written.
  bool writePng(const std::string& path, int zoom) const {
    static const std::uint8_t kPalette[16][3] = {
        {0, 0, 0},     {0, 0, 170},    {0, 170, 0},    {0, 170, 170},
        {170, 0, 0},   {170, 0, 170},  {170, 85, 0},   {170, 170, 170},
        {85, 85, 85},  {85, 85, 255},  {85, 255, 85},  {85, 255, 255},
        {255, 85, 85}, {255, 85, 255}, {255, 255, 85}, {255, 255, 255}};
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    // The row lives outside the part that libpng may leave by longjmp on a write error.
    std::vector<std::uint8_t> row(kWidth * zoom * 3);
    bool written = false;
    if (info != nullptr && setjmp(png_jmpbuf(png)) == 0) {
      png_init_io(png, file);
      png_set_IHDR(png, info, kWidth * zoom, kHeight * zoom, 8, PNG_COLOR_TYPE_RGB,
                   PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
      png_write_info(png, info);
      for (int y = 0; y < kHeight * zoom; ++y) {
        for (int x = 0; x < kWidth * zoom; ++x)
          for (int k = 0; k < 3; ++k)
            row[x * 3 + k] = kPalette[pixels[(y / zoom) * kWidth + x / zoom] & 15][k];
        png_write_row(png, row.data());
      }
      png_write_end(png, nullptr);
      written = true;
    }
    png_destroy_write_struct(&png, &info);
    return std::fclose(file) == 0 && written;
  }
};

// The stroked font of that name from the run folder; false when it cannot be read.
bool load(const char* name, StrokeFont& font) {
  const std::string path = std::string(FELDWERK_RUN_DIR) + "/" + name;
  if (LoadStrokeFont(path, font) == 0) return true;
  std::fprintf(stderr, "font_sample: cannot read the font %s\n", path.c_str());
  return false;
}

// Draws the sheet: the 8 x 8 font's 256 codes, then each stroked font at its sizes.
void drawSheet(Canvas& canvas, const StrokeFont& trip, const StrokeFont& litt,
               const StrokeFont& sans, const StrokeFont& goth) {
  canvas.colour = 7;
  for (int row = 0; row < 8; ++row) {
    std::string line;
    for (int c = 0; c < 32; ++c) line += char(row * 32 + c);
    canvas.bitmapText(8, 4 + row * 10, line);
  }
  canvas.colour = 3;
  canvas.bitmapText(280, 4, "Font 0: code page 437, 32 codes a row");
  canvas.bitmapText(280, 14, "INTEGER-Eingabe   27  Status  9");

  const std::string accents =
      "\x84\x94\x81\x8E\x99\x9A\x82\x8A\x88\x89\x85\x83\x86\x8F\x87"
      "\x80\x8B\x8C\x8D\xA1\xA4\xA5\xA0\xA2\xA3\x93\x95\x96\x97\x98\x90";
  canvas.colour = 5;
  canvas.field(sans, 2, -2, 8, 100, 0, 45, "Feldwerk Test-Routine    feldwerk test screen");
  canvas.colour = 13;
  canvas.strokeText(sans, 2, 8, 130, "SANS 2: 0123456789 ABCDEFGHIJKLM abcdefghijklm " + accents);

  canvas.colour = 15;
  canvas.field(trip, 2, -2, 48, 170, 2, 36, "Klar, was gemischte Text-Ein/Ausgabe");
  canvas.colour = 5;
  canvas.field(trip, 2, -2, 96, 200, 10, 22, "im Grafikmodus ist ?!!");
  canvas.colour = 15;
  canvas.strokeText(trip, 2, 8, 230, "TRIP 2: NOPQRSTUVWXYZ nopqrstuvwxyz " + accents);

  canvas.colour = 5;
  canvas.field(litt, 4, -2, 8, 280, 0, 62,
               "P.S.: Das Unterlaengen tw. zu lang sind, habe ich auch gesehen!");
  canvas.field(litt, 4, -2, 400, 280, 0, 34, "Soll sich doch wer anderer spielen!");
  canvas.colour = 14;
  canvas.strokeText(litt, 4, 8, 300,
                    "LITT 4: ABCDEFGHIJKLMNOPQRSTUVWXYZ abcdefghijklmnopqrstuvwxyz 0123456789");
  canvas.strokeText(litt, 4, 8, 316, "!\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~ " + accents);

  canvas.colour = 10;
  canvas.strokeText(goth, 2, 8, 340,
                    "GOTH 2: Gothic ABCDEFGHIJKLMNOPQ abcdefghijklmnopq " + accents);
  canvas.colour = 11;
  canvas.strokeText(sans, 1, 8, 380,
                    "SANS 1: The quick brown fox jumps over the lazy dog 0123456789");
  canvas.strokeText(trip, 1, 400, 380, "TRIP 1: The quick brown fox 0123");
  canvas.strokeText(goth, 3, 8, 400, "GOTH 3 Feldwerk \x8E\x99\x9A\x84\x94\x81");
  canvas.strokeText(trip, 3, 380, 400, accents.substr(0, 12));
  canvas.strokeText(sans, 3, 8, 440, accents.substr(0, 16));
  canvas.strokeText(trip, 3, 330, 440, accents.substr(16));
  const std::string greek = "\xE0\xE1\xE2\xE3\xE4\xE5\xE6\xE7\xE8\xE9\xEA\xEB\xED\xEE";
  canvas.colour = 14;
  canvas.strokeText(litt, 4, 420, 300 + 32, greek);
  canvas.strokeText(sans, 2, 8, 356, greek);
  canvas.strokeText(trip, 2, 220, 356, greek);
  canvas.strokeText(goth, 2, 420, 356, greek);
}

}  // namespace
}  // namespace feldwerk::font

int main(int argc, char** argv) {
  using namespace feldwerk::font;
  if (argc != 2) {
    std::fprintf(stderr, "usage: font_sample FOLDER\n");
    return 2;
  }
  const std::filesystem::path folder(argv[1]);
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (!std::filesystem::is_directory(folder)) {
    std::fprintf(stderr, "font_sample: %s is no folder and cannot be made one\n", argv[1]);
    return 1;
  }
  StrokeFont trip, litt, sans, goth;
  if (!load("TRIP.FNT", trip) || !load("LITT.FNT", litt) || !load("SANS.FNT", sans) ||
      !load("GOTH.FNT", goth))
    return 1;
  Canvas canvas;
  drawSheet(canvas, trip, litt, sans, goth);
  for (auto [name, zoom] : {std::pair{"font_sample.png", 1}, {"font_sample_x2.png", 2}}) {
    const std::string path = (folder / name).string();
    if (!canvas.writePng(path, zoom)) {
      std::fprintf(stderr, "font_sample: cannot write %s\n", path.c_str());
      return 1;
    }
    std::printf("font_sample: %s\n", path.c_str());
  }
  return 0;
}
