// The walk of output_path.h on POSIX: a file's place found along the links at its end and
// on the way to its folder, with the folder held open, so that every later look at the
// name and every write happen relative to the folder checked. Shared by the POSIX sources
// of this folder (output_path_posix.cpp, atomic_write_posix.cpp); what the rest of the
// platform uses is in output_path.h and atomic_write.h.
#pragma once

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

// Whether a regular file may be written at the place: what is there is a regular file or
// nothing, its name and path are within the system's limits, and the folder is writable.
// False, with a reason ("it is a FIFO (named pipe), not a regular file").
bool CheckOutputPlace(const OutputPlace& place, std::string& why);

// The longest file name and path the folder takes (NAME_MAX, PATH_MAX less its end byte).
long MaxNameBytes(const OutputPlace& place);
long MaxPathBytes(const OutputPlace& place);

// What place.target leads to as a reason's tail: " (the link leads to \"...\")", or empty.
std::string ViaLink(const OutputPlace& place);

}  // namespace feldwerk
