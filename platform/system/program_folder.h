// The running program's own folder, beside which the files it comes with may lie.
#pragma once

#include <filesystem>

namespace feldwerk {

// The folder of the running program's file; empty where it cannot be known. On POSIX from
// /proc/self/exe (a system without it, such as the browser, has none), on Windows from
// GetModuleFileNameW.
std::filesystem::path ProgramFolder();

// Whether a program keeps the files it comes with in its own folder: on Windows, where
// programs do (a zip's layout); elsewhere an installation puts them apart from the
// program (share/ beside bin/).
bool FilesBesideProgram();

}  // namespace feldwerk
