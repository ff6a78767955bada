// Shared by the file fuzz targets: a folder of this process for the files a run writes,
// removed when the process ends normally (a crashed run leaves it for a look).
//
// The folder is on /dev/shm where there is one (a file system in memory), so the file a
// run writes costs a copy in memory rather than a trip through a disk's file system;
// elsewhere it is in the temporary folder.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "fuzz/fuzz_check.h"

namespace feldwerk::fuzz {

inline const std::string& tempFolder() {
  // Never destroyed, so the exit handler that removes it can still read it.
  static const std::string* folder = [] {
    std::error_code error;
    const std::filesystem::path base = std::filesystem::is_directory("/dev/shm", error)
                                           ? std::filesystem::path("/dev/shm")
                                           : std::filesystem::temp_directory_path();
    const std::filesystem::path path = base / ("feldwerk-fuzz-" + std::to_string(getpid()));
    // A folder of this name is a crashed process's whose number the system gave out again
    // (a long run in fork mode crashes many times): no living process owns it.
    std::filesystem::remove_all(path, error);
    std::filesystem::create_directories(path);
    auto* name = new std::string(path.string());
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(tempFolder(), ignored);
    });
    return name;
  }();
  return *folder;
}

inline void writeFile(const std::string& path, std::string_view bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  FUZZ_CHECK(f != nullptr, "cannot write %s", path.c_str());
  FUZZ_CHECK(std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size(), "short write: %s",
             path.c_str());
  std::fclose(f);
}

}  // namespace feldwerk::fuzz
