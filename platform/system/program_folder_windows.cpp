// ProgramFolder, FilesBesideProgram and InstalledDataFolder on Windows (program_folder.h):
// GetModuleFileNameW, with a buffer that grows up to the longest path Windows takes; no
// installation folder.
#include "platform/system/program_folder.h"

#include <windows.h>

#include <string>

namespace feldwerk {

std::filesystem::path ProgramFolder() {
  std::wstring file(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, file.data(), static_cast<DWORD>(file.size()));
    if (n == 0) return {};
    if (n < file.size()) {
      file.resize(n);
      break;
    }
    if (file.size() >= 32768) return {};  // longer than any path Windows takes
    file.resize(file.size() * 2);
  }
  return std::filesystem::path(file).parent_path();
}

bool FilesBesideProgram() {
  return true;
}

std::string InstalledDataFolder() {
  return {};
}

}  // namespace feldwerk
