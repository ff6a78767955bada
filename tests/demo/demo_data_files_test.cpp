// Where the demo program finds its driver and font files when started elsewhere than in
// their folder: the FELDWERK_DATA folder, an installation's share/feldwerk/ beside the
// program's folder, no built-in copy, and the message that names every folder looked in
// (or what stands under the file's name, when it is no file).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "tests/demo/demo_runner.h"

namespace feldwerk::e2e {
namespace {

namespace fs = std::filesystem;

const char* const kEveryFieldLeft = "{esc}{esc}{esc}{esc}{esc}{esc}x";

// A scratch folder with an empty working folder, and a program in bin/ as an installation
// lays it out, its data in share/feldwerk/ only where asked.
class DataFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("feldwerk-data-" + std::to_string(getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_ / "bin");
    fs::create_directories(root_ / "work");
    fs::copy_file(FELDWERK_RUN_DIR "/" FELDWERK_DEMO_FILE, root_ / "bin" / FELDWERK_DEMO_FILE);
  }
  void TearDown() override { fs::remove_all(root_); }

  void installData(const fs::path& folder) {
    fs::create_directories(folder);
    for (const auto& entry : fs::directory_iterator(FELDWERK_RUN_DIR)) {
      const std::string ext = entry.path().extension().string();
      if (ext == ".DRV" || ext == ".FNT")
        fs::copy_file(entry.path(), folder / entry.path().filename());
    }
  }
  ProgramRun run(std::map<std::string, std::string> settings) {
    settings["FELDWERK_KEYS"] = kEveryFieldLeft;
    return RunDemo(settings, root_ / "bin" / FELDWERK_DEMO_FILE, root_ / "work");
  }

  fs::path root_;
};

TEST_F(DataFiles, FoundInTheFolderFeldwerkDataNames) {
  installData(root_ / "data");
  const ProgramRun r = run({{"FELDWERK_DATA", (root_ / "data").string()}});
  EXPECT_EQ(r.exitCode, 0) << r.errors;
  EXPECT_EQ(r.count("SetTextStyle 3 0 2"), 1);  // the banner in the stroked font, no fallback
}

TEST_F(DataFiles, FoundInShareBesideTheProgramsFolder) {
  installData(root_ / "share" / "feldwerk");
  const ProgramRun r = run({});
  EXPECT_EQ(r.exitCode, 0) << r.errors;
}

TEST_F(DataFiles, MissingEverywhereNamesEveryFolderLookedIn) {
  fs::create_directories(root_ / "empty");
  const ProgramRun r = run({{"FELDWERK_DATA", (root_ / "empty").string()}});
  EXPECT_EQ(r.exitCode, 1);
#ifdef _WIN32
  // A Windows program looks in its own folder too, and in no POSIX folder: the list ends
  // with share\feldwerk beside the program's folder, each path with single backslashes.
  const std::string listed = "\"EGAVGA.DRV\" not found in \".\", " +
                             QuotedWindowsPath((root_ / "empty").string()) + ", " +
                             QuotedWindowsPath((root_ / "bin").string()) + ", " +
                             QuotedWindowsPath((root_ / "share" / "feldwerk").string());
  const std::string::size_type at = r.errors.find(listed);
  ASSERT_NE(at, std::string::npos) << r.errors;
  EXPECT_NE(r.errors.substr(at + listed.size(), 1), ",") << "a folder more: " << r.errors;
  EXPECT_EQ(r.errors.find("/usr"), std::string::npos) << r.errors;
#else
  EXPECT_NE(r.errors.find("\"EGAVGA.DRV\" not found in \".\", \"" + (root_ / "empty").string() +
                          "\", \"" + (root_ / "share" / "feldwerk").string() + "\""),
            std::string::npos)
      << r.errors;
#endif
}

#ifdef _WIN32
// Settings and paths are UTF-8 on Windows too: a folder of non-ASCII characters in
// FELDWERK_DATA is found by its own name.
TEST_F(DataFiles, AFeldwerkDataOfNonAsciiCharactersIsFoundOnWindows) {
  const fs::path folder = root_ / L"D\u00e4ten \u20ac";
  installData(folder);
  const std::u8string utf8 = folder.u8string();
  const ProgramRun r = run({{"FELDWERK_DATA", std::string(utf8.begin(), utf8.end())}});
  EXPECT_EQ(r.exitCode, 0) << r.errors;
  EXPECT_EQ(r.count("SetTextStyle 3 0 2"), 1);
}

// Where the zip puts them: beside the program, found from any working folder.
TEST_F(DataFiles, FoundBesideTheProgramOnWindows) {
  installData(root_ / "bin");
  const ProgramRun r = run({});
  EXPECT_EQ(r.exitCode, 0) << r.errors;
  EXPECT_EQ(r.count("SetTextStyle 3 0 2"), 1);
}
#endif

// The demo program carries no built-in copy of its files (it does not link feldwerk::data):
// missing from every folder, they end its graphics start.
TEST_F(DataFiles, TheDemoProgramHasNoBuiltInCopy) {
  const ProgramRun r = run({});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.errors.find("\"EGAVGA.DRV\" not found in \".\", "), std::string::npos) << r.errors;
  EXPECT_EQ(r.errors.find("built in"), std::string::npos) << r.errors;
}

// A FIFO under the driver file's name in the working folder: named, not waited on.
TEST_F(DataFiles, AFifoNamedAsTheDriverFileEndsTheStartAndIsNamed) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows has no FIFOs in its folders";
#else
  installData(root_ / "share" / "feldwerk");
  ASSERT_EQ(mkfifo((root_ / "work" / "EGAVGA.DRV").c_str(), 0600), 0);
  const ProgramRun r = run({});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(
      r.errors.find("driver file \"./EGAVGA.DRV\" is a FIFO (named pipe), not a regular file"),
      std::string::npos)
      << r.errors;
#endif
}

// A folder's name reaches the message quoted and escaped: a newline or an escape sequence
// in it never reaches the terminal raw.
TEST_F(DataFiles, TheMessageShowsAFoldersNameEscaped) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows file names hold no control characters";
#else
  const fs::path odd = root_ / "new\nline\x1b[31m";
  fs::create_directories(odd);
  const ProgramRun r = run({{"FELDWERK_DATA", odd.string()}});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.errors.find("\"" + root_.string() + "/new\\x0aline\\x1b[31m\""), std::string::npos)
      << r.errors;
  EXPECT_EQ(r.errors.find('\x1b'), std::string::npos) << "an escape sequence reached the terminal";
  EXPECT_EQ(r.errors.find('\n'), r.errors.size() - 1) << "a raw newline in the message";
#endif
}

TEST_F(DataFiles, AFeldwerkDataThatIsNoFolderEndsTheProgramWith2) {
  const ProgramRun r = run({{"FELDWERK_DATA", (root_ / "nowhere").string()}});
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_NE(r.errors.find("FELDWERK_DATA"), std::string::npos) << r.errors;
}

}  // namespace
}  // namespace feldwerk::e2e
