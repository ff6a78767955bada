// The search for driver and font files (data_files.h).
//
// Relies on the platform settings for FELDWERK_DATA and on /proc/self/exe for the running
// program's folder (where there is none, that folder is left out).
#include "platform/graph/data_files.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include <feldwerk/display.h>
#include <feldwerk/settings.h>

#include "platform/output/trace.h"

#ifndef FELDWERK_INSTALLED_DATA_DIR
#define FELDWERK_INSTALLED_DATA_DIR ""
#endif

namespace feldwerk::graph {
namespace fs = std::filesystem;

std::string JoinPath(const std::string& folder, const std::string& name) {
  if (folder.empty()) return "./" + name;
  if (folder.back() == '/' || folder.back() == '\\') return folder + name;
  return folder + "/" + name;
}

std::vector<std::string> DataFolders(const std::string& path) {
  if (!path.empty()) return {path};
  std::vector<std::string> folders = {"."};
  auto add = [&folders](const std::string& folder) {
    if (!folder.empty() && std::find(folders.begin(), folders.end(), folder) == folders.end())
      folders.push_back(folder);
  };
  add(display::settings().dataPath);
  std::error_code error;
  const fs::path program = fs::read_symlink("/proc/self/exe", error);
  if (!error && program.has_parent_path())
    add((program.parent_path().parent_path() / "share" / "feldwerk").string());
  add(FELDWERK_INSTALLED_DATA_DIR);
  return folders;
}

bool FindDataFile(const std::string& path, const std::string& name, std::string& where,
                  std::string& folders) {
  const std::vector<std::string> candidates = DataFolders(path);
  folders.clear();
  for (const std::string& folder : candidates) {
    const std::string file = JoinPath(folder, name);
    std::error_code error;
    if (fs::is_regular_file(file, error)) {
      where = file;
      return true;
    }
    if (!folders.empty()) folders += ", ";
    folders += trace::quoted(folder);
  }
  where = JoinPath(candidates.front(), name);
  return false;
}

}  // namespace feldwerk::graph
