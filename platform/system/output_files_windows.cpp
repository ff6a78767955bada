// The output files on Windows: what output_path_posix.cpp, atomic_write_posix.cpp and
// output_file_posix.cpp do with POSIX calls elsewhere, on the Windows API's wide-character
// calls. Implements output_path.h, atomic_write.h and output_file.h on Windows: the checks
// on GetFileAttributesW, the atomic replacement on CreateFileW, FlushFileBuffers and
// MoveFileExW, and the trace's file on CreateFileW handed to the C runtime through
// _open_osfhandle. Paths and messages are UTF-8, as everywhere in feldwerk; each call
// converts a path to UTF-16 (ToNative, refusing bytes that are not UTF-8) and the
// system's messages back (SystemMessage).
//
// What counts as "not a regular file" on Windows: a folder, and a device. The devices are
// reached through reserved names in every folder and with any extension (NUL, CON, PRN,
// AUX, COM1..COM9, LPT1..LPT9, CONIN$, CONOUT$: "NUL.png", "out\con .txt" and "COM1:"
// are all devices), and through paths in the device namespace (\\.\...); such a name is
// refused from its spelling alone, before anything is opened, since opening a serial port
// may wait. A file marked read-only is refused too: Windows neither replaces nor empties
// it.
//
// Limits: a symbolic link or junction at the path is not followed the way output_path.h
// describes for POSIX (making one needs rights a program rarely has on Windows); the
// snapshot replaces what is at the name, a link there included, never the file it leads
// to. Whether a folder may be written is known only when the file is created: the check
// at start finds a missing folder, a file where the folder should be, a device, a folder
// or a read-only file at the name, and the write reports an access the system denies.
// Paths are held to MAX_PATH (260 UTF-16 units with the end), as for a program that has
// not declared itself aware of longer ones.
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "platform/system/atomic_write.h"
#include "platform/system/file_kind.h"
#include "platform/system/native_text.h"
#include "platform/system/output_file.h"
#include "platform/system/output_path.h"
#include "platform/system/quoted.h"
#include "platform/system/system_message.h"

namespace feldwerk {
namespace {

// The temporary beside a file: "<path>.<pid>.part", or with "-<attempt>" before ".part"
// where an earlier run with the same process id left one.
constexpr int kLastAttempt = 99;

std::string temporaryPath(const std::string& path, int attempt) {
  std::string temporary = path;
  temporary += '.';
  temporary += std::to_string(GetCurrentProcessId());
  if (attempt != 0) {
    temporary += '-';
    temporary += std::to_string(attempt);
  }
  temporary += ".part";
  return temporary;
}

// The longest path the calls take, in UTF-16 units without the end.
constexpr std::size_t kMaxPathUnits = MAX_PATH - 1;

// What the checks say of a folder and of a device at the name.
const std::string kFolder = "it" + IsNotRegular(FileKind(_S_IFDIR));
const std::string kDevice = "it" + IsNotRegular(kDeviceKind);

bool isSeparator(char c) {
  return c == '/' || c == '\\';
}

// The last part of a path, after its folders and a drive ("C:x").
std::string lastPart(const std::string& path) {
  std::size_t start = 0;
  for (std::size_t i = 0; i < path.size(); ++i)
    if (isSeparator(path[i]) || (i == 1 && path[i] == ':')) start = i + 1;
  return path.substr(start);
}

std::string upper(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

// Whether the last part of path names a device (the reserved names above, or a path in
// the device namespace).
bool isDeviceName(const std::string& path) {
  // \\.\COM1, \\.\PhysicalDrive0: the device namespace itself.
  if (path.size() >= 4 && isSeparator(path[0]) && isSeparator(path[1]) && path[2] == '.' &&
      isSeparator(path[3]))
    return true;
  // The name up to its first dot or colon, without the blanks before it, is what the
  // system compares: "nul .txt" and "COM1:" are devices as NUL and COM1 are.
  std::string name = lastPart(path);
  name = name.substr(0, name.find_first_of(".:"));
  while (!name.empty() && name.back() == ' ') name.pop_back();
  name = upper(name);
  static constexpr std::array<std::string_view, 6> kPlain = {"CON", "PRN",    "AUX",
                                                             "NUL", "CONIN$", "CONOUT$"};
  if (std::find(kPlain.begin(), kPlain.end(), name) != kPlain.end()) return true;
  if (name.size() < 4 || (name.compare(0, 3, "COM") != 0 && name.compare(0, 3, "LPT") != 0))
    return false;
  const std::string number = name.substr(3);
  // COM1..COM9 and LPT1..LPT9; the system also takes the superscript digits 1, 2 and 3
  // (in UTF-8: C2 B9, C2 B2, C2 B3).
  return (number.size() == 1 && number[0] >= '1' && number[0] <= '9') || number == "\xC2\xB9" ||
         number == "\xC2\xB2" || number == "\xC2\xB3";
}

// The attributes of what is at path; INVALID_FILE_ATTRIBUTES with GetLastError when nothing
// is there or it cannot be asked.
DWORD attributesOf(const std::wstring& path) {
  return GetFileAttributesW(path.c_str());
}

bool isMissing(DWORD error) {
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

// Checks path's spelling and what is at it; the wide path on success.
bool checkTarget(const std::string& path, std::wstring& wide, std::string& why) {
  if (!ToNative(path, wide)) {
    why = "the path is not valid UTF-8";
    return false;
  }
  if (wide.size() > kMaxPathUnits) {
    why = "the path is longer than the system takes (" + std::to_string(kMaxPathUnits) +
          " characters)";
    return false;
  }
  if (path.empty() || isSeparator(path.back())) {
    why = kFolder;
    return false;
  }
  if (isDeviceName(path)) {
    why = kDevice;
    return false;
  }
  const DWORD attributes = attributesOf(wide);
  if (attributes != INVALID_FILE_ATTRIBUTES) {
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      why = kFolder;
      return false;
    }
    if ((attributes & FILE_ATTRIBUTE_DEVICE) != 0) {
      why = kDevice;
      return false;
    }
    if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) {
      why = "the file is read-only";
      return false;
    }
    return true;
  }
  const DWORD error = GetLastError();
  if (!isMissing(error)) {
    why = SystemMessage(error);
    return false;
  }
  const std::string folder = FolderOf(path);
  std::wstring wideFolder;
  ToNative(folder, wideFolder);
  const DWORD folderAttributes = attributesOf(wideFolder);
  if (folderAttributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD folderError = GetLastError();
    why = isMissing(folderError)
              ? "the folder " + QuotedPath(folder) + " does not exist"
              : "the folder " + QuotedPath(folder) + ": " + SystemMessage(folderError);
    return false;
  }
  if ((folderAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    why = QuotedPath(folder) + " is not a folder";
    return false;
  }
  return true;
}

// Writes all of bytes to file; false with GetLastError's code.
bool writeAll(HANDLE file, std::span<const std::uint8_t> bytes, DWORD& error) {
  while (!bytes.empty()) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
    DWORD written = 0;
    if (!WriteFile(file, bytes.data(), chunk, &written, nullptr) || written == 0) {
      error = GetLastError();
      if (error == ERROR_SUCCESS) error = ERROR_WRITE_FAULT;
      return false;
    }
    bytes = bytes.subspan(written);
  }
  return true;
}

}  // namespace

int OpenOutputFile(const std::string& path, std::string& why) {
  std::wstring wide;
  if (!checkTarget(path, wide, why)) return -1;
  HANDLE file = CreateFileW(wide.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    why = SystemMessage(GetLastError());
    return -1;
  }
  // A name may have become a device since it was checked; only a file on a disk is kept.
  if (GetFileType(file) != FILE_TYPE_DISK) {
    CloseHandle(file);
    why = kDevice;
    return -1;
  }
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(file), _O_WRONLY | _O_BINARY);
  if (fd < 0) {
    CloseHandle(file);
    why = "the file cannot be handed to the C runtime";
  }
  return fd;
}

bool OutputFileRemoved(int) {
  return false;
}

bool ResolveOutputPath(const std::string& path, std::string& target, std::string&) {
  target = path;
  return true;
}

std::string FolderOf(const std::string& path) {
  std::size_t end = std::string::npos;
  for (std::size_t i = 0; i < path.size(); ++i)
    if (path[i] == '/' || path[i] == '\\') end = i;
  if (end == std::string::npos) {
    // "C:name" lies in the drive's current folder.
    if (path.size() >= 2 && path[1] == ':') return path.substr(0, 2);
    return ".";
  }
  // The root stays itself: "\x" and "C:\x" lie in "\" and "C:\".
  if (end == 0 || (end == 2 && path[1] == ':')) return path.substr(0, end + 1);
  return path.substr(0, end);
}

bool CheckOutputPath(const std::string& path, std::string& why) {
  std::wstring wide;
  return checkTarget(path, wide, why);
}

bool CheckAtomicWritePath(const std::string& path, std::string& why) {
  if (!CheckOutputPath(path, why)) return false;
  std::wstring longest;
  ToNative(temporaryPath(path, kLastAttempt), longest);
  if (longest.size() > kMaxPathUnits) {
    why = "its temporary file " + QuotedPath(temporaryPath(path, 0)) +
          " cannot be made: its path would be longer than the system takes (" +
          std::to_string(kMaxPathUnits) + " characters)";
    return false;
  }
  return true;
}

bool WriteFileAtomically(const std::string& path, std::span<const std::uint8_t> bytes,
                         std::string& why) {
  std::wstring target;
  if (!CheckAtomicWritePath(path, why) || !checkTarget(path, target, why)) return false;
  std::string temporary;
  std::wstring wideTemporary;
  HANDLE file = INVALID_HANDLE_VALUE;
  DWORD error = ERROR_SUCCESS;
  for (int attempt = 0; attempt <= kLastAttempt && file == INVALID_HANDLE_VALUE; ++attempt) {
    temporary = temporaryPath(path, attempt);
    ToNative(temporary, wideTemporary);
    // CREATE_NEW: never an existing file, nor through a link planted at the name.
    file = CreateFileW(wideTemporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
      error = GetLastError();
      if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) break;
    }
  }
  const std::string shown = QuotedPath(temporary);
  if (file == INVALID_HANDLE_VALUE) {
    why = "cannot create " + shown + ": " + SystemMessage(error);
    return false;
  }
  std::string failure;
  if (!writeAll(file, bytes, error)) {
    failure = "cannot write " + shown + ": " + SystemMessage(error);
  } else if (!FlushFileBuffers(file)) {
    failure = "cannot write " + shown + " to the disk: " + SystemMessage(GetLastError());
  }
  CloseHandle(file);
  // What is at the name may have changed while the file was written.
  std::string changed;
  if (failure.empty() && !checkTarget(path, target, changed))
    failure = "cannot rename " + shown + " to " + QuotedPath(path) + ": " + changed;
  if (failure.empty() && !MoveFileExW(wideTemporary.c_str(), target.c_str(),
                                      MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    failure =
        "cannot rename " + shown + " to " + QuotedPath(path) + ": " + SystemMessage(GetLastError());
  if (!failure.empty()) {
    DeleteFileW(wideTemporary.c_str());
    why = failure;
    return false;
  }
  return true;
}

}  // namespace feldwerk
