// Where the display layer may write its files (the snapshot and the trace): only where a
// regular file is or may be created, never over a device, FIFO, socket or folder.
//
// A symbolic link at the end of the path is followed to the file it names, so that the file
// is replaced and the link kept, but only where the system would follow it for this user
// with its guard for shared folders on (whether or not that guard is on here): in a sticky
// folder that everyone may write to (such as /tmp), only a link of the user's own or of the
// folder's owner. A link another user planted there is refused, so that it cannot turn a
// write into one over a file of the user's elsewhere. The same holds for every link on the
// way to the file's folder, which is walked one name at a time for that.
//
// The checks are about the path as it stands when they run. A writer finds the place again
// when it writes (OutputPlace) and works relative to the folder it holds open, never by
// the path, so a link planted at the name after that is not followed either.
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

// Follows the links at the end of path (no more than 40, as the system) under the rule above
// and opens the folder the file lies in. False, with a reason that names what is wrong
// ("the folder \"/x\" does not exist", "the link ... belongs to another user ...").
bool ResolveOutputPath(const std::string& path, OutputPlace& place, std::string& why);

// The same, giving only the file's path (the path itself when it is no link).
bool ResolveOutputPath(const std::string& path, std::string& target, std::string& why);

// Whether a regular file may be written at the place: what is there is a regular file or
// nothing, its name and path are within the system's limits, and the folder is writable.
// False, with a reason ("it is a FIFO, not a regular file").
bool CheckOutputPlace(const OutputPlace& place, std::string& why);

// ResolveOutputPath, then CheckOutputPlace. Creates nothing and opens no file.
bool CheckOutputPath(const std::string& path, std::string& why);

// The longest file name and path the folder takes (NAME_MAX, PATH_MAX less its end byte).
long MaxNameBytes(const OutputPlace& place);
long MaxPathBytes(const OutputPlace& place);

// What place.target leads to as a reason's tail: " (the link leads to \"...\")", or empty.
std::string ViaLink(const OutputPlace& place);

// The folder a file path lies in ("." for a bare name).
std::string FolderOf(const std::string& path);

// Empty when st_mode (from stat) is a regular file; otherwise what it is: "a directory",
// "a FIFO", "a character device", "a block device", "a socket", "not a regular file".
std::string NotRegularKind(unsigned mode);

}  // namespace feldwerk
