// The search for driver and font files and their reading (data_files.h).
//
// Relies on the platform settings for FELDWERK_DATA, on the system (platform/system/) for
// the running program's folder (where there is none, that folder is left out), for opening
// a file (OpenToRead), for whose it is (AnotherUsersFile) and for paths as UTF-8, and on
// fstat and read on the open file. The built-in table is one span initialised as a
// constant, so registering it before main does not depend on the order in which static
// objects are made.
#include "platform/graph/data_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <new>

#include <feldwerk/display.h>
#include <feldwerk/settings.h>

#include "platform/system/file_kind.h"
#include "platform/system/native_text.h"
#include "platform/system/output_path.h"
#include "platform/system/program_folder.h"
#include "platform/system/quoted.h"
#include "platform/system/read_file.h"

namespace feldwerk::graph {
namespace {

namespace fs = std::filesystem;

constinit std::span<const BuiltInDataFile> builtInFiles{};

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
    data.why = QuotedPath(file) + why;
    data.read = {};
  };
  // errno taken before anything else can change it.
  auto unreadable = [&](int error) {
    refuse(DataFileStatus::unusable, std::string(" cannot be read: ") + std::strerror(error));
  };
  const std::string tooLarge = " is larger than " + std::to_string(maxBytes) + " bytes";
  if (fstat(fd, &info) != 0) return unreadable(errno);
  if (const std::string_view kind = FileKind(info.st_mode); !kind.empty())
    return refuse(DataFileStatus::unusable, IsNotRegular(kind));
  if (static_cast<std::uintmax_t>(info.st_size) > maxBytes)
    return refuse(DataFileStatus::tooLarge, tooLarge);
  try {
    // One byte more than allowed tells a file that grew since fstat apart.
    if (!readAll(fd, static_cast<std::size_t>(info.st_size), maxBytes + 1, data.read))
      return unreadable(errno);
  } catch (const std::bad_alloc&) {
    data.read = {};
    data.status = DataFileStatus::noMemory;
    data.why = "no memory for " + QuotedPath(file);
    return;
  }
  if (data.read.size() > maxBytes) return refuse(DataFileStatus::tooLarge, tooLarge);
  data.status = DataFileStatus::found;
}

// Why an entry cannot be opened (errno from OpenToRead), to follow its quoted path.
std::string openFailure(int error) {
  if (error == EILSEQ) return " is not a valid UTF-8 path";
  if (error == EISDIR) return IsNotRegular(FileKind(S_IFDIR));
  if (error == ELOOP) return " is a loop of symbolic links";
  return std::string(" cannot be opened: ") + std::strerror(error);
}

// Opens file, found in folder, without waiting for anything behind it. False with data
// unchanged when there is no such file (or a folder on its way is missing), and when it is
// another user's file in a folder that another user may write to: then passedOver says so
// ("belongs to another user ..."). True when the entry decides, with data filled in.
bool openAndRead(const std::string& folder, const std::string& file, std::size_t maxBytes,
                 DataFile& data, std::string& passedOver) {
  const int fd = OpenToRead(file);
  const int error = errno;
  if (fd < 0 && (error == ENOENT || error == ENOTDIR)) return false;
  data.where = QuotedPath(file);
  if (fd < 0) {
    data.status = DataFileStatus::unusable;
    data.why = data.where + openFailure(error);
    return true;
  }
  passedOver = AnotherUsersFile(fd, folder);
  if (!passedOver.empty()) {
    ::close(fd);
    data.where.clear();
    return false;
  }
  readOpen(fd, file, maxBytes, data);
  ::close(fd);
  return true;
}

// A path as UTF-8 (on Windows fs::path::string would give the ANSI code page).
std::string utf8(const fs::path& path) {
  return FromNative(path.native());
}

}  // namespace

void RegisterBuiltInDataFiles(std::span<const BuiltInDataFile> files) {
  builtInFiles = files;
}

std::span<const BuiltInDataFile> BuiltInDataFiles() {
  return builtInFiles;
}

std::string JoinPath(const std::string& folder, const std::string& name) {
  // The system's own separator, so that a message shows C:\feldwerk\EGAVGA.DRV on Windows.
  constexpr char kSeparator = static_cast<char>(std::filesystem::path::preferred_separator);
  if (folder.empty()) return std::string(".") + kSeparator + name;
  if (folder.back() == '/' || folder.back() == '\\') return folder + name;
  return folder + kSeparator + name;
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
  if (const fs::path folder = ProgramFolder(); !folder.empty()) {
    if (FilesBesideProgram()) add(utf8(folder));
    add(utf8(folder.parent_path() / "share" / "feldwerk"));
  }
  add(InstalledDataFolder());
  return folders;
}

DataFile ReadDataFile(const std::string& path, const std::string& name, std::size_t maxBytes) {
  DataFile data;
  std::string folders;
  for (const std::string& folder : DataFolders(path)) {
    const std::string file = JoinPath(folder, name);
    std::string passedOver;
    if (openAndRead(folder.empty() ? "." : folder, file, maxBytes, data, passedOver)) return data;
    if (!passedOver.empty())
      std::fprintf(stderr, "feldwerk: passed over %s, which %s\n", Quoted(file).c_str(),
                   passedOver.c_str());
    if (!folders.empty()) folders += ", ";
    folders += QuotedPath(folder);
  }
  const bool withBuiltIn = path.empty() && !builtInFiles.empty();
  if (withBuiltIn) {
    for (const BuiltInDataFile& f : builtInFiles) {
      if (name != f.name) continue;
      data.where = Quoted(name) + " (built in)";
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
  data.where = Quoted(name);
  data.why = data.where + " not found in " + folders + (withBuiltIn ? ", nor built in" : "");
  return data;
}

DataFile ReadDataFileAt(const std::string& file, std::size_t maxBytes) {
  DataFile data;
  std::string passedOver;
  if (!openAndRead(FolderOf(file), file, maxBytes, data, passedOver)) {
    data.status = passedOver.empty() ? DataFileStatus::missing : DataFileStatus::unusable;
    data.where = QuotedPath(file);
    data.why = data.where + (passedOver.empty() ? " not found" : " " + passedOver);
  }
  return data;
}

}  // namespace feldwerk::graph
