// Pictures of the screen test: snapshots read from and written to PNG files, and what two
// of them differ in.
//
// A snapshot is compared by its pixels' colours, not by the bytes of its file, so a
// snapshot that another PNG writer stored again (an editor, an optimiser) still matches.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace feldwerk::screentest {

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;  // 3 bytes per pixel, rows top down
};

// Reads a PNG file of any colour type as RGB. False, with the reason, when it cannot.
bool ReadPicture(const std::string& path, Picture& picture, std::string& why);

// The PNG file of picture, in memory; empty when it cannot be encoded.
std::vector<std::uint8_t> EncodePicture(const Picture& picture);

// The colour that marks a changed pixel in the difference picture; every other pixel
// there is a grey, which this colour never is.
inline constexpr std::uint8_t kChangedColour[3] = {255, 0, 0};

struct Difference {
  long changed = 0;  // pixels of another colour
  // The smallest rectangle that holds every changed pixel, its corners included; all 0
  // when nothing changed.
  int left = 0, top = 0, right = 0, bottom = 0;
  // The expected picture in dim greys, every changed pixel in kChangedColour.
  Picture marked;
};

// What actual changed against expected; both of the same size.
Difference Compare(const Picture& expected, const Picture& actual);

}  // namespace feldwerk::screentest
