// The demo program with snapshot and trace paths a user may get wrong: a path where no
// regular file can be written is refused at the start, before the session, with exit code
// 2 and a message naming the setting; a link is followed and kept; writes that fail later
// are told once each, and the exit code stays the program's own.
#include <gtest/gtest.h>
#include <sys/stat.h>
#ifdef _WIN32
#include <windows.h>
#else
#include <sys/resource.h>
#include <sys/sysmacros.h>
#endif

#include <csignal>
#include <cstring>
#include <fstream>

#include "tests/demo/demo_runner.h"
#ifndef _WIN32
#include "tests/support/second_user.h"
#endif

namespace feldwerk::e2e {
namespace {

namespace fs = std::filesystem;

constexpr const char* kWholeSession = "{esc}{esc}{esc}{esc}{esc}{esc}x";

[[maybe_unused]] int occurrences(const std::string& text, const std::string& part) {
  int n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

class DemoOutputFiles : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("feldwerk-demo-output-" + std::to_string(getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string at(const char* name) const { return (dir_ / name).string(); }
  fs::path dir_;
};

// The device is a copy of /dev/null in the test's folder, so that a fault cannot replace
// the real one; it needs the right to make device nodes and is left out without it.
TEST_F(DemoOutputFiles, APathThatCannotTakeARegularFileEndsTheStartWithCode2) {
#ifdef _WIN32
  GTEST_SKIP() << "FIFOs, device nodes and /dev/full are POSIX's; "
                  "AWindowsPathThatCannotTakeARegularFileEndsTheStartWithCode2 has Windows' own";
#else
  ASSERT_EQ(mkfifo(at("fifo").c_str(), 0600), 0);
  const bool device = mknod(at("null").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
  struct Case {
    const char* setting;
    std::string path;
    std::string message;
  };
  const std::string missing = at("missing");
  std::string longPath = dir_.string();  // a folder short enough to open, a path too long
  while (longPath.size() < 3900) longPath += "/.";
  longPath += "/" + std::string(4096 - longPath.size() - 1, 'b');
  const Case cases[] = {
      {"FELDWERK_SNAPSHOT", missing + "/s.png",
       "cannot write \"" + missing + "/s.png\": the folder \"" + missing + "\" does not exist"},
      {"FELDWERK_TRACE", missing + "/t.txt",
       "cannot open \"" + missing + "/t.txt\": the folder \"" + missing + "\" does not exist"},
      {"FELDWERK_SNAPSHOT", at("fifo"), "it is a FIFO (named pipe), not a regular file"},
      {"FELDWERK_TRACE", at("fifo"), "it is a FIFO (named pipe), not a regular file"},
      {"FELDWERK_SNAPSHOT", dir_.string(), "it is a folder, not a regular file"},
      {"FELDWERK_SNAPSHOT", device ? at("null") : "", "it is a character device"},
      {"FELDWERK_TRACE", "/dev/full", "it is a character device, not a regular file"},
      // The snapshot's temporary "<name>.<pid>.part" beside it needs room too.
      {"FELDWERK_SNAPSHOT", at(std::string(254, 'a').c_str()),
       "its temporary file \"" + at(std::string(254, 'a').c_str())},
      {"FELDWERK_SNAPSHOT", longPath, "the path is longer than the system takes (4095 bytes)"},
      {"FELDWERK_TRACE", longPath, "the path is longer than the system takes (4095 bytes)"},
  };
  for (const Case& c : cases) {
    if (c.path.empty()) continue;
    SCOPED_TRACE(std::string(c.setting) + "=" + c.path);
    const ProgramRun run = RunDemo({{"FELDWERK_KEYS", kWholeSession}, {c.setting, c.path}});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.errors.rfind(std::string("feldwerk: ") + c.setting + ": ", 0), 0u) << run.errors;
    EXPECT_NE(run.errors.find(c.message), std::string::npos) << run.errors;
    EXPECT_EQ(run.count("CloseGraph"), 0) << "the session ran";
  }
  EXPECT_TRUE(fs::is_fifo(at("fifo")));
  EXPECT_TRUE(!device || fs::is_character_file(at("null")));
  EXPECT_FALSE(fs::exists(missing));
#endif
}

#ifdef _WIN32
// Windows' own: its device names, a folder, a read-only file, paths beyond MAX_PATH.
TEST_F(DemoOutputFiles, AWindowsPathThatCannotTakeARegularFileEndsTheStartWithCode2) {
  struct Case {
    const char* setting;
    std::string path;
    std::string message;
  };
  const std::string missing = at("missing");
  const std::string readOnly = at("kept.png");
  std::ofstream(readOnly, std::ios::binary) << "keep me\n";
  ASSERT_TRUE(SetFileAttributesA(readOnly.c_str(), FILE_ATTRIBUTE_READONLY));
  std::string longPath = dir_.string() + "\\";
  longPath += std::string(260 - longPath.size(), 'b');  // one character too many
  std::string nearlyLong = dir_.string() + "\\";
  nearlyLong += std::string(255 - nearlyLong.size(), 'c');  // fits, its temporary does not
  const Case cases[] = {
      {"FELDWERK_SNAPSHOT", missing + "/s.png",
       "cannot write " + QuotedWindowsPath(missing + "/s.png") + ": the folder " +
           QuotedWindowsPath(missing) + " does not exist"},
      {"FELDWERK_TRACE", missing + "/t.txt",
       "cannot open " + QuotedWindowsPath(missing + "/t.txt") + ": the folder " +
           QuotedWindowsPath(missing) + " does not exist"},
      {"FELDWERK_SNAPSHOT", "NUL", "cannot write \"NUL\": it is a device, not a regular file"},
      {"FELDWERK_SNAPSHOT", at("Con.png"), "it is a device, not a regular file"},
      {"FELDWERK_TRACE", at("lpt1.txt"), "it is a device, not a regular file"},
      {"FELDWERK_TRACE", "COM3", "cannot open \"COM3\": it is a device, not a regular file"},
      {"FELDWERK_SNAPSHOT", dir_.string(), "it is a folder, not a regular file"},
      {"FELDWERK_SNAPSHOT", readOnly, "the file is read-only"},
      {"FELDWERK_TRACE", readOnly, "the file is read-only"},
      {"FELDWERK_SNAPSHOT", longPath, "the path is longer than the system takes (259 characters)"},
      {"FELDWERK_TRACE", longPath, "the path is longer than the system takes (259 characters)"},
      {"FELDWERK_SNAPSHOT", nearlyLong, "its temporary file "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.setting) + "=" + c.path);
    const ProgramRun run = RunDemo({{"FELDWERK_KEYS", kWholeSession}, {c.setting, c.path}});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.errors.rfind(std::string("feldwerk: ") + c.setting + ": ", 0), 0u) << run.errors;
    EXPECT_NE(run.errors.find(c.message), std::string::npos) << run.errors;
    EXPECT_EQ(run.count("CloseGraph"), 0) << "the session ran";
  }
  EXPECT_EQ(slurp(readOnly), "keep me\n");
  SetFileAttributesA(readOnly.c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_FALSE(fs::exists(missing));
}
#endif

TEST_F(DemoOutputFiles, ASnapshotLinkIsFollowedItsFileReplacedAndTheLinkKept) {
#ifdef _WIN32
  GTEST_SKIP() << "symbolic links need a privilege on Windows, and are not followed there";
#else
  fs::create_directory(dir_ / "pictures");
  fs::create_symlink("pictures/screen.png", dir_ / "latest.png");
  const ProgramRun run =
      RunDemo({{"FELDWERK_KEYS", kWholeSession}, {"FELDWERK_SNAPSHOT", at("latest.png")}});
  EXPECT_EQ(run.exitCode, 0) << run.errors;
  EXPECT_TRUE(fs::is_symlink(dir_ / "latest.png"));
  Picture picture;
  ASSERT_TRUE(ReadPng(at("pictures/screen.png"), picture));
  EXPECT_EQ(picture.width, 640);
  EXPECT_EQ(picture.height, 480);
#endif
}

// A link that another user planted in a sticky folder that everyone may write to is not
// followed, for the snapshot nor for the trace: the start ends with code 2, and the file it
// leads to, one of the user's own, stays as it was. Needs root and setpriv (the link is
// planted as the user nobody).
TEST_F(DemoOutputFiles, AnotherUsersLinkInASharedFolderEndsTheStartWithCode2) {
#ifdef _WIN32
  GTEST_SKIP() << "sticky folders and setpriv are POSIX's";
#else
  if (const std::string why = WhyNoSecondUser(); !why.empty()) GTEST_SKIP() << why;
  fs::create_directory(dir_ / "shared");
  ASSERT_EQ(chmod((dir_ / "shared").c_str(), 01777), 0);
  const std::string important = at("important.conf");
  std::ofstream(important) << "keep me\n";
  const std::string link = at("shared/shot.png");
  ASSERT_EQ(RunAsNobody({"ln", "-s", important, link}), 0);
  for (const char* setting : {"FELDWERK_SNAPSHOT", "FELDWERK_TRACE"}) {
    SCOPED_TRACE(setting);
    const ProgramRun run = RunDemo({{"FELDWERK_KEYS", kWholeSession}, {setting, link}});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.errors.rfind(std::string("feldwerk: ") + setting + ": ", 0), 0u) << run.errors;
    EXPECT_NE(run.errors.find("the link \"" + link + "\" belongs to another user (uid " +
                              std::to_string(NobodyUid()) + ") in \"" + at("shared") +
                              "\", a sticky folder that everyone may write to"),
              std::string::npos)
        << run.errors;
    EXPECT_EQ(run.count("CloseGraph"), 0) << "the session ran";
    EXPECT_TRUE(slurp(important) == "keep me\n") << "the user's file was replaced";
    EXPECT_TRUE(fs::is_symlink(link));
  }
#endif
}

// Writes that fail halfway, as on a full disk: the program runs under a file size limit
// (inherited over exec), with SIGXFSZ ignored and with its default, which would end the
// program. Either way each failure is told once, the trace ends on its last whole line, the
// earlier snapshot stays whole and no temporary file is left. The snapshot's name holds a
// newline and an escape sequence, which the message shows escaped, never raw.
class DemoUnderSizeLimit : public DemoOutputFiles, public testing::WithParamInterface<bool> {};

TEST_P(DemoUnderSizeLimit, WritesThatFailLaterAreToldOnceAndTheExitCodeStaysTheProgramsOwn) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows has neither the file size limit nor SIGXFSZ";
#else
  const bool ignored = GetParam();
  const std::string snapshot = at("scr\neen\x1b[31m.png");
  const std::string shown = "\"" + dir_.string() + "/scr\\x0aeen\\x1b[31m.png\"";
  const std::string trace = at("trace.txt");
  Picture earlier{2, 1, {10, 20, 30, 40, 50, 60}};
  ASSERT_TRUE(WritePng(snapshot, earlier));

  rlimit before{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
  rlimit small = before;
  small.rlim_cur = 4096;  // the messages fit, the trace and the snapshot do not
  auto* const oldHandler = std::signal(SIGXFSZ, ignored ? SIG_IGN : SIG_DFL);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const ProgramRun run = RunDemo({{"FELDWERK_KEYS", kWholeSession},
                                  {"FELDWERK_SNAPSHOT", snapshot},
                                  {"FELDWERK_TRACE", trace}});
  setrlimit(RLIMIT_FSIZE, &before);
  std::signal(SIGXFSZ, oldHandler);

  EXPECT_EQ(run.exitCode, 0) << run.errors;
  const std::string tooLarge = std::strerror(EFBIG);
  EXPECT_EQ(occurrences(run.errors, "feldwerk: trace \""), 1) << run.errors;
  EXPECT_EQ(occurrences(run.errors, "feldwerk: snapshot " + shown + " not written: "), 1)
      << run.errors;
  EXPECT_EQ(occurrences(run.errors, tooLarge), 2) << run.errors;
  EXPECT_EQ(run.errors.find('\x1b'), std::string::npos)
      << "an escape sequence reached the terminal";
  EXPECT_EQ(occurrences(run.errors, "\n"), occurrences(run.errors, "\nfeldwerk: ") + 1)
      << "a message broken by a raw newline: " << run.errors;
  Picture kept;
  ASSERT_TRUE(ReadPng(snapshot, kept));
  EXPECT_EQ(kept, earlier) << "the earlier snapshot was damaged";
  const std::string traced = slurp(trace);
  EXPECT_FALSE(traced.empty());
  EXPECT_LE(traced.size(), 4096u);
  EXPECT_TRUE(traced.ends_with('\n'))
      << "the trace ends in half a line: " << traced.substr(traced.rfind('\n') + 1);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 2)
      << "a temporary file left behind";
#endif
}

INSTANTIATE_TEST_SUITE_P(SignalIgnoredOrNot, DemoUnderSizeLimit, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                           return info.param ? "SignalIgnored" : "SignalByDefault";
                         });

}  // namespace
}  // namespace feldwerk::e2e
