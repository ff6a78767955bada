// Where the snapshot and the trace may be written: a path is usable only where a regular
// file is or may be created, within the system's limits of name and path length (for the
// snapshot: its temporary file's too), links are followed only where the system would
// follow them, and the reason for a refusal names what is wrong. On Windows the POSIX cases
// (FIFOs, sockets, devices, links, other users' folders) give way to Windows' own: its
// device names, folders, read-only files and MAX_PATH.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef _WIN32
#include <windows.h>
#else
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#endif

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <feldwerk/display.h>

#include "platform/output/snapshot.h"
#include "platform/output/trace.h"
#include "platform/system/atomic_write.h"
#include "platform/system/output_path.h"
#ifndef _WIN32
#include "tests/support/second_user.h"
#endif

namespace feldwerk {
namespace {

namespace fs = std::filesystem;

#ifdef _WIN32
TEST(OutputPathPosix, CasesOfFifosSocketsLinksAndSharedFoldersAreSkipped) {
  GTEST_SKIP() << "FIFOs, sockets, device nodes, symbolic links and sticky folders are POSIX's; "
                  "OutputPathWindows has Windows' own cases";
}

// Each path with the reason it is refused, or none where a regular file may be written;
// the snapshot's check (CheckAtomicWritePath) refuses what the trace's does, and more.
TEST(OutputPathWindows, AcceptsOnlyWhereARegularFileIsOrMayBeCreated) {
  const fs::path dir = fs::temp_directory_path() / ("feldwerk-output-" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "folder");
  std::ofstream(dir / "file") << "x";
  std::ofstream(dir / "read-only") << "x";
  ASSERT_TRUE(SetFileAttributesW((dir / "read-only").wstring().c_str(), FILE_ATTRIBUTE_READONLY));
  const std::string d = dir.string();
  const std::string tooLong = d + "\\" + std::string(259 - d.size(), 'x');  // 260 characters
  const std::string tight = d + "\\" + std::string(250 - d.size(), 'y');    // its temporary is not
  struct Case {
    std::string path;
    const char* reason;  // empty: usable
    bool forSnapshotOnly = false;
  };
  const Case cases[] = {
      {d + "\\file", ""},
      {d + "\\new.png", ""},
      {d + "/new.png", ""},
      {"relative.png", ""},
      {"NUL", "it is a device, not a regular file"},
      {"nul", "it is a device, not a regular file"},
      {"NUL.png", "it is a device, not a regular file"},
      {"Con.tar.gz", "it is a device, not a regular file"},
      {"PRN:", "it is a device, not a regular file"},
      {d + "\\AUX", "it is a device, not a regular file"},
      {d + "/com9.txt", "it is a device, not a regular file"},
      {d + "\\lpt1 .log", "it is a device, not a regular file"},
      {"CONIN$", "it is a device, not a regular file"},
      {"COM\xc2\xb9", "it is a device, not a regular file"},
      {"\\\\.\\PhysicalDrive0", "it is a device, not a regular file"},
      {"COM10", ""},
      {"console.png", ""},
      {"nullable", ""},
      {d + "\\folder", "it is a folder, not a regular file"},
      {d + "\\", "it is a folder, not a regular file"},
      {d + "\\read-only", "the file is read-only"},
      {d + "\\missing\\x.png", "does not exist"},
      {d + "\\file\\x.png", "is not a folder"},
      {"bad\xff.png", "the path is not valid UTF-8"},
      {tooLong, "the path is longer than the system takes (259 characters)"},
      {tight, "its temporary file", true},
  };
  for (const Case& c : cases) {
    std::string why;
    const bool usable = c.reason[0] == '\0';
    EXPECT_EQ(CheckAtomicWritePath(c.path, why), usable) << c.path << ": " << why;
    if (!usable) {
      EXPECT_NE(why.find(c.reason), std::string::npos) << c.path << ": " << why;
    }
    why.clear();
    EXPECT_EQ(CheckOutputPath(c.path, why), usable || c.forSnapshotOnly) << c.path << ": " << why;
  }
  SetFileAttributesW((dir / "read-only").wstring().c_str(), FILE_ATTRIBUTE_NORMAL);
  fs::remove_all(dir);
}
#else

class OutputPathTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("feldwerk-output-" + std::to_string(getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    std::ofstream(dir_ / "file") << "x";
    ASSERT_EQ(mkfifo((dir_ / "fifo").c_str(), 0600), 0) << std::strerror(errno);
    socket_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", (dir_ / "socket").c_str());
    ASSERT_EQ(bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address), 0)
        << std::strerror(errno);
    fs::create_symlink(dir_ / "file", dir_ / "to-file");
    fs::create_symlink("to-file", dir_ / "to-to-file");  // relative, through a second link
    fs::create_symlink(dir_ / "new.png", dir_ / "to-new");
    fs::create_symlink("/dev/null", dir_ / "to-device");
    fs::create_symlink(dir_ / "fifo", dir_ / "to-fifo");
    fs::create_symlink(dir_ / "missing" / "x", dir_ / "to-missing-folder");
    fs::create_symlink("loop-b", dir_ / "loop-a");
    fs::create_symlink("loop-a", dir_ / "loop-b");
    fs::create_symlink(".", dir_ / "to-here");  // a folder link on the way
  }
  void TearDown() override {
    ::close(socket_);
    fs::remove_all(dir_);
  }
  fs::path dir_;
  int socket_ = -1;
};

TEST_F(OutputPathTest, AcceptsOnlyWhereARegularFileIsOrMayBeCreated) {
  struct Case {
    std::string path;
    std::string reason;  // empty: usable
  };
  const std::string d = dir_.string();
  const Case cases[] = {
      {d + "/file", ""},
      {d + "/new.png", ""},
      {d + "/to-file", ""},
      {d + "/to-to-file", ""},
      {d + "/to-new", ""},
      {"relative-name-in-the-current-folder.png", ""},
      {d + "/missing/s.png", "the folder \"" + d + "/missing\" does not exist"},
      {d, "it is a folder, not a regular file"},
      {d + "/", "it is a folder, not a regular file"},
      {"/dev/null", "it is a character device, not a regular file"},
      {d + "/fifo", "it is a FIFO (named pipe), not a regular file"},
      {d + "/socket", "it is a socket, not a regular file"},
      {d + "/to-device",
       "it is a character device, not a regular file (the link leads to \"/dev/null\")"},
      {d + "/to-fifo", "it is a FIFO (named pipe), not a regular file (the link leads to"},
      {d + "/to-missing-folder", "the folder \"" + d + "/missing\" does not exist"},
      {d + "/file/s.png", "\"" + d + "/file\" is not a folder"},
      {d + "/loop-a", "more than 40 symbolic links"},
      {d + "/to-here/to-here/new.png", ""},
      {d + "/to-here/to-file", ""},
      {d + "/to-here/fifo", "it is a FIFO (named pipe), not a regular file"},
      {d + "/to-file/s.png", "\"" + d + "/to-file\" is not a folder"},
      {d + "/loop-a/s.png", "more than 40 symbolic links"},
  };
  const fs::path before = fs::current_path();
  fs::current_path(dir_);
  for (const Case& c : cases) {
    std::string why;
    const bool usable = CheckOutputPath(c.path, why);
    if (c.reason.empty()) {
      EXPECT_TRUE(usable) << c.path << ": " << why;
    } else {
      EXPECT_FALSE(usable) << c.path;
      EXPECT_NE(why.find(c.reason), std::string::npos) << c.path << ": " << why;
    }
  }
  fs::current_path(before);
  // Checking creates nothing and leaves everything as it was.
  EXPECT_FALSE(fs::exists(dir_ / "new.png"));
  EXPECT_TRUE(fs::is_fifo(dir_ / "fifo"));
  EXPECT_TRUE(fs::is_symlink(dir_ / "to-file"));
}

TEST_F(OutputPathTest, FollowsLinksToTheFileTheyLeadTo) {
  const std::pair<std::string, std::string> cases[] = {
      {(dir_ / "file").string(), (dir_ / "file").string()},
      {(dir_ / "to-file").string(), (dir_ / "file").string()},
      {(dir_ / "to-to-file").string(), (dir_ / "to-file").string()},  // then on to file
      {(dir_ / "to-new").string(), (dir_ / "new.png").string()},
      {(dir_ / "to-device").string(), "/dev/null"},
  };
  for (const auto& [path, through] : cases) {
    std::string target, why, direct;
    ASSERT_TRUE(ResolveOutputPath(path, target, why)) << path << ": " << why;
    ASSERT_TRUE(ResolveOutputPath(through, direct, why));
    EXPECT_EQ(target, direct) << path;
    EXPECT_FALSE(fs::is_symlink(target)) << target;
  }
}

// A file name and a path at the system's limits: the trace is written under its own name,
// the snapshot through a temporary "<name>.<pid>.part" beside it, which has to fit as well.
// The path that is too long has a folder short enough to open, so only the whole is too
// long.
TEST_F(OutputPathTest, RefusesNamesAndPathsBeyondTheSystemsLimitsForTheFileOrItsTemporary) {
  const std::string d = dir_.string();
  std::string deep = d;
  while (deep.size() < 3900) deep += "/.";
  const auto entries = [&] {
    return std::distance(fs::directory_iterator(dir_), fs::directory_iterator());
  };
  const auto before = entries();
  struct Case {
    std::string path;
    std::string traceReason;     // CheckOutputPath; empty: usable
    std::string snapshotReason;  // CheckAtomicWritePath; empty: usable
  };
  const Case cases[] = {
      {d + "/" + std::string(200, 'a'), "", ""},
      {d + "/" + std::string(254, 'a'), "",
       "its temporary file \"" + d + "/" + std::string(254, 'a')},
      {d + "/" + std::string(255, 'a'), "",
       "its name would be longer than the folder takes (255 bytes)"},
      {d + "/" + std::string(256, 'a'), "the name is longer than the folder takes (255 bytes)",
       "the name is longer than the folder takes (255 bytes)"},
      {deep + "/" + std::string(4090 - deep.size() - 1, 'b'), "",
       "its path would be longer than the system takes (4095 bytes)"},
      {deep + "/" + std::string(4096 - deep.size() - 1, 'b'),
       "the path is longer than the system takes (4095 bytes)",
       "the path is longer than the system takes (4095 bytes)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.path.size()) + " bytes, the name " +
                 std::to_string(fs::path(c.path).filename().string().size()));
    for (const auto& [check, reason] :
         {std::pair{&CheckOutputPath, c.traceReason}, {&CheckAtomicWritePath, c.snapshotReason}}) {
      std::string why;
      const bool usable = check(c.path, why);
      if (reason.empty()) {
        EXPECT_TRUE(usable) << why;
      } else {
        EXPECT_FALSE(usable);
        EXPECT_NE(why.find(reason), std::string::npos) << why;
      }
    }
    // What the check passes can be written, and what it refuses is refused by the writer.
    Framebuffer fb;
    fb.width = fb.height = 2;
    fb.colours = 16;
    fb.pixels.assign(4, 1);
    std::string why;
    EXPECT_EQ(WriteSnapshotPng(fb, c.path, why), c.snapshotReason.empty()) << why;
    unlink(c.path.c_str());  // a path too long to remove was not written
  }
  EXPECT_EQ(entries(), before) << "a temporary file left behind";
}

// Links in shared folders, with a real second user: another user's link in a folder that
// another user may write to (everyone, or its owner when that is another user) is not
// followed (it could lead a write of ours over a file of ours elsewhere), neither by the
// check nor by the writers, which find the place again; the user's own link there is
// followed. Needs root (to act as nobody and to hand folders over) and setpriv.
class SharedFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const std::string why = WhyNoSecondUser(); !why.empty()) GTEST_SKIP() << why;
    dir_ = fs::temp_directory_path() / ("feldwerk-shared-" + std::to_string(getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "own");
    chmod(dir_.c_str(), 0755);
    std::ofstream(dir_ / "own" / "important.conf") << "keep me\n";
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string important() const { return (dir_ / "own" / "important.conf").string(); }
  // A folder in dir_ with mode, handed to nobody where ofNobody.
  fs::path makeFolder(const char* name, unsigned mode, bool ofNobody) const {
    const fs::path folder = dir_ / name;
    fs::create_directory(folder);
    EXPECT_EQ(chmod(folder.c_str(), mode), 0);
    if (ofNobody) {
      EXPECT_EQ(chown(folder.c_str(), NobodyUid(), NogroupGid()), 0);
    }
    return folder;
  }
  std::string readImportant() const {
    std::ifstream in(important());
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  fs::path dir_;
};

TEST_F(SharedFolderTest, AnotherUsersLinkInAStickyFolderForAllIsNotFollowed) {
  struct Case {
    const char* folder;
    unsigned mode;
    bool folderOfNobody;
    bool linkOfNobody;
    bool followed;
    const char* folderIs = "";  // what the reason says of the folder
  };
  const Case cases[] = {
      {"sticky-for-all", 01777, false, true, false, "a sticky folder that everyone may write to"},
      {"sticky-for-all-own-link", 01777, false, false, true},
      {"sticky-for-all-of-nobody", 01777, true, true, false,
       "a sticky folder that everyone may write to"},  // the folder owner's link too
      {"for-all-not-sticky", 0777, false, true, false, "a folder that everyone may write to"},
      {"sticky-not-for-all", 01775, true, true, false, "a folder of that user's"},
      {"of-nobody", 0755, true, true, false, "a folder of that user's"},
      {"of-nobody-own-link", 0755, true, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder);
    const fs::path folder = makeFolder(c.folder, c.mode, c.folderOfNobody);
    const std::string link = (folder / "shot.png").string();
    if (c.linkOfNobody) {
      ASSERT_EQ(RunAsNobody({"ln", "-s", important(), link}), 0);
    } else {
      fs::create_symlink(important(), link);
    }
    std::string why;
    EXPECT_EQ(CheckOutputPath(link, why), c.followed) << why;
    if (!c.followed) {
      EXPECT_NE(
          why.find("the link \"" + link + "\" belongs to another user (uid " +
                   std::to_string(NobodyUid()) + ") in \"" + folder.string() + "\", " + c.folderIs),
          std::string::npos)
          << why;
    }
    // The writers find the place again when they write: they do not rely on a check made
    // earlier, when the link may not have been there.
    Framebuffer fb;
    fb.width = fb.height = 2;
    fb.colours = 16;
    fb.pixels.assign(4, 1);
    EXPECT_EQ(WriteSnapshotPng(fb, link, why), c.followed) << why;
    EXPECT_EQ(trace::openFile(link, why), c.followed) << why;
    trace::close();
    EXPECT_TRUE(fs::is_symlink(link));
    if (!c.followed) {
      EXPECT_EQ(readImportant(), "keep me\n") << "a file of root's was replaced";
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1)
        << "a temporary file left behind";
    std::ofstream(important()) << "keep me\n";
  }
}

// A link on the way to the file, not only at its end, is followed only where the system
// would: another user's link in a shared folder that leads to a folder of the user's own
// could otherwise put the file there under any name.
TEST_F(SharedFolderTest, AnotherUsersFolderLinkOnTheWayIsNotFollowed) {
  const fs::path shared = dir_ / "shared";
  fs::create_directory(shared);
  ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
  ASSERT_EQ(RunAsNobody({"ln", "-s", (dir_ / "own").string(), (shared / "pictures").string()}), 0);
  fs::create_symlink(dir_ / "own", shared / "mine");
  const std::string refused = (shared / "pictures" / "important.conf").string();
  std::string why;
  EXPECT_FALSE(CheckOutputPath(refused, why));
  EXPECT_NE(
      why.find("the link \"" + (shared / "pictures").string() + "\" belongs to another user (uid " +
               std::to_string(NobodyUid()) + ") in \"" + shared.string() + "\""),
      std::string::npos)
      << why;
  Framebuffer fb;
  fb.width = fb.height = 2;
  fb.colours = 16;
  fb.pixels.assign(4, 1);
  EXPECT_FALSE(WriteSnapshotPng(fb, refused, why));
  EXPECT_FALSE(trace::openFile(refused, why));
  EXPECT_EQ(readImportant(), "keep me\n") << "a file of root's was replaced";
  // The user's own link there is followed.
  const std::string own = (shared / "mine" / "new.png").string();
  EXPECT_TRUE(CheckOutputPath(own, why)) << why;
  EXPECT_TRUE(WriteSnapshotPng(fb, own, why)) << why;
  EXPECT_TRUE(fs::is_regular_file(dir_ / "own" / "new.png"));
}

// Starts argv as nobody without waiting for it; its process id, or -1.
pid_t StartAsNobody(std::vector<std::string> argv) {
  argv.insert(argv.begin(), {"setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"});
  std::vector<char*> args;
  for (std::string& a : argv) args.push_back(a.data());
  args.push_back(nullptr);
  pid_t pid = 0;
  return posix_spawnp(&pid, "setpriv", nullptr, nullptr, args.data(), environ) == 0 ? pid : -1;
}

void StopProcess(pid_t pid) {
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
}

// nobody makes a FIFO at the trace's name in a sticky folder, holds it open for reading
// and removes it again, over and over, while the trace is started again and again: no
// start may take the FIFO for the trace (it would hand the user's lines to nobody, or wait
// for nobody to read them). Every start opens a regular file of the user's own, or is
// refused in the words of the start check.
TEST_F(SharedFolderTest, AnotherUsersFifoThatComesAndGoesIsNeverTakenForTheTrace) {
  const fs::path shared = dir_ / "shared";
  fs::create_directory(shared);
  ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
  const std::string trace = (shared / "t.txt").string();
  const pid_t planter = StartAsNobody(
      {"sh", "-c",
       "cd \"$1\" || exit 1; while :; do mkfifo t.txt 2>/dev/null && exec 3<>t.txt && "
       "rm -f t.txt && exec 3<&-; done",
       "sh", shared.string()});
  ASSERT_GT(planter, 0);
  // The checks begin once nobody's loop does.
  for (int i = 0; i < 2000 && !fs::is_fifo(trace); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  int refused = 0;
  std::string wrong;
  for (int i = 0; i < 300 && wrong.empty(); ++i) {
    std::string why;
    if (trace::openFile(trace, why)) {
      struct stat st {};
      if (fstat(trace::detail::state.file, &st) != 0 || !S_ISREG(st.st_mode) ||
          st.st_uid != geteuid() || st.st_nlink != 1)
        wrong = "start " + std::to_string(i) + " took another file than a new one of its own";
      trace::close();
      unlink(trace.c_str());
    } else {
      ++refused;
      if (why != "it is a FIFO (named pipe), not a regular file" &&
          why != "it changed while it was checked")
        wrong = "start " + std::to_string(i) + ": " + why;
    }
  }
  StopProcess(planter);
  EXPECT_EQ(wrong, "");
  RecordProperty("refused", refused);
}

// A regular file that nobody made (for everyone to write) in a folder that nobody may write
// to is not written into, neither by the trace nor by the snapshot, and both checks say so
// in the same words.
TEST_F(SharedFolderTest, AnotherUsersFileInAFolderTheyMayWriteToIsNotWrittenInto) {
  struct Case {
    const char* folder;
    unsigned mode;
    bool folderOfNobody;
    const char* folderIs;
  };
  const Case cases[] = {
      {"sticky-for-all", 01777, false, "a sticky folder that everyone may write to"},
      {"of-nobody", 0755, true, "a folder of that user's"},
  };
  Framebuffer fb;
  fb.width = fb.height = 2;
  fb.colours = 16;
  fb.pixels.assign(4, 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder);
    const fs::path folder = makeFolder(c.folder, c.mode, c.folderOfNobody);
    const std::string file = (folder / "out").string();
    ASSERT_EQ(RunAsNobody({"sh", "-c", "umask 0 && : > \"$1\"", "sh", file}), 0);
    const std::string says = "it belongs to another user (uid " + std::to_string(NobodyUid()) +
                             ") in \"" + folder.string() + "\", " + c.folderIs;
    std::string traceWhy, snapshotWhy, why;
    EXPECT_FALSE(CheckOutputPath(file, traceWhy));
    EXPECT_EQ(traceWhy.rfind(says, 0), 0u) << traceWhy;
    EXPECT_FALSE(CheckAtomicWritePath(file, snapshotWhy));
    EXPECT_EQ(snapshotWhy, traceWhy);
    EXPECT_FALSE(trace::openFile(file, why));
    EXPECT_EQ(why, traceWhy);
    EXPECT_FALSE(WriteSnapshotPng(fb, file, why));
    struct stat st {};
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, NobodyUid()) << "the file was replaced";
    EXPECT_EQ(st.st_size, 0) << "the file was written into";
  }
}

// Another name of a file (a hard link) is not written: the trace would write the file under
// every name, so neither the trace nor the snapshot takes it.
TEST_F(OutputPathTest, AFileOfMoreThanOneNameIsNotWritten) {
  ASSERT_EQ(link((dir_ / "file").c_str(), (dir_ / "second-name").c_str()), 0);
  const std::string path = (dir_ / "second-name").string();
  std::string traceWhy, snapshotWhy, why;
  EXPECT_FALSE(CheckOutputPath(path, traceWhy));
  EXPECT_EQ(traceWhy,
            "it is a file of 2 names (hard links), which a write would change under "
            "every name");
  EXPECT_FALSE(CheckAtomicWritePath(path, snapshotWhy));
  EXPECT_EQ(snapshotWhy, traceWhy);
  EXPECT_FALSE(trace::openFile(path, why));
  EXPECT_EQ(why, traceWhy);
  Framebuffer fb;
  fb.width = fb.height = 2;
  fb.colours = 16;
  fb.pixels.assign(4, 1);
  EXPECT_FALSE(WriteSnapshotPng(fb, path, why));
  std::ifstream in(dir_ / "file");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "x");
}

// What the trace cannot write, the snapshot refuses at the start too, in the same words: a
// pipe behind /proc/self/fd, and any folder of the kernel's own file systems (/proc, /sys),
// which the system may call writable but where no file can be made.
TEST_F(OutputPathTest, KernelFoldersAndPipesAreRefusedAtTheStartByBothChecks) {
  int pipeFds[2];
  ASSERT_EQ(pipe(pipeFds), 0);
  std::vector<std::string> paths = {"/proc/shot.png",
                                    "/proc/self/fd/" + std::to_string(pipeFds[1])};
  if (fs::is_symlink("/dev/fd")) paths.push_back("/dev/fd/" + std::to_string(pipeFds[1]));
  if (fs::is_directory("/sys/kernel")) paths.push_back("/sys/kernel/shot.png");
  for (const std::string& path : paths) {
    std::string traceWhy, snapshotWhy;
    EXPECT_FALSE(CheckOutputPath(path, traceWhy)) << path;
    EXPECT_FALSE(CheckAtomicWritePath(path, snapshotWhy)) << path;
    EXPECT_EQ(snapshotWhy, traceWhy) << path;
    EXPECT_NE(traceWhy.find("is the kernel's own"), std::string::npos) << path << ": " << traceWhy;
  }
  ::close(pipeFds[0]);
  ::close(pipeFds[1]);
}

// A link that comes and goes at the name while the path is checked: what the check found
// may change between following the links and looking at the file, and is then told in one
// message, never as "it is not a regular file, not a regular file".
TEST_F(OutputPathTest, APathThatChangesWhileItIsCheckedIsToldInOneMessage) {
  const fs::path racy = dir_ / "racy";
  std::atomic<bool> stop = false;
  std::atomic<long> toggles = 0;
  std::thread toggler([&] {
    for (; !stop; ++toggles) {
      symlink((dir_ / "file").c_str(), racy.c_str());
      unlink(racy.c_str());
    }
  });
  while (toggles < 100) std::this_thread::yield();
  std::string wrong;
  int changed = 0;
  for (int i = 0; i < 500 && wrong.empty(); ++i) {
    std::string why;
    if (CheckOutputPath(racy.string(), why)) continue;
    if (why.rfind("it changed while it was checked", 0) == 0)
      ++changed;
    else
      wrong = why;
  }
  stop = true;
  toggler.join();
  EXPECT_EQ(wrong, "");
  RecordProperty("changed", changed);
}
#endif

}  // namespace
}  // namespace feldwerk
