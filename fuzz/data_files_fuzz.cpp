// Fuzz target: the search for driver and font files (DataFolders, ReadDataFile,
// JoinPath) over a tree of data folders of our own.
//
// The tree (built once, in memory: temp_folder.h) has folders A, B and C whose entries
// share names and differ in kind: a file in one folder is a folder, a FIFO, a link to a
// file or a dangling link in another; LA is a link to A and F a regular file. The
// process's current directory stays where it is (libFuzzer writes its files relative to
// it); none of the tree's names may be in it. Every regular file holds its own place ("A/TWO.DAT"),
// so the file found tells where it was found. Input: InitGraph's path (none, one of the tree's
// folders with or without a slash, the current directory, or a text of the input's own), the
// FELDWERK_DATA folder (none or one of those), and the file name (one of the tree's names,
// or a text of its own).
//
// Checked against the rules of data_files.h, with the tree's layout as the oracle: with a
// path given, that folder alone; without one, the current directory, then FELDWERK_DATA,
// then the program's and the installation's folders, none twice. The first folder that
// holds an entry of that name decides (a dangling link holds none): a regular file
// (through links) is read, and the bytes read are that file's; anything else is refused
// as unusable. When none holds it, the name is missing, and the message names every
// folder looked in, each quoted, comma-separated. For the folders outside the tree (the
// current directory among them), and for names and paths of the input's own, the oracle
// asks the system (lstat, stat).
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <feldwerk/display.h>
#include <feldwerk/settings.h>

#include "fuzz/fuzz_check.h"
#include "fuzz/temp_folder.h"
#include "platform/graph/data_files.h"
#include "platform/system/quoted.h"

using namespace feldwerk;

namespace {

// What an entry of a folder of the tree is.
// Larger than every file of the tree.
constexpr std::size_t kMaxBytes = 1024;

enum class Kind { Missing, File, Folder, Fifo, LinkToFile, Dangling };

// The folders a path may name: the tree's, below its top, and the current directory.
struct Folder {
  const char* name;      // below the tree's top ("A", "A/", "LA", ...), or as it stands
  const char* contents;  // the folder whose entries it shows ("A" for LA), "" for none,
                         // nullptr for the current directory (the oracle asks stat())
  bool inTree = true;
};
constexpr std::array<Folder, 10> kFolders = {{{"A", "A"},
                                              {"A/", "A"},
                                              {"B", "B"},
                                              {"C", "C"},
                                              {"LA", "A"},
                                              {"F", ""},
                                              {"missing", ""},
                                              {".", nullptr, false},
                                              {"./", nullptr, false},
                                              {"", nullptr, false}}};

constexpr std::array<const char*, 8> kNames = {"ONE.DAT",  "TWO.DAT",    "DIR.DAT", "PIPE.DAT",
                                               "LINK.DAT", "DANGLE.DAT", "CWD.DAT", "NONE.DAT"};

bool isRegularFile(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Whether path decides the search: anything but a missing name, a dangling link or a way
// through a non-folder. A link loop counts (it holds the name), and so does a path the
// system refuses outright (a name too long): it cannot be opened, and says so.
bool holdsEntry(const std::string& path) {
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0) return errno != ENOENT && errno != ENOTDIR;
  if (!S_ISLNK(st.st_mode)) return true;
  return stat(path.c_str(), &st) == 0 || errno == ELOOP;
}

// The layout: folder -> name -> kind; a link to a file leads to B/TWO.DAT.
const std::map<std::string, std::map<std::string, Kind>>& layout() {
  static const std::map<std::string, std::map<std::string, Kind>> l = {
      {"A",
       {{"ONE.DAT", Kind::File},
        {"TWO.DAT", Kind::File},
        {"DIR.DAT", Kind::Folder},
        {"PIPE.DAT", Kind::Fifo},
        {"LINK.DAT", Kind::LinkToFile},
        {"DANGLE.DAT", Kind::Dangling},
        {"CWD.DAT", Kind::File}}},
      {"B", {{"TWO.DAT", Kind::File}, {"DIR.DAT", Kind::File}, {"DANGLE.DAT", Kind::File}}},
      {"C", {{"PIPE.DAT", Kind::File}, {"LINK.DAT", Kind::Dangling}, {"DIR.DAT", Kind::Folder}}},
  };
  return l;
}

// Builds the tree; returns its top folder.
const std::string& tree() {
  static const std::string top = [] {
    const std::string t = fuzz::tempFolder() + "/data";
    for (const char* f : {"", "/A", "/B", "/C"})
      FUZZ_CHECK(mkdir((t + f).c_str(), 0755) == 0, "mkdir %s%s: %s", t.c_str(), f,
                 std::strerror(errno));
    for (const auto& [folder, entries] : layout()) {
      const std::string dir = t + "/" + folder;
      for (const auto& [name, kind] : entries) {
        const std::string path = dir + "/" + name;
        bool made = true;
        switch (kind) {
          case Kind::File:
            fuzz::writeFile(path, folder + "/" + name);
            break;
          case Kind::Folder:
            made = mkdir(path.c_str(), 0755) == 0;
            break;
          case Kind::Fifo:
            made = mkfifo(path.c_str(), 0644) == 0;
            break;
          case Kind::LinkToFile:
            made = symlink((t + "/B/TWO.DAT").c_str(), path.c_str()) == 0;
            break;
          case Kind::Dangling:
            made = symlink("nothing", path.c_str()) == 0;
            break;
          case Kind::Missing:
            break;
        }
        FUZZ_CHECK(made, "cannot make %s: %s", path.c_str(), std::strerror(errno));
      }
    }
    FUZZ_CHECK(symlink("A", (t + "/LA").c_str()) == 0, "symlink: %s", std::strerror(errno));
    fuzz::writeFile(t + "/F", "a file, not a folder");
    for (const char* name : kNames)
      FUZZ_CHECK(!isRegularFile(name), "%s is in the current directory", name);
    return t;
  }();
  return top;
}

Kind kindOf(std::string_view contents, const std::string& name) {
  const auto folder = layout().find(std::string(contents));
  if (folder == layout().end()) return Kind::Missing;
  const auto entry = folder->second.find(name);
  return entry == folder->second.end() ? Kind::Missing : entry->second;
}

std::string contentsOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string joined(const std::string& folder, const std::string& name) {
  if (folder.empty()) return "./" + name;
  if (folder.back() == '/' || folder.back() == '\\') return folder + name;
  return folder + "/" + name;
}

// A text of the input's own, up to its first zero byte.
std::string ownText(fuzz::InputReader& in) {
  const std::string_view t = in.bytes(in.u8());
  return std::string(t.substr(0, t.find('\0')));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  tree();
  // The program's and the installation's folders, as the search sees them without a data
  // folder; our names must not be in them, or the layout would not be the whole answer.
  static const std::vector<std::string> systemFolders = [] {
    DisplaySettings settings;
    std::string why;
    FUZZ_CHECK(display::configure(settings, why), "display: %s", why.c_str());
    std::vector<std::string> f = graph::DataFolders("");
    FUZZ_CHECK(!f.empty() && f.front() == ".", "the search does not start at \".\"");
    f.erase(f.begin());
    for (const std::string& folder : f)
      for (const char* name : kNames)
        FUZZ_CHECK(!isRegularFile(joined(folder, name)), "%s is in %s", name, folder.c_str());
    return f;
  }();

  fuzz::InputReader in(data, size);
  const std::uint8_t pathChoice = in.u8(), dataChoice = in.u8(), nameChoice = in.u8();
  // InitGraph's path: none, a folder of the tree, or a text of the input's own.
  auto pathOf = [](const Folder& f) {
    return f.inTree ? tree() + "/" + f.name : std::string(f.name);
  };
  std::string path;
  const char* pathContents = nullptr;
  if (pathChoice % 4 == 1 || pathChoice % 4 == 2) {
    const Folder& f = kFolders[pathChoice / 4 % kFolders.size()];
    path = pathOf(f);
    pathContents = f.contents;
  } else if (pathChoice % 4 == 3) {
    path = ownText(in);
    pathContents = nullptr;  // the oracle asks stat()
  }
  // FELDWERK_DATA: none or a folder of the tree (the settings refuse one that is not).
  std::string dataPath;
  const char* dataContents = nullptr;
  if (dataChoice % 2 == 1) {
    const Folder& f = kFolders[dataChoice / 2 % kFolders.size()];
    dataPath = pathOf(f);
    dataContents = f.contents;
  }
  const bool ownName = nameChoice % 4 == 3;
  const std::string name = ownName ? ownText(in) : kNames[nameChoice / 4 % kNames.size()];

  DisplaySettings settings;
  settings.dataPath = dataPath;
  std::string why;
  FUZZ_CHECK(display::configure(settings, why), "display: %s", why.c_str());

  // The folders, in order, and what each one's entry of the name is.
  std::vector<std::string> expectedFolders;
  std::vector<const char*> contents;  // nullptr: ask stat()
  auto add = [&](const std::string& folder, const char* c) {
    for (const std::string& f : expectedFolders)
      if (f == folder) return;
    if (folder.empty()) return;
    expectedFolders.push_back(folder);
    contents.push_back(c);
  };
  if (!path.empty()) {
    expectedFolders = {path};
    contents = {pathContents};
  } else {
    add(".", nullptr);
    add(dataPath, dataContents);
    for (const std::string& f : systemFolders) add(f, nullptr);
  }
  const std::vector<std::string> folders = graph::DataFolders(path);
  FUZZ_CHECK(folders == expectedFolders,
             "%zu folders for path \"%s\" and data \"%s\", expected %zu", folders.size(),
             fuzz::printable(path).c_str(), dataPath.c_str(), expectedFolders.size());

  std::size_t winner = folders.size();
  bool regular = false;
  for (std::size_t i = 0; i < folders.size() && winner == folders.size(); ++i) {
    bool holds;
    if (contents[i] == nullptr || ownName) {
      holds = holdsEntry(joined(folders[i], name));
      regular = holds && isRegularFile(joined(folders[i], name));
    } else {
      const Kind k = kindOf(contents[i], name);
      holds = k != Kind::Missing && k != Kind::Dangling;
      regular = k == Kind::File || k == Kind::LinkToFile;
    }
    if (holds) winner = i;
  }

  const graph::DataFile file = graph::ReadDataFile(path, name, kMaxBytes);
  if (winner < folders.size()) {
    const std::string place = QuotedPath(joined(folders[winner], name));
    FUZZ_CHECK(file.where == place, "read at %s, expected %s", fuzz::printable(file.where).c_str(),
               fuzz::printable(place).c_str());
    FUZZ_CHECK((file.status == graph::DataFileStatus::found) == regular,
               "ReadDataFile(\"%s\", \"%s\"): status %d at %s, the layout says %s",
               fuzz::printable(path).c_str(), fuzz::printable(name).c_str(),
               static_cast<int>(file.status), fuzz::printable(file.where).c_str(),
               regular ? "a regular file" : "no regular file");
    if (regular && !ownName && contents[winner] != nullptr) {
      const Kind k = kindOf(contents[winner], name);
      const std::string expected =
          k == Kind::LinkToFile ? "B/TWO.DAT" : std::string(contents[winner]) + "/" + name;
      const std::string read(file.bytes().begin(), file.bytes().end());
      FUZZ_CHECK(read == expected, "%s holds \"%s\", expected \"%s\"", file.where.c_str(),
                 read.c_str(), expected.c_str());
    }
  } else {
    std::string all;
    for (const std::string& f : folders) all += (all.empty() ? "" : ", ") + QuotedPath(f);
    const std::string why = Quoted(name) + " not found in " + all;
    FUZZ_CHECK(file.status == graph::DataFileStatus::missing && file.why == why,
               "not found: status %d, \"%s\", expected \"%s\"", static_cast<int>(file.status),
               fuzz::printable(file.why).c_str(), fuzz::printable(why).c_str());
  }
  return 0;
}
