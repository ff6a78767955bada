// Where the program may write its files (the snapshot and the trace): only where a regular
// file is or may be created, never over a device, FIFO, socket or folder.
//
// On POSIX (output_path_posix.cpp): a symbolic link at the end of the path is followed to
// the file it names, so that the file is replaced and the link kept, but only where the
// system would follow it for this user with its guard for shared folders on (whether or
// not that guard is on here): in a sticky folder that everyone may write to (such as
// /tmp), only a link of the user's own or of the folder's owner. A link another user
// planted there is refused, so that it cannot turn a write into one over a file of the
// user's elsewhere. The same holds for every link on the way to the file's folder, which
// is walked one name at a time for that (output_place_posix.h).
//
// On Windows (output_files_windows.cpp) the path's spelling and what is at it are checked:
// its reserved device names, folders, read-only files and MAX_PATH; no link is followed.
//
// The checks are about the path as it stands when they run. A writer finds the place again
// when it writes and works relative to the folder it then holds open, never by the path,
// so a link planted at the name after that is not followed either.
#pragma once

#include <string>

namespace feldwerk {

// Whether a regular file may be written at path: what is there is a regular file or
// nothing, its name and path are within the system's limits, and the folder is writable.
// False, with a reason ("it is a FIFO (named pipe), not a regular file", "the folder
// \"/x\" does not exist"). Creates nothing and opens no file.
bool CheckOutputPath(const std::string& path, std::string& why);

// The file's path once the links at its end are followed under the rule above: the path
// itself where it is no link, and always on Windows, whose writers follow none. False,
// with a reason, where the folder cannot be found or a link is refused.
bool ResolveOutputPath(const std::string& path, std::string& target, std::string& why);

// The folder a file path lies in ("." for a bare name).
std::string FolderOf(const std::string& path);

// Creates or empties the file at path and opens it to write from its start, for the trace:
// found as above and opened in the folder found, never through a link planted at its name
// meanwhile; never waits (a FIFO without a reader fails at once). The descriptor takes
// write() and ftruncate(), writes bytes as they are (no text mode) and is not inherited by
// child processes. -1 with the reason. Whether path may be written at all (no device,
// FIFO, ...) is for the caller to check first (CheckOutputPath).
int OpenOutputFile(const std::string& path, std::string& why);

// Whether the file open as fd (from OpenOutputFile) has been removed since, or renamed
// away and replaced, so that what was written to it is lost. Never on Windows, where the
// file cannot be removed while it is open.
bool OutputFileRemoved(int fd);

}  // namespace feldwerk
