// ProgramFolder, FilesBesideProgram and InstalledDataFolder on POSIX (program_folder.h):
// the link /proc/self/exe, and the folder the build names in FELDWERK_INSTALLED_DATA_DIR.
#include "platform/system/program_folder.h"

#include <system_error>

#ifndef FELDWERK_INSTALLED_DATA_DIR
#define FELDWERK_INSTALLED_DATA_DIR ""
#endif

namespace feldwerk {

std::filesystem::path ProgramFolder() {
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error || !program.has_parent_path()) return {};
  return program.parent_path();
}

bool FilesBesideProgram() {
  return false;
}

std::string InstalledDataFolder() {
  return FELDWERK_INSTALLED_DATA_DIR;
}

}  // namespace feldwerk
