// The output files on Windows: what output_path.cpp, atomic_write.cpp and the trace do with
// POSIX calls elsewhere, on the Windows API's wide-character calls. windows_files.cpp
// implements CheckOutputPath and FolderOf (output_path.h) and CheckAtomicWritePath and
// WriteFileAtomically (atomic_write.h) on Windows, where output_path.cpp and
// atomic_write.cpp are not built; the rest of output_path.h (the walk along links with an
// open folder) has no Windows form.
//
// Paths and messages are UTF-8, as everywhere in feldwerk; each call converts a path to
// UTF-16 (MultiByteToWideChar, refusing bytes that are not UTF-8) and the system's
// messages back (FormatMessageW, WideCharToMultiByte).
//
// What counts as "not a regular file" on Windows: a folder, and a device. The devices are
// reached through reserved names in every folder and with any extension (NUL, CON, PRN,
// AUX, COM1..COM9, LPT1..LPT9, CONIN$, CONOUT$: "NUL.png", "out\con .txt" and "COM1:"
// are all devices), and through paths in the device namespace (\\.\...); such a name is
// refused from its spelling alone, before anything is opened, since opening a serial port
// may wait. A file marked read-only is refused too: Windows neither replaces nor empties
// it.
//
// Limits: a symbolic link or junction at the path is not followed the way output_path.h
// describes for POSIX (making one needs rights a program rarely has on Windows); the
// snapshot replaces what is at the name, a link there included, never the file it leads
// to. Whether a folder may be written is known only when the file is created: the check
// at start finds a missing folder, a file where the folder should be, a device, a folder
// or a read-only file at the name, and the write reports an access the system denies.
// Paths are held to MAX_PATH (260 UTF-16 units with the end), as for a program that has
// not declared itself aware of longer ones.
#pragma once

#ifdef _WIN32

#include <string>

namespace feldwerk::windows_files {

// UTF-8 to UTF-16 and back. Widen fails on bytes that are not UTF-8.
bool Widen(const std::string& utf8, std::wstring& wide);
std::string Narrow(const std::wstring& wide);

// The system's message for an error code from GetLastError, in UTF-8, without the final
// full stop and line break.
std::string SystemMessage(unsigned long error);

// Whether the last part of path names a device (the reserved names above, or a path in
// the device namespace).
bool IsDeviceName(const std::string& path);

// Creates or empties the file at path for the trace, after CheckOutputPath's checks, and
// returns it as a C runtime descriptor in binary mode (the lines end in \n, as on every
// system); -1 with the reason when it cannot be opened, or when what opened is no file on
// a disk. While open, the file may be read by others but not removed or renamed.
int OpenForTrace(const std::string& path, std::string& why);

}  // namespace feldwerk::windows_files

#endif
