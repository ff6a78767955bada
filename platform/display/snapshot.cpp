// The snapshot: the framebuffer as an 8-bit palette PNG, written with libpng.
//
// Relies on libpng's classic interface, whose errors arrive by longjmp: everything that
// runs under setjmp is plain C data, prepared beforehand, so no destructor is skipped.
// The image goes to a temporary file beside the target that is renamed into place, so a
// failed write never leaves a half PNG under the asked-for name.
#include <png.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

#include <feldwerk/display.h>

#include "platform/display/display_layer.h"

namespace feldwerk {
namespace {

struct PngJob {
  std::FILE* file;
  int width;
  int height;
  const png_color* palette;
  int paletteSize;
  png_bytep* rows;
  char message[256];
};

void pngError(png_structp png, png_const_charp message) {
  auto* job = static_cast<PngJob*>(png_get_error_ptr(png));
  std::snprintf(job->message, sizeof job->message, "%s", message);
  png_longjmp(png, 1);
}

void pngWarning(png_structp, png_const_charp) {}

// Plain C under setjmp: returns false with job.message set on failure.
bool writePng(PngJob& job) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &job, pngError, pngWarning);
  if (png == nullptr) {
    std::snprintf(job.message, sizeof job.message, "libpng could not start");
    return false;
  }
  png_infop info = png_create_info_struct(png);
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    if (job.message[0] == '\0') std::snprintf(job.message, sizeof job.message, "libpng failed");
    return false;
  }
  png_init_io(png, job.file);
  png_set_IHDR(png, info, static_cast<png_uint_32>(job.width), static_cast<png_uint_32>(job.height),
               8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_set_PLTE(png, info, job.palette, job.paletteSize);
  png_write_info(png, info);
  png_write_image(png, job.rows);
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

bool WriteSnapshotPng(const Framebuffer& fb, const std::string& path, std::string& why) {
  if (fb.width <= 0 || fb.height <= 0 ||
      fb.pixels.size() < static_cast<std::size_t>(fb.width) * fb.height) {
    why = "the screen has no pixels";
    return false;
  }
  // Each pixel shows as the screen shows it, palette[value & 15]. The PNG's palette holds
  // the mode's colours, then any other colour a stray value shows, so a two-colour mode
  // gives a two-colour PNG.
  int colours = std::clamp(fb.colours, 1, 16);
  std::array<bool, 16> shown{};
  for (std::uint8_t v : fb.pixels) shown[v & 15] = true;
  png_color palette[16];
  int paletteSize = 0;
  std::array<png_byte, 16> entryOfValue{};
  for (int value = 0; value < 16; ++value) {
    if (value >= colours && !shown[value]) continue;
    const Rgb& c = fb.palette[value];
    int entry = 0;
    while (entry < paletteSize &&
           (palette[entry].red != c.r || palette[entry].green != c.g || palette[entry].blue != c.b))
      ++entry;
    if (entry == paletteSize) palette[paletteSize++] = {c.r, c.g, c.b};
    entryOfValue[value] = static_cast<png_byte>(entry);
  }
  std::vector<png_byte> indices(fb.pixels.size());
  std::transform(fb.pixels.begin(), fb.pixels.end(), indices.begin(),
                 [&](std::uint8_t v) { return entryOfValue[v & 15]; });
  std::vector<png_bytep> rows(fb.height);
  for (int y = 0; y < fb.height; ++y)
    rows[y] = indices.data() + static_cast<std::size_t>(y) * fb.width;

  // Named after the process, so that two programs writing one snapshot never share it.
  std::string temporary = path + "." + std::to_string(getpid()) + ".part";
  std::FILE* file = std::fopen(temporary.c_str(), "wb");
  if (file == nullptr) {
    why = "cannot create " + temporary + ": " + std::strerror(errno);
    return false;
  }
  PngJob job{file, fb.width, fb.height, palette, paletteSize, rows.data(), {}};
  bool written = writePng(job);
  bool closed = std::fclose(file) == 0;
  if (!written || !closed) {
    why = written ? std::string("cannot write ") + temporary + ": " + std::strerror(errno)
                  : std::string(job.message);
    std::remove(temporary.c_str());
    return false;
  }
  if (std::rename(temporary.c_str(), path.c_str()) != 0) {
    why = "cannot rename " + temporary + " to " + path + ": " + std::strerror(errno);
    std::remove(temporary.c_str());
    return false;
  }
  return true;
}

}  // namespace feldwerk
