// Paths and texts between feldwerk and the system. In feldwerk they are UTF-8. The system
// takes them as they are on POSIX, and in UTF-16 on Windows, whose narrow calls would read
// them in the ANSI code page, which cannot hold every character. NativeText is the
// system's form, std::filesystem::path's own string (std::wstring on Windows, std::string
// elsewhere), so a path made from one names the file that the UTF-8 text names.
#pragma once

#include <filesystem>
#include <string>

namespace feldwerk {

using NativeText = std::filesystem::path::string_type;

// UTF-8 to the system's form: the bytes as they are on POSIX; UTF-16 on Windows
// (MultiByteToWideChar), false there for bytes that are not UTF-8.
bool ToNative(const std::string& utf8, NativeText& native);

// The system's form back to UTF-8 (on Windows WideCharToMultiByte).
std::string FromNative(const NativeText& native);

}  // namespace feldwerk
