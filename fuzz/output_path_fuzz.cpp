// Fuzz target: CheckOutputPath, the check of the snapshot and trace paths, on paths made
// of the entries of a folder tree of our own.
//
// The tree (built once, in memory: temp_folder.h) holds in its top folder and in its
// subfolder d: a regular file, a read-only folder, a FIFO, a socket, links to each of
// them, a link to a link, a dangling link, a link into a missing folder, a link to
// itself, an absolute link, a link to /dev/null, and in the top folder a chain of 41
// links (one more than may be followed) and a link to d. Input: up to 12 path
// components, each a byte choosing an entry name, ".", "..", an empty component, a new
// name or a name of the input's own (a length and its bytes, the slash left out);
// then whether the path ends in a slash. Every path starts at the tree's top, and ".."
// is used only below it, so no path leads out of the tree.
//
// The oracle is the kernel: a regular file may be written at the path when open() with
// O_CREAT for writing succeeds there and gives a regular file (without waiting for a
// FIFO's reader). CheckOutputPath must say true exactly then, and otherwise false with a
// reason. A file the oracle creates is removed again.
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <array>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "fuzz/temp_folder.h"
#include "platform/system/output_path.h"

using namespace feldwerk;

namespace {

void makeLink(const std::string& target, const std::string& link) {
  FUZZ_CHECK(symlink(target.c_str(), link.c_str()) == 0, "symlink %s: %s", link.c_str(),
             std::strerror(errno));
}

// The entries of one folder of the tree.
void fillFolder(const std::string& folder, const std::string& top) {
  fuzz::writeFile(folder + "/f", "x");
  FUZZ_CHECK(mkdir((folder + "/ro").c_str(), 0555) == 0, "mkdir: %s", std::strerror(errno));
  FUZZ_CHECK(mkfifo((folder + "/p").c_str(), 0644) == 0, "mkfifo: %s", std::strerror(errno));
  const std::string socketPath = folder + "/s";
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  FUZZ_CHECK(socketPath.size() < sizeof address.sun_path, "socket path too long");
  std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
  const int s = socket(AF_UNIX, SOCK_STREAM, 0);
  FUZZ_CHECK(s >= 0 && bind(s, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0,
             "socket: %s", std::strerror(errno));
  close(s);  // the socket file stays
  makeLink("f", folder + "/l");
  makeLink("l", folder + "/ll");
  makeLink("ro", folder + "/lro");
  makeLink("p", folder + "/lp");
  makeLink("s", folder + "/ls");
  makeLink("missing", folder + "/lm");
  makeLink("nofolder/x", folder + "/lmd");
  makeLink("loop", folder + "/loop");
  makeLink(top + "/f", folder + "/la");
  makeLink("/dev/null", folder + "/lnull");
}

const std::string& treeTop() {
  static const std::string top = [] {
    const std::string t = fuzz::tempFolder() + "/paths";
    FUZZ_CHECK(mkdir(t.c_str(), 0755) == 0 && mkdir((t + "/d").c_str(), 0755) == 0, "mkdir: %s",
               std::strerror(errno));
    fillFolder(t, t);
    fillFolder(t + "/d", t);
    makeLink("d", t + "/ld");
    makeLink("../f", t + "/d/up");  // leads back to the top folder's file
    // c0 -> c1 -> ... -> c40 -> f: 41 links from c0, 40 from c1.
    for (int i = 0; i <= 40; ++i)
      makeLink(i == 40 ? "f" : "c" + std::to_string(i + 1), t + "/c" + std::to_string(i));
    return t;
  }();
  return top;
}

constexpr std::array<const char*, 22> kEntries = {
    "f",    "ro", "p",     "s", "l",  "ll", "lro", "lp", "ls",      "lm",  "lmd",
    "loop", "la", "lnull", "d", "ld", "up", "c0",  "c1", "missing", "new", "c40"};

// Whether a file of path would be a regular file the program can write, by trying it.
bool kernelWouldWrite(const std::string& path) {
  struct stat st {};
  const bool existed = stat(path.c_str(), &st) == 0;
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  const bool regular = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  close(fd);
  if (!existed) {
    char created[PATH_MAX];
    FUZZ_CHECK(realpath(path.c_str(), created) != nullptr, "realpath %s: %s",
               fuzz::printable(path).c_str(), std::strerror(errno));
    const std::string file = created;
    FUZZ_CHECK(file.rfind(treeTop() + "/", 0) == 0, "the oracle created %s, outside the tree",
               file.c_str());
    FUZZ_CHECK(unlink(file.c_str()) == 0, "unlink %s: %s", file.c_str(), std::strerror(errno));
  }
  return regular;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string& top = treeTop();
  fuzz::InputReader in(data, size);
  std::string path = top;
  int depth = 0;  // folders below the top, as the components say
  const int components = 1 + in.u8() % 12;
  for (int i = 0; i < components; ++i) {
    const std::uint8_t c = in.u8();
    std::string name;
    if (c < 2 * kEntries.size()) {
      name = kEntries[c % kEntries.size()];
      if (name == "d" || name == "ld" || name == "lro") ++depth;
    } else if (c < 200) {
      name = c % 3 == 0 ? "." : c % 3 == 1 ? "" : "..";
      if (name == "..") {
        if (depth == 0) continue;  // never above the top
        --depth;
      }
    } else {
      const std::string_view own = in.bytes(in.u16() % 600);  // past NAME_MAX too
      for (char ch : own)
        if (ch != '/' && ch != '\0') name += ch;
      if (name == ".." || name.empty()) name = "n";
    }
    path += "/" + name;
  }
  if (in.flag()) path += "/";

  std::string why;
  const bool checked = CheckOutputPath(path, why);
  const bool writable = kernelWouldWrite(path);
  FUZZ_CHECK(checked == writable, "CheckOutputPath(\"%s\") says %d (%s), the kernel %d",
             fuzz::printable(path).c_str(), checked, fuzz::printable(why).c_str(), writable);
  FUZZ_CHECK(checked || !why.empty(), "refused without a reason: %s",
             fuzz::printable(path).c_str());
  return 0;
}
