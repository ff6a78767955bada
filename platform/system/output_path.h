// Where the program may write its files (the snapshot and the trace): only where a regular
// file of one name is or may be created, never over a device, FIFO, socket or folder.
//
// On POSIX (output_path_posix.cpp): a symbolic link at the end of the path is followed to
// the file it names, so that the file is replaced and the link kept, but not a link of
// another user's in a folder that another user may write to (other_users_posix.h: one
// that everyone may write to, such as /tmp, or one of another user's), so that it cannot
// turn a write into one over a file of the user's elsewhere; nor is a file of another
// user's there written into. The same holds for every link on the way to the file's
// folder, which is walked one name at a time for that (output_place_posix.h). A file of
// more than one name (hard links) is refused, and so is a folder of one of the kernel's
// own file systems (/proc, /sys, ...), where no file can be made: a pipe behind
// /proc/self/fd, say.
//
// On Windows (output_files_windows.cpp) the path's spelling and what is at it are checked:
// its reserved device names, folders, read-only files and MAX_PATH; no link is followed.
//
// The checks are about the path as it stands when they run. A writer finds the place again
// when it writes and works relative to the folder it then holds open, never by the path,
// so a link planted at the name after that is not followed either, and it checks the file
// it opens on its handle before the first byte.
#pragma once

#include <string>

namespace feldwerk {

// Whether a regular file may be written at path under the rules above: what is there may
// be written, or nothing is, its name and path are within the system's limits, and the
// folder is writable. False, with a reason ("it is a FIFO (named pipe), not a regular
// file", "the folder \"/x\" does not exist"). Creates nothing and opens no file.
bool CheckOutputPath(const std::string& path, std::string& why);

// The file's path once the links at its end are followed under the rule above: the path
// itself where it is no link, and always on Windows, whose writers follow none. False,
// with a reason, where the folder cannot be found or a link is refused.
bool ResolveOutputPath(const std::string& path, std::string& target, std::string& why);

// The folder a file path lies in ("." for a bare name).
std::string FolderOf(const std::string& path);

}  // namespace feldwerk
