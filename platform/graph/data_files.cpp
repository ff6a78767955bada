// The search for driver and font files and their reading (data_files.h).
//
// Relies on the platform settings for FELDWERK_DATA, on /proc/self/exe (on Windows
// GetModuleFileNameW) for the running program's folder (where there is none, that folder
// is left out) and on POSIX open, fstat and read (on Windows those of its C runtime). The
// built-in table is one span initialised as a constant, so registering it before main does
// not depend on the order in which static objects are made.
#include "platform/graph/data_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <new>
#include <system_error>

#include <feldwerk/display.h>
#include <feldwerk/settings.h>

#include "platform/output/trace.h"

#ifdef _WIN32
#include <windows.h>

#include "platform/output/windows_files.h"
#endif

#ifndef FELDWERK_INSTALLED_DATA_DIR
#define FELDWERK_INSTALLED_DATA_DIR ""
#endif

namespace feldwerk::graph {
namespace {

namespace fs = std::filesystem;

constinit std::span<const BuiltInDataFile> builtInFiles{};

#ifdef _WIN32
// Windows never waits in opening a file and has neither FIFOs nor devices under such
// names; the file is read as bytes and not handed on to child processes.
constexpr int kOpenFlags = O_RDONLY | O_BINARY | O_NOINHERIT;
#else
// A FIFO or a device opens at once, and a terminal does not become the controlling one.
constexpr int kOpenFlags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
#endif

// What a file that is not a regular one is.
const char* kindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a FIFO (named pipe)";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
#ifdef S_ISSOCK
  if (S_ISSOCK(mode)) return "a socket";
#endif
  return "a special file";
}

// Reads fd to its end into bytes, at most limit bytes; false with errno set on a read
// error. The buffer starts one byte over the size fstat gave (expected), so that a file's
// end is seen at once, and grows only for a file that grew meanwhile. O_NONBLOCK does not
// change reading a regular file, so it may stay set.
bool readAll(int fd, std::size_t expected, std::size_t limit, std::vector<std::uint8_t>& bytes) {
  bytes.resize(std::min(expected, limit - 1) + 1);
  std::size_t size = 0;
  for (;;) {
    if (size == bytes.size()) {
      if (size >= limit) break;
      bytes.resize(std::min(limit, 2 * size));
    }
    const ssize_t n = ::read(fd, bytes.data() + size, bytes.size() - size);
    if (n == 0) break;
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    size += static_cast<std::size_t>(n);
  }
  bytes.resize(size);
  return true;
}

// What the open file fd (named file) holds, if it is a regular file of at most maxBytes.
void readOpen(int fd, const std::string& file, std::size_t maxBytes, DataFile& data) {
  struct stat info {};
  auto refuse = [&](DataFileStatus status, const std::string& why) {
    data.status = status;
    data.why = trace::quoted(file) + why;
    data.read = {};
  };
  // errno taken before anything else can change it.
  auto unreadable = [&](int error) {
    refuse(DataFileStatus::unusable, std::string(" cannot be read: ") + std::strerror(error));
  };
  const std::string tooLarge = " is larger than " + std::to_string(maxBytes) + " bytes";
  if (fstat(fd, &info) != 0) return unreadable(errno);
  if (!S_ISREG(info.st_mode))
    return refuse(DataFileStatus::unusable,
                  std::string(" is ") + kindOf(info.st_mode) + ", not a regular file");
  if (static_cast<std::uintmax_t>(info.st_size) > maxBytes)
    return refuse(DataFileStatus::tooLarge, tooLarge);
  try {
    // One byte more than allowed tells a file that grew since fstat apart.
    if (!readAll(fd, static_cast<std::size_t>(info.st_size), maxBytes + 1, data.read))
      return unreadable(errno);
  } catch (const std::bad_alloc&) {
    data.read = {};
    data.status = DataFileStatus::noMemory;
    data.why = "no memory for " + trace::quoted(file);
    return;
  }
  if (data.read.size() > maxBytes) return refuse(DataFileStatus::tooLarge, tooLarge);
  data.status = DataFileStatus::found;
}

// Opens file without waiting for anything behind it. False with data unchanged when there
// is no such file (or a folder on its way is missing); true when the entry decides, with
// data filled in.
bool openAndRead(const std::string& file, std::size_t maxBytes, DataFile& data) {
  int fd;
#ifdef _WIN32
  // The path is UTF-8; the C runtime's narrow calls would read it in the ANSI code page.
  std::wstring wide;
  if (!windows_files::Widen(file, wide)) {
    data.where = trace::quoted(file);
    data.status = DataFileStatus::unusable;
    data.why = data.where + " is not a valid UTF-8 path";
    return true;
  }
  fd = ::_wopen(wide.c_str(), kOpenFlags);
#else
  do {
    fd = ::open(file.c_str(), kOpenFlags);
  } while (fd < 0 && errno == EINTR);
#endif
  const int error = errno;
  if (fd < 0 && (error == ENOENT || error == ENOTDIR)) return false;
  data.where = trace::quoted(file);
#ifdef _WIN32
  // Windows opens no folder as a file (EACCES): it is named for what it is, as on POSIX.
  struct _stat64 info {};
  if (fd < 0 && error == EACCES && ::_wstat64(wide.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
    data.status = DataFileStatus::unusable;
    data.why = data.where + " is " + kindOf(info.st_mode) + ", not a regular file";
    return true;
  }
#endif
  if (fd < 0) {
    data.status = DataFileStatus::unusable;
    data.why =
        data.where + (error == ELOOP ? " is a loop of symbolic links"
                                     : std::string(" cannot be opened: ") + std::strerror(error));
    return true;
  }
  readOpen(fd, file, maxBytes, data);
  ::close(fd);
  return true;
}

// The folder the running program lies in; empty when it cannot be known.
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

void RegisterBuiltInDataFiles(std::span<const BuiltInDataFile> files) {
  builtInFiles = files;
}

std::span<const BuiltInDataFile> BuiltInDataFiles() {
  return builtInFiles;
}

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
  // A Windows program keeps its files beside it (the zip's layout), so there its own folder
  // comes before share/feldwerk beside the program's folder, where an installation puts them.
  if (const fs::path folder = programFolder(); !folder.empty()) {
#ifdef _WIN32
    add(utf8(folder));
#endif
    add(utf8(folder.parent_path() / "share" / "feldwerk"));
  }
  add(FELDWERK_INSTALLED_DATA_DIR);
  return folders;
}

DataFile ReadDataFile(const std::string& path, const std::string& name, std::size_t maxBytes) {
  DataFile data;
  std::string folders;
  for (const std::string& folder : DataFolders(path)) {
    if (openAndRead(JoinPath(folder, name), maxBytes, data)) return data;
    if (!folders.empty()) folders += ", ";
    folders += trace::quoted(folder);
  }
  const bool withBuiltIn = path.empty() && !builtInFiles.empty();
  if (withBuiltIn) {
    for (const BuiltInDataFile& f : builtInFiles) {
      if (name != f.name) continue;
      data.where = trace::quoted(name) + " (built in)";
      if (f.size > maxBytes) {
        data.status = DataFileStatus::tooLarge;
        data.why = data.where + " is larger than " + std::to_string(maxBytes) + " bytes";
      } else {
        data.status = DataFileStatus::found;
        data.builtIn = std::span(f.bytes, f.size);
      }
      return data;
    }
  }
  data.status = DataFileStatus::missing;
  data.where = trace::quoted(name);
  data.why = data.where + " not found in " + folders + (withBuiltIn ? ", nor built in" : "");
  return data;
}

DataFile ReadDataFileAt(const std::string& file, std::size_t maxBytes) {
  DataFile data;
  if (!openAndRead(file, maxBytes, data)) {
    data.status = DataFileStatus::missing;
    data.where = trace::quoted(file);
    data.why = data.where + " not found";
  }
  return data;
}

}  // namespace feldwerk::graph
