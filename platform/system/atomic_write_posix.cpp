// WriteFileAtomically and its check on POSIX (atomic_write.h). The POSIX calls are the
// small functions at the top, each on the open folder of an OutputPlace (openat, fstatat,
// renameat, unlinkat); the rest is the order of the steps and the wording of the reasons.
// The temporary file is checked on its handle (CheckEntry) before its first byte, and what
// stands at the name again (CheckEntryAt) before the temporary replaces it.
#include "platform/system/atomic_write.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/system/output_place_posix.h"
#include "platform/system/quoted.h"
#include "platform/system/size_limit.h"

namespace feldwerk {
namespace {

// A file of the first name may be left by an earlier run of the same process id; the next
// names are tried then, up to the last one.
constexpr int kLastAttempt = 99;

std::string temporaryName(const std::string& name, int attempt) {
  std::string temporary = name;
  temporary.append(".").append(std::to_string(getpid()));
  if (attempt != 0) temporary.append("-").append(std::to_string(attempt));
  return temporary.append(".part");
}

std::string shownPath(const OutputPlace& place, const std::string& name) {
  return place.folderPath == "." && place.target.find('/') == std::string::npos
             ? name
             : place.folderPath + "/" + name;
}

// A new file at name (O_EXCL), never through a link (O_NOFOLLOW), with mode; -1 with errno.
int createFileAt(int folder, const std::string& name, unsigned mode) {
  return openat(folder, name.c_str(),
                O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC,
                static_cast<mode_t>(mode));
}

// The permissions of the file at name (0666 when there is none: the umask narrows them),
// and whether there is one.
bool existingMode(int folder, const std::string& name, unsigned& mode) {
  struct stat st {};
  const bool exists = fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
  mode = exists ? (st.st_mode & 0777) : 0666;
  return exists;
}

// Writes all of bytes; false with errno at the write that fails (EIO for one that writes
// nothing).
bool writeAll(int fd, std::span<const std::uint8_t> bytes) {
  const SizeLimitAsError sizeLimit;
  while (!bytes.empty()) {
    const ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO;
      return false;
    }
    bytes = bytes.subspan(static_cast<std::size_t>(n));
  }
  return true;
}

bool renameAt(int folder, const std::string& from, const std::string& to) {
  return renameat(folder, from.c_str(), folder, to.c_str()) == 0;
}

void removeAt(int folder, const std::string& name) {
  unlinkat(folder, name.c_str(), 0);
}

// Makes the rename itself last through a crash. Best effort: a folder that cannot be
// synced leaves the file written all the same.
void syncFolder(int folder) {
  fsync(folder);
}

// CheckOutputPlace, and the temporary's name and path fit the folder.
bool checkPlace(const OutputPlace& place, std::string& why) {
  if (!CheckOutputPlace(place, why)) return false;
  const std::string longest = temporaryName(place.name, kLastAttempt);
  const std::string shown = Quoted(shownPath(place, temporaryName(place.name, 0)));
  if (static_cast<long>(longest.size()) > MaxNameBytes(place)) {
    why = "its temporary file " + shown + " cannot be made: its name would be longer than the " +
          "folder takes (" + std::to_string(MaxNameBytes(place)) + " bytes)" + ViaLink(place);
    return false;
  }
  if (static_cast<long>(shownPath(place, longest).size()) > MaxPathBytes(place)) {
    why = "its temporary file " + shown + " cannot be made: its path would be longer than the " +
          "system takes (" + std::to_string(MaxPathBytes(place)) + " bytes)" + ViaLink(place);
    return false;
  }
  return true;
}

}  // namespace

bool CheckAtomicWritePath(const std::string& path, std::string& why) {
  OutputPlace place;
  return ResolveOutputPath(path, place, why) && checkPlace(place, why);
}

bool WriteFileAtomically(const std::string& path, std::span<const std::uint8_t> bytes,
                         std::string& why) {
  OutputPlace place;
  if (!ResolveOutputPath(path, place, why) || !checkPlace(place, why)) return false;
  unsigned mode = 0;
  const bool replacing = existingMode(place.folder, place.name, mode);
  std::string temporary;
  int fd = -1;
  for (int attempt = 0; attempt <= kLastAttempt && fd < 0; ++attempt) {
    temporary = temporaryName(place.name, attempt);
    fd = createFileAt(place.folder, temporary, mode);
    if (fd < 0 && errno != EEXIST) break;
  }
  const std::string shown = Quoted(shownPath(place, temporary));
  if (fd < 0) {
    why = "cannot create " + shown + ": " + std::strerror(errno);
    return false;
  }
  if (replacing) fchmod(fd, static_cast<mode_t>(mode));  // the umask would narrow them
  std::string failure;
  struct stat st {};
  if (fstat(fd, &st) != 0) {
    failure = "cannot write " + shown + ": " + std::strerror(errno);
  } else if (std::string reason; !CheckEntry(place, st, reason)) {
    failure = "cannot write " + shown + ": " + reason;
  } else if (!writeAll(fd, bytes)) {
    failure = "cannot write " + shown + ": " + std::strerror(errno);
  } else if (fsync(fd) != 0) {
    failure = "cannot write " + shown + " to the disk: " + std::strerror(errno);
  }
  if (::close(fd) != 0 && failure.empty())
    failure = "cannot write " + shown + ": " + std::strerror(errno);
  // What is at the name may have changed while the file was written; renameat replaces a
  // link planted there by the file, never the file it leads to.
  if (std::string reason; failure.empty() && !CheckEntryAt(place, reason))
    failure = "cannot rename " + shown + " to " + Quoted(place.target) + ": " + reason;
  if (failure.empty() && !renameAt(place.folder, temporary, place.name))
    failure =
        "cannot rename " + shown + " to " + Quoted(place.target) + ": " + std::strerror(errno);
  if (!failure.empty()) {
    removeAt(place.folder, temporary);
    why = failure;
    return false;
  }
  syncFolder(place.folder);
  return true;
}

}  // namespace feldwerk
