// The checks of output_path.h. The POSIX calls sit in the small functions at the top
// (opening a folder, what is at a name, reading a link, the folder's limits and rights);
// the rest is the walk along the links and the wording of the reasons.
//
// Every look at a name is relative to its open folder (fstatat, readlinkat, faccessat), so
// the folder checked is the folder the writer gets. faccessat asks with the real user's
// rights, which is what a program run by its user has; a read-only file system shows as a
// folder that is not writable.
#include "platform/output/output_path.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <utility>

#include "platform/output/trace.h"

namespace feldwerk {
namespace {

// As many as the kernel follows before it gives up (ELOOP).
constexpr int kMaxLinks = 40;

// Opens folder (relative to base unless absolute) to work in; -1 with errno. A folder the
// user may write to but not read still opens, where the system offers a descriptor that
// only names it (O_PATH).
int openFolderAt(int base, const std::string& folder) {
  int fd = openat(base, folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
#ifdef O_PATH
  if (fd < 0 && errno == EACCES)
    fd = openat(base, folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
#endif
  return fd;
}

// What is at name in the folder, the link itself where it is one.
bool statAt(int folder, const std::string& name, struct stat& st) {
  return fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
}

bool readLinkAt(int folder, const std::string& name, std::string& text) {
  std::string buffer(PATH_MAX, '\0');
  const ssize_t n = readlinkat(folder, name.c_str(), buffer.data(), buffer.size());
  if (n < 0) return false;
  if (static_cast<std::size_t>(n) == buffer.size()) {
    errno = ENAMETOOLONG;
    return false;
  }
  text.assign(buffer.data(), static_cast<std::size_t>(n));
  return true;
}

// The system's guard for links in shared folders: in a sticky folder that everyone may
// write to, a link is followed only when it belongs to the user who follows it (the
// effective user, as the system asks) or to the folder's owner.
bool linkMayBeFollowed(int folder, const struct stat& link, unsigned& owner) {
  owner = link.st_uid;
  struct stat st {};
  if (fstat(folder, &st) != 0) return false;
  const bool shared = (st.st_mode & S_ISVTX) != 0 && (st.st_mode & S_IWOTH) != 0;
  return !shared || link.st_uid == st.st_uid || link.st_uid == geteuid();
}

long folderLimit(int folder, int which, long fallback) {
  const long limit = fpathconf(folder, which);
  return limit > 0 ? limit : fallback;
}

bool folderWritable(int folder) {
  return faccessat(folder, ".", W_OK | X_OK, 0) == 0;
}

void closeFolder(int& folder) {
  if (folder >= 0) ::close(folder);
  folder = -1;
}

// Splits path into its folder and the name there; a path that ends in a slash names the
// folder itself (".").
void splitPath(const std::string& path, std::string& folder, std::string& name) {
  const std::filesystem::path p(path);
  folder = FolderOf(path);
  name = p.filename().string();
  if (name.empty()) name = ".";
}

// The reason a folder cannot be opened, as the user reads it.
std::string folderFailure(int base, const std::string& relative, const std::string& shown,
                          int error) {
  if (error == ENOENT) return "the folder " + trace::quoted(shown) + " does not exist";
  struct stat st {};
  if (error == ENOTDIR && fstatat(base, relative.c_str(), &st, 0) == 0 && !S_ISDIR(st.st_mode))
    return trace::quoted(shown) + " is not a folder";
  return "the folder " + trace::quoted(shown) + ": " + std::strerror(error);
}

}  // namespace

OutputPlace::~OutputPlace() {
  closeFolder(folder);
}

OutputPlace::OutputPlace(OutputPlace&& other) noexcept
    : folder(std::exchange(other.folder, -1)),
      folderPath(std::move(other.folderPath)),
      name(std::move(other.name)),
      target(std::move(other.target)),
      viaLink(other.viaLink) {}

OutputPlace& OutputPlace::operator=(OutputPlace&& other) noexcept {
  if (this != &other) {
    closeFolder(folder);
    folder = std::exchange(other.folder, -1);
    folderPath = std::move(other.folderPath);
    name = std::move(other.name);
    target = std::move(other.target);
    viaLink = other.viaLink;
  }
  return *this;
}

std::string FolderOf(const std::string& path) {
  const std::string folder = std::filesystem::path(path).parent_path().string();
  return folder.empty() ? "." : folder;
}

std::string NotRegularKind(unsigned mode) {
  if (S_ISREG(mode)) return "";
  if (S_ISDIR(mode)) return "a directory";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a regular file";
}

std::string ViaLink(const OutputPlace& place) {
  return place.viaLink ? " (the link leads to " + trace::quoted(place.target) + ")" : "";
}

bool ResolveOutputPath(const std::string& path, OutputPlace& place, std::string& why) {
  OutputPlace found;
  found.target = path;
  // The folder a relative link is read against: the one the link lies in, still open.
  int base = AT_FDCWD;
  std::string relativeFolder;  // the folder, relative to base
  splitPath(path, relativeFolder, found.name);
  found.folderPath = relativeFolder;
  for (int links = 0; links <= kMaxLinks; ++links) {
    const int folder = openFolderAt(base, relativeFolder);
    if (folder < 0) {
      const int error = errno;
      why = folderFailure(base, relativeFolder, found.folderPath, error) + ViaLink(found);
      if (base != AT_FDCWD) ::close(base);
      return false;
    }
    if (base != AT_FDCWD) ::close(base);
    base = folder;
    struct stat st {};
    if (!statAt(folder, found.name, st) || !S_ISLNK(st.st_mode)) {
      found.folder = folder;
      place = std::move(found);
      return true;
    }
    const std::string link = found.target;
    unsigned owner = 0;
    if (!linkMayBeFollowed(folder, st, owner)) {
      why = "the link " + trace::quoted(link) + " belongs to another user (uid " +
            std::to_string(owner) + ") in " + trace::quoted(found.folderPath) +
            ", a sticky folder that everyone may write to, where only the user's own links and "
            "the folder owner's are followed";
      ::close(folder);
      return false;
    }
    std::string text;
    if (!readLinkAt(folder, found.name, text)) {
      why = "the link " + trace::quoted(link) + " cannot be read: " + std::strerror(errno);
      ::close(folder);
      return false;
    }
    const bool absolute = !text.empty() && text.front() == '/';
    found.target = absolute || found.folderPath == "." ? text : found.folderPath + "/" + text;
    found.viaLink = true;
    splitPath(text, relativeFolder, found.name);  // relative to the link's folder, base
    found.folderPath = FolderOf(found.target);
  }
  ::close(base);
  why = "more than " + std::to_string(kMaxLinks) + " symbolic links from " + trace::quoted(path);
  return false;
}

bool ResolveOutputPath(const std::string& path, std::string& target, std::string& why) {
  OutputPlace place;
  if (!ResolveOutputPath(path, place, why)) return false;
  target = place.target;
  return true;
}

long MaxNameBytes(const OutputPlace& place) {
  return folderLimit(place.folder, _PC_NAME_MAX, NAME_MAX);
}

long MaxPathBytes(const OutputPlace& place) {
  return folderLimit(place.folder, _PC_PATH_MAX, PATH_MAX) - 1;
}

bool CheckOutputPlace(const OutputPlace& place, std::string& why) {
  const std::string via = ViaLink(place);
  const long maxName = MaxNameBytes(place);
  if (static_cast<long>(place.name.size()) > maxName) {
    why = "the name is longer than the folder takes (" + std::to_string(maxName) +
          " bytes): " + std::strerror(ENAMETOOLONG) + via;
    return false;
  }
  // The file itself is written relative to its folder, but no other program could open it
  // by its path.
  const long maxPath = MaxPathBytes(place);
  if (static_cast<long>(place.target.size()) > maxPath) {
    why = "the path is longer than the system takes (" + std::to_string(maxPath) +
          " bytes): " + std::strerror(ENAMETOOLONG) + via;
    return false;
  }
  struct stat st {};
  if (statAt(place.folder, place.name, st)) {
    if (const std::string kind = NotRegularKind(st.st_mode); !kind.empty()) {
      why = "it is " + kind + ", not a regular file" + via;
      return false;
    }
  }
  if (!folderWritable(place.folder)) {
    why = "the folder " + trace::quoted(place.folderPath) +
          " is not writable: " + std::strerror(errno) + via;
    return false;
  }
  return true;
}

bool CheckOutputPath(const std::string& path, std::string& why) {
  OutputPlace place;
  return ResolveOutputPath(path, place, why) && CheckOutputPlace(place, why);
}

}  // namespace feldwerk
