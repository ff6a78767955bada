// output_path.h and output_place_posix.h on POSIX. The POSIX calls sit in the small
// functions at the top (opening a folder, what is at a name, reading a link, the folder's
// limits, rights and file system); the rest is the walk along the folders and links, the
// rules for what stands at the name, and the wording of the reasons.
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
#include <sys/statfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <utility>
#include <vector>

#include "platform/system/file_kind.h"
#include "platform/system/other_users_posix.h"
#include "platform/system/output_place_posix.h"
#include "platform/system/quoted.h"

namespace feldwerk {
namespace {

// As many as the kernel follows before it gives up (ELOOP).
constexpr int kMaxLinks = 40;

// What stands at the name, or a link on the way, is not what the walk found there.
constexpr char kChanged[] = "it changed while it was checked";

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

// The file systems of the kernel's own (magic numbers of <linux/magic.h>), whose folders
// take no file of a user's, though the system may call them writable: a file made there
// would fail only when it is written.
struct KernelFileSystem {
  unsigned long magic;
  const char* name;
};
constexpr KernelFileSystem kKernelFileSystems[] = {
    {0x9fa0, "proc"},          {0x62656572, "sysfs"},       {0x1cd1, "devpts"},
    {0x27e0eb, "cgroup"},      {0x63677270, "cgroup2"},     {0x64626720, "debugfs"},
    {0x74726163, "tracefs"},   {0x73636673, "securityfs"},  {0x62656570, "configfs"},
    {0xcafe4a11, "bpf"},       {0x6165676c, "pstore"},      {0xde5e81e4, "efivarfs"},
    {0xf97cff8c, "selinuxfs"}, {0x42494e4d, "binfmt_misc"}, {0x65735543, "fusectl"},
    {0x19800202, "mqueue"},    {0x958458f6, "hugetlbfs"},
};

// The kernel's file system the folder is on, or nullptr for any other.
const char* kernelFileSystem(int folder) {
  struct statfs fs {};
  if (fstatfs(folder, &fs) != 0) return nullptr;
  for (const KernelFileSystem& k : kKernelFileSystems)
    if (static_cast<unsigned long>(fs.f_type) == k.magic) return k.name;
  return nullptr;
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

// Why the link (st, named link in the messages) in the open folder (shown as shownFolder)
// is not followed: it is another user's in a folder another user may write to
// (other_users_posix.h). Empty where it may be followed.
std::string refusedLink(int folder, const std::string& shownFolder, const std::string& link,
                        const struct stat& st) {
  struct stat folderStat {};
  if (fstat(folder, &folderStat) != 0)
    return "the folder " + Quoted(shownFolder) + ": " + std::strerror(errno);
  const std::string reason = AnotherUsersEntry(folderStat, shownFolder, st.st_uid);
  if (reason.empty()) return "";
  return "the link " + Quoted(link) + " " + reason +
         ", where only the user's own links are followed";
}

// Whether readlinkat failed because the link was removed or replaced since it was seen.
bool linkGone(int error) {
  return error == ENOENT || error == EINVAL;
}

std::string pathTooLong(long maxPath) {
  return "the path is longer than the system takes (" + std::to_string(maxPath) +
         " bytes): " + std::strerror(ENAMETOOLONG);
}

std::string joined(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  return folder.back() == '/' ? folder + name : folder + "/" + name;
}

// Opens folder (relative to base unless absolute) one name at a time, as the system walks a
// path, so that every link on the way is followed only where refusedLink allows, and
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
      std::string text;
      if (std::string refused = refusedLink(current, walked.empty() ? "." : walked, link, st);
          !refused.empty()) {
        why = std::move(refused);
      } else if (--linksLeft < 0) {
        why.clear();
        errno = ELOOP;
      } else if (!readLinkAt(current, name, text)) {
        why = linkGone(errno)
                  ? kChanged
                  : "the link " + Quoted(link) + " cannot be read: " + std::strerror(errno);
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
  // No call takes a longer path: refused before a folder of it is walked.
  if (path.size() > PATH_MAX - 1) {
    why = pathTooLong(PATH_MAX - 1);
    return false;
  }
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
    std::string text;
    if (std::string refused = refusedLink(folder, found.folderPath, found.target, st);
        !refused.empty())
      return fail(std::move(refused));
    if (--linksLeft < 0) return fail("");
    if (!readLinkAt(folder, found.name, text))
      return fail(linkGone(errno) ? ChangedWhileChecked(found)
                                  : "the link " + Quoted(found.target) +
                                        " cannot be read: " + std::strerror(errno));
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
    why = pathTooLong(maxPath) + via;
    return false;
  }
  if (!CheckEntryAt(place, why)) return false;
  if (const char* kernel = kernelFileSystem(place.folder); kernel != nullptr) {
    why = "the folder " + Quoted(place.folderPath) + " is the kernel's own (" + kernel +
          "), where no file can be made" + via;
    return false;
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

std::string ChangedWhileChecked(const OutputPlace& place) {
  return kChanged + ViaLink(place);
}

bool CheckEntry(const OutputPlace& place, const struct stat& st, std::string& why) {
  const std::string via = ViaLink(place);
  // A link where the walk found none: it took the place of what was checked.
  if (S_ISLNK(st.st_mode)) {
    why = ChangedWhileChecked(place);
    return false;
  }
  if (const std::string_view kind = FileKind(st.st_mode); !kind.empty()) {
    why = "it" + IsNotRegular(kind) + via;
    return false;
  }
  if (st.st_nlink > 1) {
    why = "it is a file of " + std::to_string(st.st_nlink) +
          " names (hard links), which a write would change under every name" + via;
    return false;
  }
  struct stat folder {};
  if (fstat(place.folder, &folder) != 0) {
    why = "the folder " + Quoted(place.folderPath) + ": " + std::strerror(errno) + via;
    return false;
  }
  if (const std::string reason = AnotherUsersEntry(folder, place.folderPath, st.st_uid);
      !reason.empty()) {
    why = "it " + reason + ", where only the user's own files are written" + via;
    return false;
  }
  return true;
}

bool CheckEntryAt(const OutputPlace& place, std::string& why) {
  struct stat st {};
  return !statAt(place.folder, place.name, st) || CheckEntry(place, st, why);
}

}  // namespace feldwerk
