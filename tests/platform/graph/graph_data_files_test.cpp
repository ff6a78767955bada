// Reading driver and font files: an entry of a file's name that is no regular file (a FIFO,
// a folder, a device behind a link, a loop of links) is named for what it is, keeps the
// code of a file that is not there (-3, -8), never makes a start hang, and decides the
// search as a file would (it is not passed over for the next folder).
//
// Each start runs in a child process that the test kills when it does not come back, so
// a load that hangs fails the test instead of stopping the run. On Windows, which has no
// FIFOs and opens no file in a way that waits, the starts run in the test itself and only
// the folders are tried (symbolic links need a privilege there).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#ifndef _WIN32
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <sys/wait.h>
#endif

#include <atomic>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <feldwerk/display.h>
#include <feldwerk/graph.h>
#include <feldwerk/settings.h>

#include "platform/graph/data_files.h"
#include "tests/platform/graph/graph_fixture.h"

namespace feldwerk {
namespace {

namespace fs = std::filesystem;

// Messages join a folder and a name with the system's separator (a backslash on Windows).
const std::string kSep(1, static_cast<char>(fs::path::preferred_separator));

#ifdef _WIN32
std::string inChild(const std::function<std::string()>& body, int) {
  return body();
}
#else
// Runs body in a child process and hands back the text it returned, or "<hung>" when the
// child has not finished within the time given (it is killed then).
std::string inChild(const std::function<std::string()>& body, int seconds) {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return "<no pipe>";
  const pid_t pid = fork();
  if (pid == 0) {
    close(pipeFds[0]);
    const std::string text = body();
    ssize_t ignored = write(pipeFds[1], text.data(), text.size());
    (void)ignored;
    _exit(0);
  }
  close(pipeFds[1]);
  std::string text;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  bool done = false;
  while (!done && std::chrono::steady_clock::now() < deadline) {
    pollfd p{pipeFds[0], POLLIN, 0};
    if (poll(&p, 1, 100) <= 0) continue;
    char buffer[512];
    const ssize_t n = read(pipeFds[0], buffer, sizeof buffer);
    if (n <= 0) done = true;
    if (n > 0) text.append(buffer, static_cast<std::size_t>(n));
  }
  close(pipeFds[0]);
  if (!done) kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  return done ? text : "<hung>";
}
#endif

// Makes dir the current directory, the first place of the search, with the run folder
// (FELDWERK_DATA) after it.
void searchFrom(const std::string& dir) {
  ASSERT_EQ(chdir(dir.c_str()), 0);
  DisplaySettings s;
  s.display = &kHeadlessDisplay;
  s.dataPath = FELDWERK_RUN_DIR;
  std::string why;
  ASSERT_TRUE(display::configure(s, why)) << why;
}

// "CODE TEXT" of the start, and of font 1 after it when font is true.
std::string startAndReport(const std::string& path, bool font) {
  std::int16_t driver = driverVga, mode = 2;
  InitGraph(driver, mode, path);
  if (font && driver == driverVga) {
    SetTextStyle(fontTriplex, 0, 1);
    const std::int16_t code = GraphResult();
    return std::to_string(code) + " " + std::string(GraphFailureText());
  }
  return std::to_string(driver) + " " + std::string(GraphFailureText());
}

enum class Entry { fifo, folder, linkToDevZero, linkLoop };

void makeEntry(Entry entry, const fs::path& at) {
#ifdef _WIN32
  ASSERT_EQ(entry, Entry::folder) << "only folders on Windows";
  fs::create_directory(at);
#else
  switch (entry) {
    case Entry::fifo:
      ASSERT_EQ(mkfifo(at.c_str(), 0600), 0);
      break;
    case Entry::folder:
      fs::create_directory(at);
      break;
    case Entry::linkToDevZero:
      fs::create_symlink("/dev/zero", at);
      break;
    case Entry::linkLoop:
      fs::create_symlink(at.filename().string() + ".other", at);
      fs::create_symlink(at.filename(), at.string() + ".other");
      break;
  }
#endif
}

struct NotAFile {
  const char* name;
  Entry entry;
  const char* file;  // EGAVGA.DRV or TRIP.FNT
  const char* says;  // after 'driver file "DIR/FILE" ' or 'font file "DIR/FILE" '
  friend void PrintTo(const NotAFile& c, std::ostream* os) { *os << c.name; }
};

class EntryThatIsNoFile : public GraphLibrary, public testing::WithParamInterface<NotAFile> {};

TEST_P(EntryThatIsNoFile, IsNamedForWhatItIsAndKeepsTheCodeOfAMissingFile) {
  const NotAFile& c = GetParam();
#ifdef _WIN32
  if (c.entry != Entry::folder) GTEST_SKIP() << "FIFOs, /dev/zero and symbolic links are POSIX's";
#endif
  const bool font = std::string(c.file) == "TRIP.FNT";
  const std::string dir = scratch(font ? std::initializer_list<const char*>{"EGAVGA.DRV"}
                                       : std::initializer_list<const char*>{});
  makeEntry(c.entry, fs::path(dir) / c.file);
  const std::string report = inChild([&] { return startAndReport(dir, font); }, 10);
  const std::string expected = std::string(font ? "-8 font file \"" : "-3 driver file \"") + dir +
                               kSep + c.file + "\" " + c.says;
  EXPECT_EQ(report, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Entries, EntryThatIsNoFile,
    testing::Values(
        NotAFile{"DriverFifo", Entry::fifo, "EGAVGA.DRV",
                 "is a FIFO (named pipe), not a regular file"},
        NotAFile{"DriverFolder", Entry::folder, "EGAVGA.DRV", "is a folder, not a regular file"},
        NotAFile{"DriverLinkToDevZero", Entry::linkToDevZero, "EGAVGA.DRV",
                 "is a character device, not a regular file"},
        NotAFile{"DriverLinkLoop", Entry::linkLoop, "EGAVGA.DRV", "is a loop of symbolic links"},
        NotAFile{"FontFifo", Entry::fifo, "TRIP.FNT", "is a FIFO (named pipe), not a regular file"},
        NotAFile{"FontFolder", Entry::folder, "TRIP.FNT", "is a folder, not a regular file"},
        NotAFile{"FontLinkToDevZero", Entry::linkToDevZero, "TRIP.FNT",
                 "is a character device, not a regular file"},
        NotAFile{"FontLinkLoop", Entry::linkLoop, "TRIP.FNT", "is a loop of symbolic links"}),
    [](const auto& info) { return std::string(info.param.name); });

// The first folder holding the name decides: a FIFO in the current directory is not passed
// over for the good file in FELDWERK_DATA.
TEST_F(GraphLibrary, AnEntryThatIsNoFileIsNotPassedOverForTheNextFolder) {
  const std::string dir = scratch({});
#ifdef _WIN32
  makeEntry(Entry::folder, fs::path(dir) / "EGAVGA.DRV");
  const char* const says = "is a folder, not a regular file";
#else
  makeEntry(Entry::fifo, fs::path(dir) / "EGAVGA.DRV");
  const char* const says = "is a FIFO (named pipe), not a regular file";
#endif
  searchFrom(dir);
  EXPECT_EQ(inChild([] { return startAndReport("", false); }, 10),
            "-3 driver file \"." + kSep + "EGAVGA.DRV\" " + says);
  // Out of the folder again, which Windows would not remove while it is the current one.
  ASSERT_EQ(chdir(FELDWERK_RUN_DIR), 0);
}

// The folders that a missing file's message lists, as written there (each between quotes;
// the folders of these tests hold no quote).
std::vector<std::string> foldersListed(const std::string& why) {
  std::vector<std::string> folders;
  const std::string::size_type from = why.find(" not found in ");
  if (from == std::string::npos) return folders;
  for (std::string::size_type at = why.find('"', from); at != std::string::npos;) {
    const std::string::size_type end = why.find('"', at + 1);
    if (end == std::string::npos) break;
    folders.push_back(why.substr(at + 1, end - at - 1));
    at = why.find('"', end + 1);
  }
  return folders;
}

// Started without its files (as from inside the zip), a program names every folder it
// looked in, and only folders of its own system, as that system's users write them: on
// Windows each with a drive and single backslashes and never the POSIX folder that an
// installation was built for; on POSIX absolute POSIX folders.
TEST_F(GraphLibrary, AMissingFileListsOnlyFoldersOfTheSystemAsItsUsersWriteThem) {
  const std::string dir = scratch({});
  DisplaySettings s;
  s.display = &kHeadlessDisplay;
  s.dataPath = dir;
  std::string why;
  ASSERT_TRUE(display::configure(s, why)) << why;
  const graph::DataFile data = graph::ReadDataFile("", "NOWHERE.FNT", 1024);
  ASSERT_EQ(data.status, graph::DataFileStatus::missing);
  const std::vector<std::string> folders = foldersListed(data.why);
  ASSERT_GE(folders.size(), 3u) << data.why;  // ".", FELDWERK_DATA, the program's
  EXPECT_EQ(folders[0], ".") << data.why;
  EXPECT_EQ(folders[1], dir) << data.why;
  for (std::size_t i = 1; i < folders.size(); ++i) {
    const std::string& folder = folders[i];
    SCOPED_TRACE(folder);
#ifdef _WIN32
    EXPECT_TRUE(folder.size() > 3 && std::isalpha(static_cast<unsigned char>(folder[0])) &&
                folder.compare(1, 2, ":\\") == 0)
        << "not a Windows folder: " << data.why;
    EXPECT_EQ(folder.find('/'), std::string::npos) << data.why;
    EXPECT_EQ(folder.find("\\\\", 1), std::string::npos) << "a doubled backslash: " << data.why;
#else
    EXPECT_EQ(folder[0], '/') << data.why;
#endif
  }
#ifdef _WIN32
  EXPECT_EQ(data.why.find("/usr"), std::string::npos) << data.why;
#endif
}

// A script swaps the driver file and a FIFO under its name while the library starts again
// and again: every start either reads the file or names the FIFO, and none hangs.
TEST_F(GraphLibrary, AFifoSwappedInForTheDriverFileNeverMakesAStartHang) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows has no FIFOs in its folders";
#else
  const std::string dir = scratch({"EGAVGA.DRV"});
  const std::string report = inChild(
      [&] {
        const fs::path file = fs::path(dir) / "EGAVGA.DRV", master = fs::path(dir) / "master";
        const fs::path fifo = fs::path(dir) / "fifo", copy = fs::path(dir) / "copy";
        fs::copy_file(file, master);
        std::atomic<bool> stop = false;
        std::thread swapper([&] {
          while (!stop) {
            mkfifo(fifo.c_str(), 0600);
            rename(fifo.c_str(), file.c_str());
            link(master.c_str(), copy.c_str());
            rename(copy.c_str(), file.c_str());
          }
        });
        std::string outcome;
        int read = 0, named = 0;
        for (int i = 0; i < 300 && outcome.empty(); ++i) {
          const std::string r = startAndReport(dir, false);
          if (r == "9 ")
            ++read;
          else if (r.find("is a FIFO") != std::string::npos)
            ++named;
          else
            outcome = "unexpected: " + r;
        }
        stop = true;
        swapper.join();
        return outcome.empty() ? "ok, " + std::to_string(read + named) + " starts" : outcome;
      },
      30);
  EXPECT_EQ(report, "ok, 300 starts");
#endif
}

// A driver file that belongs to another user and lies in a folder that another user may
// write to (here the current directory, sticky and writable by everyone) may have been
// planted there: it is passed over for the next place of the search (FELDWERK_DATA), with
// a line that says so. Needs root, to hand the file to the user nobody.
TEST_F(GraphLibrary, AnotherUsersDriverFileInASharedFolderIsPassedOverForTheNextPlace) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows' folders have no such owners and modes";
#else
  const passwd* nobody = getpwnam("nobody");
  if (geteuid() != 0 || nobody == nullptr)
    GTEST_SKIP() << "needs root and a user nobody, to hand a file to another user";
  const std::string dir = scratch({});
  write("EGAVGA.DRV", "planted, and no driver file");
  ASSERT_EQ(chmod(dir.c_str(), 01777), 0);
  ASSERT_EQ(chown((dir + "/EGAVGA.DRV").c_str(), nobody->pw_uid, nobody->pw_gid), 0);
  searchFrom(dir);
  ::testing::internal::CaptureStderr();
  const std::string report = inChild([] { return startAndReport("", false); }, 10);
  const std::string errors = ::testing::internal::GetCapturedStderr();
  ASSERT_EQ(chdir(FELDWERK_RUN_DIR), 0);
  EXPECT_EQ(report, "9 ") << "the file in the shared folder was taken";
  EXPECT_NE(errors.find("feldwerk: passed over \"." + kSep +
                        "EGAVGA.DRV\", which belongs to another user "
                        "(uid " +
                        std::to_string(nobody->pw_uid) +
                        ") in \".\", a sticky folder that everyone may write to\n"),
            std::string::npos)
      << errors;
#endif
}

}  // namespace
}  // namespace feldwerk
