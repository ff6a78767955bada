// An output file written from its start as the program goes, the trace: opened where
// output_path.h allows, and checked on the open handle before its first byte.
#pragma once

#include <string>

namespace feldwerk {

// Creates or empties the file at path and opens it to write from its start. The place is
// found as output_path.h says; the file is opened in the folder found, never through a
// link planted at its name meanwhile, and never waits (a FIFO does not stop the program).
// Before anything is written or emptied, the open file itself must pass the check of the
// start (on POSIX: a regular file of one name, the user's own in a folder another user may
// write to), so what took the place of the checked file meanwhile is refused with the
// check's words. The descriptor takes write() and ftruncate(), writes bytes as they are
// (no text mode) and is not inherited by child processes. -1 with the reason.
int OpenOutputFile(const std::string& path, std::string& why);

// Whether the file open as fd (from OpenOutputFile) has been removed since, or renamed
// away and replaced, so that what was written to it is lost. Never on Windows, where the
// file cannot be removed while it is open.
bool OutputFileRemoved(int fd);

}  // namespace feldwerk
