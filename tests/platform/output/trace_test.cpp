// The trace writer: the exact line format, the escaping of texts, and the merging of
// KeyWaiting calls that report false.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#ifndef _WIN32
#include <sys/resource.h>
#endif

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/output/trace.h"
#include "platform/system/quoted.h"

namespace feldwerk {
namespace {

class TraceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = std::filesystem::temp_directory_path() /
            ("feldwerk-trace-" + std::to_string(getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::string why;
    ASSERT_TRUE(trace::openFile(path_.string(), why)) << why;
    ASSERT_TRUE(trace::on());
  }
  void TearDown() override {
    trace::close();
    std::filesystem::remove(path_);
  }
  // Ends the trace and returns what it wrote.
  std::string written() {
    trace::close();
    std::ifstream in(path_);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  std::filesystem::path path_;
};

TEST_F(TraceTest, WritesNameArgumentsAndOutcomes) {
  trace::Line("InitGraph").arg(std::int16_t{1}).arg(std::int16_t{4}).arg("").out(1).out(4);
  trace::Line("TextWidth").arg("9").out(std::int16_t{8});
  trace::Line("SetFillStyle").arg(1).arg(15);
  trace::Line("Bar").arg(8).arg(56).arg(136).arg(64);
  trace::Line("OutText").arg(std::string_view("Status"));
  trace::Line("GetTextSettings").out(0).out(0).out(1).out(0).out(2);
  trace::Line("CloseGraph");
  trace::Line("Bar3D").arg(-5).arg(0).arg(70000).arg(0).arg(50).arg(true);
  trace::Line("Check").out(false).out("a b");
  trace::Line("ReadKeyChar").outWord("ctrl-break");
  trace::Line("WaitMs").arg(std::uint16_t{65535});
  EXPECT_EQ(written(),
            "InitGraph 1 4 \"\" -> 1 4\n"
            "TextWidth \"9\" -> 8\n"
            "SetFillStyle 1 15\n"
            "Bar 8 56 136 64\n"
            "OutText \"Status\"\n"
            "GetTextSettings -> 0 0 1 0 2\n"
            "CloseGraph\n"
            "Bar3D -5 0 70000 0 50 true\n"
            "Check -> false \"a b\"\n"
            "ReadKeyChar -> ctrl-break\n"
            "WaitMs 65535\n");
}

TEST(TraceQuoting, EscapesQuotesBackslashesAndBytesOutside32To126) {
  const std::pair<std::string_view, const char*> cases[] = {
      {"", "\"\""},
      {" ~", "\" ~\""},
      {"say \"hi\"", "\"say \\\"hi\\\"\""},
      {"C:\\DOS", "\"C:\\\\DOS\""},
      {"\x1f\x7f", "\"\\x1f\\x7f\""},
      {"\x84\xe1\xff", "\"\\x84\\xe1\\xff\""},
      {std::string_view("a\0b", 3), "\"a\\x00b\""},
      {"\t\r\n", "\"\\x09\\x0d\\x0a\""},
  };
  for (auto [text, expected] : cases) EXPECT_EQ(Quoted(text), expected);
}

TEST_F(TraceTest, MergesConsecutiveFalseKeyWaitingIntoOneLine) {
  trace::keyWaiting(false);
  trace::keyWaiting(false);
  trace::keyWaiting(false);
  trace::keyWaiting(true);
  trace::Line("ReadKeyChar").out(std::uint8_t{0});
  trace::keyWaiting(false);
  trace::Line("ReadKeyChar").out(std::uint8_t{72});
  trace::keyWaiting(true);
  trace::keyWaiting(true);
  for (int i = 0; i < 1000; ++i) trace::keyWaiting(false);
  EXPECT_EQ(written(),
            "KeyWaiting -> false x3\n"
            "KeyWaiting -> true\n"
            "ReadKeyChar -> 0\n"
            "KeyWaiting -> false\n"
            "ReadKeyChar -> 72\n"
            "KeyWaiting -> true\n"
            "KeyWaiting -> true\n"
            "KeyWaiting -> false x1000\n");
}

TEST_F(TraceTest, LinesAreInTheFileAsSoonAsTheyAreWritten) {
  // A program that crashes keeps its trace up to the last line.
  trace::Line("MoveTo").arg(17).arg(57);
  std::ifstream in(path_);
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line, "MoveTo 17 57");
}

TEST_F(TraceTest, WritesNothingOnceClosed) {
  trace::Line("Before");
  trace::close();
  EXPECT_FALSE(trace::on());
  trace::Line("After").arg(1).arg("x").out(true);
  trace::keyWaiting(false);
  trace::close();
  EXPECT_EQ(written(), "Before\n");
}

TEST(TraceFile, ReportsAFileThatCannotBeOpened) {
  std::string why;
  EXPECT_FALSE(trace::openFile("/nonexistent-dir/trace.txt", why));
  EXPECT_FALSE(why.empty());
  EXPECT_FALSE(trace::on());
}

[[maybe_unused]] int occurrences(const std::string& text, const std::string& part) {
  int n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// Writes that fail later are told once on standard error, with the file and the reason,
// and end the trace; the program goes on.
// The writes fail here at the file size limit, with SIGXFSZ ignored, as at a full disk. A
// device whose writes fail (/dev/full) is no regular file, which the trace does not open.
TEST(TraceFile, AWriteThatFailsIsReportedOnceAndEndsTheTrace) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows has neither the file size limit nor SIGXFSZ";
#else
  std::string why;
  EXPECT_FALSE(trace::openFile("/dev/full", why));
  EXPECT_EQ(why, "it is a character device, not a regular file");
  const std::string path = (std::filesystem::temp_directory_path() /
                            ("feldwerk-trace-fails-" + std::to_string(getpid())))
                               .string();
  ASSERT_TRUE(trace::openFile(path, why)) << why;
  const auto before = std::signal(SIGXFSZ, SIG_IGN);
  rlimit limit{};
  getrlimit(RLIMIT_FSIZE, &limit);
  const rlimit kept = limit;
  limit.rlim_cur = 4096;
  setrlimit(RLIMIT_FSIZE, &limit);
  ::testing::internal::CaptureStderr();
  for (int i = 0; i < 820; ++i) trace::Line("Bar").arg(i).arg(0).arg(10).arg(10);
  EXPECT_FALSE(trace::on()) << "the trace goes on after a failed write";
  trace::keyWaiting(false);
  trace::close();
  const std::string errors = ::testing::internal::GetCapturedStderr();
  setrlimit(RLIMIT_FSIZE, &kept);
  std::signal(SIGXFSZ, before);
  EXPECT_EQ(occurrences(errors, "feldwerk: trace \"" + path + "\": "), 1) << errors;
  EXPECT_NE(errors.find(std::strerror(EFBIG)), std::string::npos) << errors;
  std::filesystem::remove(path);
#endif
}

#ifndef _WIN32
// In a child: traces 100 lines into path under a 200-byte file size limit with SIGXFSZ
// ignored or at its default; exits with 0 when the trace ended.
[[noreturn]] void traceUnderSizeLimit(const std::string& path, bool ignored) {
  std::signal(SIGXFSZ, ignored ? SIG_IGN : SIG_DFL);
  rlimit small{};
  getrlimit(RLIMIT_FSIZE, &small);
  small.rlim_cur = 200;
  setrlimit(RLIMIT_FSIZE, &small);
  std::string why;
  if (!trace::openFile(path, why)) std::exit(1);
  for (int i = 0; i < 100; ++i) trace::Line("Bar").arg(512).arg(56).arg(500 + i).arg(64);
  const bool ended = !trace::on();
  trace::close();
  std::exit(ended ? 0 : 1);
}
#endif

// A trace cut by the file size limit, as by a full disk, ends on its last whole line, and
// the limit is an error whether SIGXFSZ is ignored or at its default, which would end the
// program. The lines are written in a child (a fork), so that a signal ends only the child.
TEST(TraceFile, ACutTraceEndsOnItsLastWholeLineWhetherTheSignalIsIgnoredOrNot) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows has neither the file size limit nor SIGXFSZ";
#else
  GTEST_FLAG_SET(death_test_style, "fast");
  const std::string path = (std::filesystem::temp_directory_path() /
                            ("feldwerk-trace-limit-" + std::to_string(getpid())))
                               .string();
  std::string whole;  // the lines that fit in 200 bytes
  for (int i = 0; whole.size() + 20 <= 200; ++i) {
    const std::string line = "Bar 512 56 " + std::to_string(500 + i) + " 64\n";
    if (whole.size() + line.size() > 200) break;
    whole += line;
  }
  for (const bool ignored : {true, false}) {
    SCOPED_TRACE(ignored ? "SIGXFSZ ignored" : "SIGXFSZ at its default");
    EXPECT_EXIT(traceUnderSizeLimit(path, ignored), ::testing::ExitedWithCode(0),
                std::string("^feldwerk: trace \"") + path +
                    "\": a line could not be written, the trace ends before it: " +
                    std::strerror(EFBIG) + "\n$");
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), whole);
  }
  std::filesystem::remove(path);
#endif
}

TEST(TraceFile, AFileRemovedWhileItIsWrittenIsReportedWhenTheTraceEnds) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows removes no file the trace holds open: "
                  "TheTracedFileCannotBeRemovedWhileItIsWritten";
#else
  const std::string path = (std::filesystem::temp_directory_path() /
                            ("feldwerk-trace-removed-" + std::to_string(getpid())))
                               .string();
  std::string why;
  ASSERT_TRUE(trace::openFile(path, why)) << why;
  trace::Line("MoveTo").arg(1).arg(2);
  std::filesystem::remove(path);
  ::testing::internal::CaptureStderr();
  trace::Line("MoveTo").arg(3).arg(4);
  trace::close();
  trace::close();
  const std::string errors = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(occurrences(errors, "feldwerk: trace \"" + path + "\": the file was removed"), 1)
      << errors;
#endif
}

#ifdef _WIN32
// On Windows the open trace keeps its file: a removal fails and no line is lost.
TEST(TraceFile, TheTracedFileCannotBeRemovedWhileItIsWritten) {
  const std::string path =
      (std::filesystem::temp_directory_path() / ("feldwerk-trace-held-" + std::to_string(getpid())))
          .string();
  std::string why;
  ASSERT_TRUE(trace::openFile(path, why)) << why;
  trace::Line("MoveTo").arg(1).arg(2);
  std::error_code error;
  EXPECT_FALSE(std::filesystem::remove(path, error));
  trace::Line("MoveTo").arg(3).arg(4);
  trace::close();
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  in.close();
  EXPECT_EQ(text.str(), "MoveTo 1 2\nMoveTo 3 4\n");
  std::filesystem::remove(path);
}

// Windows' devices are names in every folder: refused from the name, never opened.
TEST(TraceFile, AWindowsDeviceNameIsRefusedAtOnce) {
  const std::string folder = std::filesystem::temp_directory_path().string();
  for (const std::string& path : {std::string("NUL"), std::string("con"), folder + "\\COM1.txt",
                                  folder + "\\aux .log", std::string("CONOUT$")}) {
    std::string why;
    EXPECT_FALSE(trace::openFile(path, why)) << path;
    EXPECT_EQ(why, "it is a device, not a regular file") << path;
    EXPECT_FALSE(trace::on()) << path;
  }
}
#endif

TEST(TraceFile, AFifoWithoutAReaderIsRefusedAtOnceInsteadOfWaited) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows has no FIFOs in its folders";
#else
  const std::string path =
      (std::filesystem::temp_directory_path() / ("feldwerk-trace-fifo-" + std::to_string(getpid())))
          .string();
  ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
  std::string why;
  EXPECT_FALSE(trace::openFile(path, why));
  EXPECT_FALSE(why.empty());
  EXPECT_FALSE(trace::on());
  std::filesystem::remove(path);
#endif
}

}  // namespace
}  // namespace feldwerk
