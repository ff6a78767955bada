// ProgramFolder and FilesBesideProgram on POSIX (program_folder.h): the link
// /proc/self/exe.
#include "platform/system/program_folder.h"

#include <system_error>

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

}  // namespace feldwerk
