// The search for driver and font files (data_files.h).
//
// Relies on the platform settings for FELDWERK_DATA and on /proc/self/exe (on Windows
// GetModuleFileNameW) for the running program's folder (where there is none, that folder
// is left out). On Windows the program's own folder is looked in too, before its
// share\feldwerk: that is where a Windows program keeps its files (the zip's layout).
#include "platform/graph/data_files.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include <feldwerk/display.h>
#include <feldwerk/settings.h>

#ifdef _WIN32
#include <windows.h>

#include "platform/output/windows_files.h"
#endif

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

namespace {

// The folder the running program lies in, as UTF-8; empty when it cannot be known.
fs::path programFolder() {
#ifdef _WIN32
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
  return fs::path(file).parent_path();
#else
  std::error_code error;
  const fs::path program = fs::read_symlink("/proc/self/exe", error);
  if (error || !program.has_parent_path()) return {};
  return program.parent_path();
#endif
}

// A path as UTF-8 (on Windows fs::path::string gives the ANSI code page).
std::string utf8(const fs::path& path) {
#ifdef _WIN32
  return windows_files::Narrow(path.wstring());
#else
  return path.string();
#endif
}

}  // namespace

std::vector<std::string> DataFolders(const std::string& path) {
  if (!path.empty()) return {path};
  std::vector<std::string> folders = {"."};
  auto add = [&folders](const std::string& folder) {
    if (!folder.empty() && std::find(folders.begin(), folders.end(), folder) == folders.end())
      folders.push_back(folder);
  };
  add(display::settings().dataPath);
  if (const fs::path folder = programFolder(); !folder.empty()) {
#ifdef _WIN32
    add(utf8(folder));
#endif
    add(utf8(folder.parent_path() / "share" / "feldwerk"));
  }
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
    folders += folder;
  }
  where = JoinPath(candidates.front(), name);
  return false;
}

}  // namespace feldwerk::graph
