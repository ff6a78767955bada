// Replacing a file as a whole: the bytes go to a new temporary file beside it, are written
// to the disk and renamed over it, so a failed write never leaves a half file under the
// name nor in place of an earlier one.
//
// The place is found as output_path.h says (a link at the path followed only where it
// allows, what stands there a regular file of one name that may be written, or nothing)
// when the check runs and again when the file is written; everything after that happens
// relative to the open folder, so a link planted meanwhile is never followed, and what
// stands at the name is checked once more before the new file replaces it. On POSIX
// atomic_write_posix.cpp, on Windows output_files_windows.cpp.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace feldwerk {

// Whether WriteFileAtomically may write at path: CheckOutputPath's rules, and the
// temporary file beside it can be made there (its name and path within the folder's
// limits). False with a reason. Creates nothing.
bool CheckAtomicWritePath(const std::string& path, std::string& why);

// Replaces the file at path (or, through a link, the file it leads to; the link is kept)
// with bytes. The temporary is named "<name>.<pid>.part" after the process, so that two
// programs writing one file never share it, and gets the permissions of the file it
// replaces (a new one: 0666 less the umask). A write that fails (a full disk, the file
// size limit: SizeLimitAsError) is reported with the system's reason; the temporary is then
// removed and an earlier file stays as it was. False with a reason that quotes the files it
// names.
bool WriteFileAtomically(const std::string& path, std::span<const std::uint8_t> bytes,
                         std::string& why);

}  // namespace feldwerk
