// The snapshot: the framebuffer as an 8-bit palette PNG, encoded with libpng into memory
// (EncodeSnapshotPng), then written as a whole (WriteFileAtomically, atomic_write.h), so a
// failed write never leaves a half PNG under the asked-for name nor in place of an earlier
// one, and a link at the path is followed only where the system would follow it.
//
// Relies on libpng's classic interface, whose errors arrive by longjmp: everything that
// runs under setjmp is plain C data, prepared beforehand, so no destructor is skipped.
#include "platform/output/snapshot.h"

#include <png.h>

#include <algorithm>
#include <array>
#include <csetjmp>
#include <cstdio>
#include <new>
#include <vector>

#include "platform/system/atomic_write.h"

namespace feldwerk {
namespace {

struct PngJob {
  int width;
  int height;
  const png_color* palette;
  int paletteSize;
  png_bytep* rows;
  std::vector<std::uint8_t>* bytes;  // the encoded file, appended to
  char message[256];
};

void pngError(png_structp png, png_const_charp message) {
  auto* job = static_cast<PngJob*>(png_get_error_ptr(png));
  std::snprintf(job->message, sizeof job->message, "%s", message);
  png_longjmp(png, 1);
}

void pngWarning(png_structp, png_const_charp) {}

// Appends to the job's bytes. Memory that runs out becomes libpng's error, raised once
// the exception has been caught, so no C++ frame is jumped over.
void pngAppend(png_structp png, png_bytep data, png_size_t length) {
  auto* job = static_cast<PngJob*>(png_get_io_ptr(png));
  bool appended = true;
  try {
    job->bytes->insert(job->bytes->end(), data, data + length);
  } catch (const std::bad_alloc&) {
    appended = false;
  }
  if (!appended) png_error(png, "no memory for the PNG");
}

void pngFlush(png_structp) {}

// Plain C under setjmp: returns false with job.message set on failure.
bool encodePng(PngJob& job) {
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
  png_set_write_fn(png, &job, pngAppend, pngFlush);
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

bool EncodeSnapshotPng(const Framebuffer& fb, std::vector<std::uint8_t>& png, std::string& why) {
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

  png.clear();
  png.reserve(indices.size() / 4 + 1024);
  PngJob job{fb.width, fb.height, palette, paletteSize, rows.data(), &png, {}};
  if (!encodePng(job)) {
    why = job.message;
    png.clear();
    return false;
  }
  return true;
}

bool WriteSnapshotPng(const Framebuffer& fb, const std::string& path, std::string& why) {
  std::vector<std::uint8_t> png;
  return EncodeSnapshotPng(fb, png, why) && WriteFileAtomically(path, png, why);
}

}  // namespace feldwerk
