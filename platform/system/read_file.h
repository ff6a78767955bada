// Opening a file to read it, by its UTF-8 path, without waiting for anything behind it: a
// FIFO or a device opens at once, a terminal does not become the controlling one, the
// bytes come as they are (no text mode) and child processes do not inherit the
// descriptor. What the file is and how large is then asked of the open descriptor
// (fstat), never of the path, so nothing swapped in between can be read instead.
#pragma once

#include <string>

namespace feldwerk {

// The descriptor, to read with read() and close with close(); -1 with errno: ENOENT or
// ENOTDIR where nothing is at the path (or a folder on the way is missing), ELOOP for a
// loop of links, EILSEQ for a path the system cannot take (on Windows: bytes that are not
// UTF-8), EISDIR for a folder on a system that opens none to read (Windows; POSIX opens
// it, and fstat says what it is).
int OpenToRead(const std::string& path);

// Why the file open as fd, found in the folder at folder, is not to be taken: it belongs to
// another user than the one running the program (or root) and lies in a folder that
// another user may write to, where it may have been planted ("belongs to another user (uid
// 65534) in \".\", a sticky folder that everyone may write to"). Empty where it may be
// taken, and always on Windows, whose folders have no such owners and modes.
std::string AnotherUsersFile(int fd, const std::string& folder);

}  // namespace feldwerk
