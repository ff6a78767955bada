// PNG files through libpng's simplified interface, and the pixel comparison.
#include "screentest/picture.h"

#include <png.h>

#include <algorithm>

namespace feldwerk::screentest {

// Decodes into a local picture and moves it out only at the end, so a failure sets why and leaves
// the caller's picture as it was.
bool ReadPicture(const std::string& path, Picture& picture, std::string& why) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) {
    why = image.message;
    png_image_free(&image);
    return false;
  }
  // Set between the two calls: the first fills in the size, and this makes the second deliver
  // three bytes a pixel, whatever the file holds. PNG_IMAGE_SIZE depends on it too.
  image.format = PNG_FORMAT_RGB;
  Picture read;
  read.width = static_cast<int>(image.width);
  read.height = static_cast<int>(image.height);
  read.rgb.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, read.rgb.data(), 0, nullptr)) {
    why = image.message;
    png_image_free(&image);
    return false;
  }
  png_image_free(&image);
  picture = std::move(read);
  return true;
}

// Asks for the size first, then encodes into a buffer that large; an empty result means that
// either step failed.
std::vector<std::uint8_t> EncodePicture(const Picture& picture) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(picture.width);
  image.height = static_cast<png_uint_32>(picture.height);
  image.format = PNG_FORMAT_RGB;
  png_alloc_size_t size = 0;
  if (!png_image_write_get_memory_size(image, size, 0, picture.rgb.data(), 0, nullptr)) return {};
  std::vector<std::uint8_t> bytes(size);
  if (!png_image_write_to_memory(&image, bytes.data(), &size, 0, picture.rgb.data(), 0, nullptr))
    return {};
  bytes.resize(size);
  return bytes;
}

// Both pictures must have the same size, as main checks first: offsets computed from expected also
// index actual.
Difference Compare(const Picture& expected, const Picture& actual) {
  Difference d;
  d.marked = expected;
  // The rectangle starts inside out, so the first changed pixel sets all four edges. They are
  // inclusive: one change at (5, 7) gives left = right = 5.
  d.left = expected.width;
  d.top = expected.height;
  d.right = -1;
  d.bottom = -1;
  for (int y = 0; y < expected.height; ++y) {
    for (int x = 0; x < expected.width; ++x) {
      const std::size_t at = 3 * (static_cast<std::size_t>(y) * expected.width + x);
      std::uint8_t* out = &d.marked.rgb[at];
      // out still holds the expected pixel here, as marked began as a copy.
      if (std::equal(out, out + 3, &actual.rgb[at])) {
        // A dim grey of the pixel's brightness: the picture stays recognisable, the marks
        // stand out.
        const int brightness = (out[0] * 3 + out[1] * 6 + out[2]) / 10;
        // Maps brightness 0..255 to greys 40..125.
        std::fill(out, out + 3, static_cast<std::uint8_t>(40 + brightness / 3));
        continue;
      }
      std::copy(kChangedColour, kChangedColour + 3, out);
      ++d.changed;
      d.left = std::min(d.left, x);
      d.right = std::max(d.right, x);
      d.top = std::min(d.top, y);
      d.bottom = std::max(d.bottom, y);
    }
  }
  if (d.changed == 0) d.left = d.top = d.right = d.bottom = 0;
  return d;
}

}  // namespace feldwerk::screentest
