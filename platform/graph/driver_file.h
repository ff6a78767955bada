// Driver files (internal): the description of an adapter's graphics modes that InitGraph
// loads from CGA.DRV, EGAVGA.DRV or HERC.DRV.
//
// A driver file is plain ASCII text, one statement per line:
//
//   feldwerk driver 1
//   # a comment; blank lines are ignored too
//   name EGAVGA
//   mode 9 2 640 480 16 1/1 VGA 640 x 480, 16 colours
//   palette 1 0 0 10 12 14
//
// The first line is the magic line with the format version (1). "name" gives the driver's
// name (1 to 8 of A-Z, 0-9), once, before the modes; it must match the file's name. Each
// "mode" line offers one mode: the driver number it belongs to (one file may serve several
// adapters), the mode number, width and height in pixels, the number of colours (2, 4 or
// 16), the pixel aspect as num/den (the vertical radius of a circle is radius * num / den,
// which is 4 * height / (3 * width) for a 4:3 screen), and a description (1 to 40
// characters, the rest of the line). "palette" (optional, after its mode) names, for the
// driver and mode given, the entry of the 16-colour palette that shows each of the mode's
// colours; without it a 2-colour mode shows black and white, a 4-colour mode black, cyan,
// magenta and light grey, a 16-colour mode the palette itself. Fields are separated by
// blanks or tabs; lines may end in CR LF.
//
// A driver file is untrusted input. Anything outside this grammar is refused with the line
// and the reason: other bytes than printable ASCII, tab, CR and LF, a file over 16 KiB, a
// line over 255 characters, a number with more than 5 digits or a sign, a size outside 1 to
// 2048, an aspect part outside 1 to 1000, more than 32 modes, a mode offered twice, no mode,
// a palette for a mode not offered (yet), twice, or with the wrong count or an entry above 15.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/graph/data_files.h"

namespace feldwerk {

struct DriverMode {
  std::int16_t driver = 0;
  std::int16_t number = 0;
  int width = 0;
  int height = 0;
  int colours = 0;
  int aspectNum = 1;
  int aspectDen = 1;
  std::string description;
  std::vector<std::uint8_t> palette;  // entries of the 16-colour palette, one per colour
};

struct DriverFile {
  std::string name;
  std::vector<DriverMode> modes;

  // The mode number of driver, or nullptr when the file does not offer it.
  const DriverMode* find(std::int16_t driver, std::int16_t mode) const;
};

inline constexpr std::size_t kDriverFileMaxBytes = 16 * 1024;
inline constexpr int kDriverMaxSize = 2048;
inline constexpr std::size_t kDriverMaxModes = 32;

// Returns graphOk, or graphDriverInvalid (malformed) with why naming the line and the fault; file
// is then empty.
std::int16_t ParseDriverFile(std::span<const std::uint8_t> bytes, DriverFile& file,
                             std::string& why);
// The driver file as reading it gave (data_files.h). Returns graphOk, or with why naming the
// file: graphDriverNotFound (missing, no regular file, or it cannot be read),
// graphDriverInvalid (larger than 16 KiB, or malformed) or graphNoDriverMemory.
std::int16_t ParseDriverData(const graph::DataFile& data, DriverFile& file, std::string& why);
// The same for the file at path.
std::int16_t LoadDriverFile(const std::string& path, DriverFile& file, std::string& why);

}  // namespace feldwerk
