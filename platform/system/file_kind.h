// What a file that is not a regular one is, in the words of every message about it, the
// data files' ("\"./EGAVGA.DRV\" is a FIFO (named pipe), not a regular file") and the
// output files' ("it is a folder, not a regular file") alike.
//
// A leaf: plain C++ on the mode bits of <sys/stat.h>, with nothing of the platform below it.
#pragma once

#include <string>
#include <string_view>

namespace feldwerk {

// Empty for a regular file (st_mode, as stat gives it); otherwise what it is: "a folder",
// "a FIFO (named pipe)", "a character device", "a block device", "a socket", "a symbolic
// link" or "a special file".
std::string_view FileKind(unsigned mode);

// A device that Windows reaches by a reserved name (NUL, COM1, ...) in any folder.
inline constexpr std::string_view kDeviceKind = "a device";

// " is <kind>, not a regular file": what a message says after the file it names (its
// quoted path, or "it").
std::string IsNotRegular(std::string_view kind);

}  // namespace feldwerk
