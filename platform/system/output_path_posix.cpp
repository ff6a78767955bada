// output_path.h and output_place_posix.h on POSIX. The POSIX calls sit in the small
// functions at the top (opening a folder, what is at a name, reading a link, the folder's
// limits and rights, opening the trace's file); the rest is the walk along the folders and
// links and the wording of the reasons.
//
// Every look at a name is relative to its open folder (fstatat, readlinkat, faccessat,
// openat with O_NOFOLLOW), so the folder checked is the folder the writer gets, and a link
// swapped in on the way is refused instead of followed. faccessat asks with the real
// user's rights, which is what a program run by its user has; a read-only file system
// shows as a folder that is not writable.
#include "platform/system/output_path.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <utility>
#include <vector>

#include "platform/system/file_kind.h"
#include "platform/system/output_place_posix.h"
#include "platform/system/quoted.h"

namespace feldwerk {
namespace {

// As many as the kernel follows before it gives up (ELOOP).
constexpr int kMaxLinks = 40;

// Opens the folder name in base (or "/" absolute), never through a link (O_NOFOLLOW); -1
// with errno. A folder the user may search or write but not read still opens, where the
// system offers a descriptor that only names it (O_PATH).
int openFolderAt(int base, const std::string& name) {
  constexpr int kFlags = O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
  int fd = openat(base, name.c_str(), O_RDONLY | kFlags);
#ifdef O_PATH
  if (fd < 0 && errno == EACCES) fd = openat(base, name.c_str(), O_PATH | kFlags);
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

// Opens name in the open folder for the trace: created or emptied, never through a link
// planted at the name since the check (O_NOFOLLOW). O_NONBLOCK: a FIFO without a reader
// fails here (ENXIO) instead of stopping the program until one comes; it is cleared again
// for the writes. -1 with errno.
int openTraceAt(int folder, const std::string& name) {
  const int fd =
      openat(folder, name.c_str(),
             O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
  if (fd < 0) return -1;
  const int flags = fcntl(fd, F_GETFL);
  if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) < 0) {
    const int error = errno;
    ::close(fd);
    errno = error;
    return -1;
  }
  return fd;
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
  folder = FolderOf(path);
  const std::size_t slash = path.rfind('/');
  name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (name.empty()) name.push_back('.');  // not = ".": GCC 12 warns falsely (-Wrestrict)
}

// The reason a folder cannot be opened, as the user reads it.
std::string folderFailure(int base, const std::string& relative, const std::string& shown,
                          int error) {
  if (error == ENOENT) return "the folder " + Quoted(shown) + " does not exist";
  struct stat st {};
  if (error == ENOTDIR && fstatat(base, relative.c_str(), &st, 0) == 0 && !S_ISDIR(st.st_mode))
    return Quoted(shown) + " is not a folder";
  return "the folder " + Quoted(shown) + ": " + std::strerror(error);
}

std::string refusedLink(const std::string& link, const std::string& folder, unsigned owner) {
  return "the link " + Quoted(link) + " belongs to another user (uid " + std::to_string(owner) +
         ") in " + Quoted(folder) +
         ", a sticky folder that everyone may write to, where only the user's own links and the "
         "folder owner's are followed";
}

std::string joined(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  return folder.back() == '/' ? folder + name : folder + "/" + name;
}

// Opens folder (relative to base unless absolute) one name at a time, as the system walks a
// path, so that every link on the way is followed only where linkMayBeFollowed allows, and
// counts the links against linksLeft. shown is the folder as the messages name it. -1 with
// why on failure; why is empty (and errno ELOOP) when the links ran out.
int openFolderWalking(int base, const std::string& folder, const std::string& shown, int& linksLeft,
                      std::string& why) {
  std::vector<std::string> names;  // the names still to walk, the next one last
  const auto push = [&names](const std::string& path) {
    std::vector<std::string> in;  // its names, first one first; "a//b/" has two
    for (std::size_t start = 0; start < path.size();) {
      std::size_t end = path.find('/', start);
      if (end == std::string::npos) end = path.size();
      if (end > start) in.push_back(path.substr(start, end - start));
      start = end + 1;
    }
    names.insert(names.end(), in.rbegin(), in.rend());
  };
  push(folder);
  const bool absolute = !folder.empty() && folder.front() == '/';
  std::string walked = absolute ? "/" : "";  // where the walk is, for the messages
  int current = openFolderAt(absolute ? AT_FDCWD : base, absolute ? "/" : ".");
  while (current >= 0 && !names.empty()) {
    const std::string name = names.back();
    names.pop_back();
    if (name.empty() || name == ".") continue;
    struct stat st {};
    if (name != ".." && statAt(current, name, st) && S_ISLNK(st.st_mode)) {
      const std::string link = joined(walked, name);
      unsigned owner = 0;
      std::string text;
      if (!linkMayBeFollowed(current, st, owner)) {
        why = refusedLink(link, walked.empty() ? "." : walked, owner);
      } else if (--linksLeft < 0) {
        why.clear();
        errno = ELOOP;
      } else if (!readLinkAt(current, name, text)) {
        why = "the link " + Quoted(link) + " cannot be read: " + std::strerror(errno);
      } else {
        push(text);
        if (text.front() == '/') {
          ::close(current);
          current = openFolderAt(AT_FDCWD, "/");
          walked.assign(1, '/');
        }
        continue;
      }
      const int error = errno;
      ::close(current);
      errno = error;
      return -1;
    }
    const int next = openFolderAt(current, name);
    const int error = errno;
    ::close(current);
    errno = error;
    current = next;
    walked = joined(walked, name);
  }
  if (current < 0) why = folderFailure(base, folder, shown, errno);
  return current;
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

std::string ViaLink(const OutputPlace& place) {
  return place.viaLink ? " (the link leads to " + Quoted(place.target) + ")" : "";
}

bool ResolveOutputPath(const std::string& path, OutputPlace& place, std::string& why) {
  OutputPlace found;
  found.target = path;
  int linksLeft = kMaxLinks;
  // The folder a relative link is read against: the one the link lies in, still open.
  int base = AT_FDCWD;
  std::string relativeFolder;  // the folder, relative to base
  splitPath(path, relativeFolder, found.name);
  found.folderPath = relativeFolder;
  const auto fail = [&](std::string reason) {
    if (base != AT_FDCWD) ::close(base);
    why = reason.empty()
              ? "more than " + std::to_string(kMaxLinks) + " symbolic links from " + Quoted(path)
              : std::move(reason);
    return false;
  };
  for (;;) {
    std::string reason;
    const int folder = openFolderWalking(base, relativeFolder, found.folderPath, linksLeft, reason);
    if (folder < 0) return fail(reason.empty() ? reason : reason + ViaLink(found));
    if (base != AT_FDCWD) ::close(base);
    base = folder;
    struct stat st {};
    if (!statAt(folder, found.name, st) || !S_ISLNK(st.st_mode)) {
      found.folder = folder;
      place = std::move(found);
      return true;
    }
    unsigned owner = 0;
    std::string text;
    if (!linkMayBeFollowed(folder, st, owner))
      return fail(refusedLink(found.target, found.folderPath, owner));
    if (--linksLeft < 0) return fail("");
    if (!readLinkAt(folder, found.name, text))
      return fail("the link " + Quoted(found.target) + " cannot be read: " + std::strerror(errno));
    const bool absolute = text.front() == '/';
    found.target = absolute || found.folderPath == "." ? text : found.folderPath + "/" + text;
    found.viaLink = true;
    splitPath(text, relativeFolder, found.name);  // relative to the link's folder, base
    found.folderPath = FolderOf(found.target);
  }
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
    if (const std::string_view kind = FileKind(st.st_mode); !kind.empty()) {
      why = "it" + IsNotRegular(kind) + via;
      return false;
    }
  }
  if (!folderWritable(place.folder)) {
    why = "the folder " + Quoted(place.folderPath) + " is not writable: " + std::strerror(errno) +
          via;
    return false;
  }
  return true;
}

bool CheckOutputPath(const std::string& path, std::string& why) {
  OutputPlace place;
  return ResolveOutputPath(path, place, why) && CheckOutputPlace(place, why);
}

int OpenOutputFile(const std::string& path, std::string& why) {
  OutputPlace place;
  if (!ResolveOutputPath(path, place, why)) return -1;
  const int fd = openTraceAt(place.folder, place.name);
  if (fd < 0) why = std::strerror(errno);
  return fd;
}

bool OutputFileRemoved(int fd) {
  struct stat st {};
  return fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink == 0;
}

}  // namespace feldwerk
