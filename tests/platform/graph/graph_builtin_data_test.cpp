// The built-in copy of the driver and font files (feldwerk::data, which this test links as
// a program linking feldwerk::feldwerk does): the run folder's files byte for byte, found
// from any folder with no setting, the last place of the search, never used for a path
// given, and named in the message of a file it lacks too.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <feldwerk/display.h>
#include <feldwerk/graph.h>
#include <feldwerk/settings.h>

#include "platform/graph/data_files.h"
#include "platform/system/quoted.h"
#include "tests/platform/graph/graph_fixture.h"

namespace feldwerk {
namespace {

namespace fs = std::filesystem;

const char* const kRunFiles[] = {"CGA.DRV",  "EGAVGA.DRV", "HERC.DRV", "TRIP.FNT",
                                 "LITT.FNT", "SANS.FNT",   "GOTH.FNT"};

std::vector<std::uint8_t> fileBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST(BuiltInDataFiles, AreTheRunFoldersFilesByteForByte) {
  const auto table = graph::BuiltInDataFiles();
  ASSERT_EQ(table.size(), std::size(kRunFiles)) << "feldwerk::data registered no table";
  for (const char* name : kRunFiles) {
    const graph::BuiltInDataFile* found = nullptr;
    for (const graph::BuiltInDataFile& f : table)
      if (std::string(f.name) == name) found = &f;
    ASSERT_NE(found, nullptr) << name;
    EXPECT_EQ(std::vector<std::uint8_t>(found->bytes, found->bytes + found->size),
              fileBytes(fs::path(FELDWERK_RUN_DIR) / name))
        << name;
  }
}

// Started from an empty folder with no FELDWERK_DATA, where no folder of the search holds
// the files.
class BuiltInCopy : public GraphLibrary {
 protected:
  void SetUp() override {
    GraphLibrary::SetUp();
    ASSERT_EQ(chdir(scratch({}).c_str()), 0);
    for (const std::string& folder : graph::DataFolders(""))
      if (folder != "." && fs::exists(fs::path(folder) / "EGAVGA.DRV"))
        GTEST_SKIP() << folder << " holds the data files, so the built-in copy is not reached";
  }
  void TearDown() override {
    ASSERT_EQ(chdir(FELDWERK_RUN_DIR), 0);
    GraphLibrary::TearDown();
  }
};

TEST_F(BuiltInCopy, StartsEveryDriverAndLoadsEveryFontWithNoFileAround) {
  for (const std::int16_t driver : {driverVga, driverEga, driverCga, driverHercules}) {
    std::int16_t d = driver, mode = 0;
    InitGraph(d, mode, "");
    EXPECT_EQ(d, driver) << GraphFailureText();
  }
  for (const std::int16_t font : {fontTriplex, fontSmall, fontSans, fontGothic}) {
    SetTextStyle(font, 0, 2);
    EXPECT_EQ(GraphResult(), graphOk) << GraphFailureText();
    const int builtIn = TextWidth("Probe 09");
    // The same font loaded from the run folder measures the same.
    std::int16_t d = driverVga, mode = 2;
    InitGraph(d, mode, FELDWERK_RUN_DIR);
    SetTextStyle(font, 0, 2);
    EXPECT_EQ(TextWidth("Probe 09"), builtIn) << font;
    InitGraph(d, mode, "");
  }
}

TEST_F(BuiltInCopy, AFileInTheCurrentDirectoryComesFirst) {
  write("EGAVGA.DRV", "feldwerk driver 1\nname EGAVGA\n");
  EXPECT_EQ(start(driverVga, 2), graphDriverInvalid);
  EXPECT_EQ(std::string(GraphFailureText()),
            "driver file \"." + std::string(1, static_cast<char>(fs::path::preferred_separator)) +
                "EGAVGA.DRV\" is invalid: no mode statement");
}

TEST_F(BuiltInCopy, IsNotUsedForAPathGiven) {
  EXPECT_EQ(start(driverVga, 2, dir_), graphDriverNotFound);
  EXPECT_EQ(std::string(GraphFailureText()),
            "driver file \"EGAVGA.DRV\" not found in " + QuotedPath(dir_));
}

TEST_F(BuiltInCopy, AFileItLacksIsReportedWithEveryFolderAndTheBuiltInCopy) {
  const auto table = graph::BuiltInDataFiles();
  const graph::BuiltInDataFile cgaOnly[] = {{"CGA.DRV", table[0].bytes, table[0].size}};
  graph::RegisterBuiltInDataFiles(cgaOnly);
  const std::int16_t code = start(driverVga, 2);
  const std::string text(GraphFailureText());
  graph::RegisterBuiltInDataFiles(table);
  EXPECT_EQ(code, graphDriverNotFound);
  std::string folders;
  for (const std::string& folder : graph::DataFolders(""))
    folders += (folders.empty() ? "" : ", ") + QuotedPath(folder);
  EXPECT_EQ(text, "driver file \"EGAVGA.DRV\" not found in " + folders + ", nor built in");
}

}  // namespace
}  // namespace feldwerk
