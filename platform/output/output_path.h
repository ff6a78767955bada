// Where the display layer may write its files (the snapshot and the trace): only where a
// regular file is or may be created, never over a device, FIFO, socket or folder.
//
// A symbolic link is followed to the file it names, so that the file is replaced and the
// link kept. The checks are about the path as it stands when they run; the writers check
// again when they write (snapshot.cpp, trace.cpp), since the file system may change in
// between.
#pragma once

#include <string>

namespace feldwerk {

// The file path leads to once every symbolic link at its end is followed (path itself
// when it is no link; a link to a missing file gives that file). False, with a reason,
// for a chain of more than 40 links or a link that cannot be read.
bool ResolveOutputPath(const std::string& path, std::string& target, std::string& why);

// Whether a regular file may be written at path: what it leads to (ResolveOutputPath) is
// a regular file or missing, and the folder it lies in exists and is writable. False, with
// a reason that names what is wrong ("it is a FIFO, not a regular file", "the folder
// \"/x\" does not exist"). Creates nothing and opens nothing.
bool CheckOutputPath(const std::string& path, std::string& why);

// The folder a file path lies in ("." for a bare name).
std::string FolderOf(const std::string& path);

// Empty when st_mode (from stat) is a regular file; otherwise what it is: "a directory",
// "a FIFO", "a character device", "a block device", "a socket", "not a regular file".
std::string NotRegularKind(unsigned mode);

}  // namespace feldwerk
