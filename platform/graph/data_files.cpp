// The search for driver and font files and their reading (data_files.h).
//
// Relies on the platform settings for FELDWERK_DATA, on /proc/self/exe for the running
// program's folder (where there is none, that folder is left out) and on POSIX open, fstat
// and read. The built-in table is one constant-initialised span, so registering it before
// main does not depend on the order in which static objects are made.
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

#ifndef FELDWERK_INSTALLED_DATA_DIR
#define FELDWERK_INSTALLED_DATA_DIR ""
#endif

namespace feldwerk::graph {
namespace {

namespace fs = std::filesystem;

constinit std::span<const BuiltInDataFile> builtInFiles{};

// What a file that is not a regular one is.
const char* kindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a FIFO (named pipe)";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISSOCK(mode)) return "a socket";
  return "a special file";
}

// Reads the open file fd (named file) into data, closing it.
void readOpen(int fd, const std::string& file, std::size_t maxBytes, DataFile& data) {
  struct stat info {};
  if (fstat(fd, &info) != 0) {
    data.status = DataFileStatus::unusable;
    data.why = file + " cannot be read: " + std::strerror(errno);
  } else if (!S_ISREG(info.st_mode)) {
    data.status = DataFileStatus::unusable;
    data.why = file + " is " + kindOf(info.st_mode) + ", not a regular file";
  } else if (static_cast<std::uintmax_t>(info.st_size) > maxBytes) {
    data.status = DataFileStatus::tooLarge;
    data.why = file + " is larger than " + std::to_string(maxBytes) + " bytes";
  } else {
    // One byte more than allowed tells a file that grew since fstat apart. O_NONBLOCK does
    // not change reading a regular file, so it stays set.
    try {
      data.read.resize(maxBytes + 1);
      std::size_t size = 0;
      while (size < data.read.size()) {
        const ssize_t n = ::read(fd, data.read.data() + size, data.read.size() - size);
        if (n == 0) break;
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
          data.status = DataFileStatus::unusable;
          data.why = file + " cannot be read: " + std::strerror(errno);
          break;
        }
        size += static_cast<std::size_t>(n);
      }
      data.read.resize(size);
      if (data.why.empty() && size > maxBytes) {
        data.status = DataFileStatus::tooLarge;
        data.why = file + " is larger than " + std::to_string(maxBytes) + " bytes";
      } else if (data.why.empty()) {
        data.status = DataFileStatus::found;
      }
    } catch (const std::bad_alloc&) {
      data.status = DataFileStatus::noMemory;
      data.why = "no memory for " + file;
    }
  }
  if (data.status != DataFileStatus::found) data.read = {};
  ::close(fd);
}

// Opens file without waiting for anything behind it. False with data unchanged when there
// is no such file (or a folder on its way is missing); true when the entry decides, with
// data filled in.
bool openAndRead(const std::string& file, std::size_t maxBytes, DataFile& data) {
  int fd;
  do {
    fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0 && (errno == ENOENT || errno == ENOTDIR)) return false;
  data.where = file;
  if (fd < 0) {
    data.status = DataFileStatus::unusable;
    data.why = file + (errno == ELOOP ? " is a loop of symbolic links"
                                      : std::string(" cannot be opened: ") + std::strerror(errno));
    return true;
  }
  readOpen(fd, file, maxBytes, data);
  return true;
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
  std::error_code error;
  const fs::path program = fs::read_symlink("/proc/self/exe", error);
  if (!error && program.has_parent_path())
    add((program.parent_path().parent_path() / "share" / "feldwerk").string());
  add(FELDWERK_INSTALLED_DATA_DIR);
  return folders;
}

DataFile ReadDataFile(const std::string& path, const std::string& name, std::size_t maxBytes) {
  DataFile data;
  std::string folders;
  for (const std::string& folder : DataFolders(path)) {
    if (openAndRead(JoinPath(folder, name), maxBytes, data)) return data;
    if (!folders.empty()) folders += ", ";
    folders += folder;
  }
  const bool withBuiltIn = path.empty() && !builtInFiles.empty();
  if (withBuiltIn) {
    for (const BuiltInDataFile& f : builtInFiles) {
      if (name != f.name) continue;
      data.where = name + " (built in)";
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
  data.where = name;
  data.why = name + " not found in " + folders + (withBuiltIn ? ", nor built in" : "");
  return data;
}

DataFile ReadDataFileAt(const std::string& file, std::size_t maxBytes) {
  DataFile data;
  if (!openAndRead(file, maxBytes, data)) {
    data.status = DataFileStatus::missing;
    data.where = file;
    data.why = file + " not found";
  }
  return data;
}

}  // namespace feldwerk::graph
