// The running program's own folder, beside which the files it comes with may lie.
#pragma once

#include <filesystem>
#include <string>

namespace feldwerk {

// The folder of the running program's file; empty where it cannot be known. On POSIX from
// /proc/self/exe (a system without it, such as the browser, has none), on Windows from
// GetModuleFileNameW.
std::filesystem::path ProgramFolder();

// Whether a program keeps the files it comes with in its own folder: on Windows, where
// programs do (a zip's layout); elsewhere an installation puts them apart from the
// program (share/ beside bin/).
bool FilesBesideProgram();

// The folder an installation puts those files in, fixed where the library is built (its
// install prefix's share/feldwerk), as UTF-8; empty where there is none to look in. On
// POSIX it is the last folder searched. On Windows there is none: a program there is
// handed out as a zip to unpack anywhere, and the build's prefix is a POSIX path that
// names nothing there.
std::string InstalledDataFolder();

}  // namespace feldwerk
