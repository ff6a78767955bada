// The walk of output_path.h on POSIX: a file's place found along the links at its end and
// on the way to its folder, with the folder held open, so that every later look at the
// name and every write happen relative to the folder checked; and the rules for what may
// stand there. Shared by the POSIX sources of this folder (output_path_posix.cpp,
// atomic_write_posix.cpp, output_file_posix.cpp); what the rest of the platform uses is in
// output_path.h, atomic_write.h and output_file.h.
#pragma once

#include <sys/stat.h>

#include <string>

namespace feldwerk {

// A file's place once the links at its end are followed: its folder, held open, and its
// name there. Move-only; closes the folder when it goes.
class OutputPlace {
 public:
  OutputPlace() = default;
  ~OutputPlace();
  OutputPlace(OutputPlace&& other) noexcept;
  OutputPlace& operator=(OutputPlace&& other) noexcept;
  OutputPlace(const OutputPlace&) = delete;
  OutputPlace& operator=(const OutputPlace&) = delete;

  int folder = -1;         // the open folder (a POSIX descriptor), -1 when none
  std::string folderPath;  // the folder's path, for messages
  std::string name;        // the file's name in the folder ("." for a path that ends in /)
  std::string target;      // the file's path, for messages: the path itself when no link
  bool viaLink = false;    // a link was followed
};

// Follows the links at the end of path (no more than 40, as the system) under the rule of
// output_path.h and opens the folder the file lies in. False, with a reason that names
// what is wrong ("the folder \"/x\" does not exist", "the link ... belongs to another user
// ...").
bool ResolveOutputPath(const std::string& path, OutputPlace& place, std::string& why);

// Whether a regular file may be written at the place: what is there may be written
// (CheckEntryAt), its name and path are within the system's limits, and the folder is a
// writable one that is no file system of the kernel's own (proc, sysfs, devpts, ...).
// False, with a reason ("it is a FIFO (named pipe), not a regular file").
bool CheckOutputPlace(const OutputPlace& place, std::string& why);

// Whether what st says of the entry at the place (fstatat without following a link, or
// fstat of the file opened there) may be written: a regular file of one name (no other
// hard link to it) that, in a folder another user may write to, is the user's own
// (other_users_posix.h). False with the reason, the same at the start and at the write:
// "it is a FIFO (named pipe), not a regular file", "it belongs to another user ...", or,
// for a link that took the place of what was checked, "it changed while it was checked".
bool CheckEntry(const OutputPlace& place, const struct stat& st, std::string& why);

// CheckEntry on what stands at the place's name now; true where nothing does.
bool CheckEntryAt(const OutputPlace& place, std::string& why);

// The reason for a place whose entry changed under the program after the links were
// followed: "it changed while it was checked", with ViaLink.
std::string ChangedWhileChecked(const OutputPlace& place);

// The longest file name and path the folder takes (NAME_MAX, PATH_MAX less its end byte).
long MaxNameBytes(const OutputPlace& place);
long MaxPathBytes(const OutputPlace& place);

// What place.target leads to as a reason's tail: " (the link leads to \"...\")", or empty.
std::string ViaLink(const OutputPlace& place);

}  // namespace feldwerk
