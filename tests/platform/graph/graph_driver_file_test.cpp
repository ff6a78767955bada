// Driver files: the shipped files describe the modes the library promises, and damaged or
// hostile files are refused with -4 and a reason, never followed.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "platform/graph/driver_file.h"

namespace feldwerk {
namespace {

// Drives the driver-file parser with text built in memory and with files from disk, and checks the
// return code, the filled DriverFile and the reason string together. Text passes through one
// helper that turns it into bytes, so a case can hold any byte, NUL included. Valid modes are
// compared with a table, and faults are named cases, many of them built around a valid header. A
// round of cuts and random bytes then checks only what must hold whether the text is accepted or
// refused. The loading test adds the failures that come before parsing.
std::vector<std::uint8_t> bytesOf(const std::string& s) {
  return {s.begin(), s.end()};
}

// A file that cannot be opened gives an empty string here, not an error. The callers notice it:
// the parser refuses empty text, and the truncation test asserts that it got some. Binary mode
// keeps the line ends as they are stored.
std::string shipped(const char* name) {
  std::ifstream in(std::string(FELDWERK_SOURCE_DIR) + "/data/drivers/" + name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

std::int16_t parse(const std::string& text, DriverFile& file, std::string& why) {
  return ParseDriverFile(bytesOf(text), file, why);
}

struct ShippedMode {
  const char* file;
  std::int16_t driver, mode;
  int width, height, colours, aspectNum, aspectDen;
  std::vector<std::uint8_t> palette;
};

TEST(ShippedDriverFiles, OfferEveryModeWithSizeColoursAndAspect) {
  const std::vector<std::uint8_t> identity = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
  // The aspect follows from the size: 320 x 200 gives 800/960 = 5/6, 640 x 350 gives 1400/1920 =
  // 35/48, and 720 x 348 gives 1392/2160 = 29/45. A palette has as many entries as its mode has
  // colours.
  const std::vector<ShippedMode> modes = {
      {"CGA.DRV", 1, 0, 320, 200, 4, 5, 6, {0, 10, 12, 14}},
      {"CGA.DRV", 1, 1, 320, 200, 4, 5, 6, {0, 11, 13, 15}},
      {"CGA.DRV", 1, 2, 320, 200, 4, 5, 6, {0, 2, 4, 6}},
      {"CGA.DRV", 1, 3, 320, 200, 4, 5, 6, {0, 3, 5, 7}},
      {"CGA.DRV", 1, 4, 640, 200, 2, 5, 12, {0, 15}},
      {"EGAVGA.DRV", 3, 0, 640, 200, 16, 5, 12, identity},
      {"EGAVGA.DRV", 3, 1, 640, 350, 16, 35, 48, identity},
      {"EGAVGA.DRV", 9, 0, 640, 200, 16, 5, 12, identity},
      {"EGAVGA.DRV", 9, 1, 640, 350, 16, 35, 48, identity},
      {"EGAVGA.DRV", 9, 2, 640, 480, 16, 1, 1, identity},
      {"HERC.DRV", 7, 0, 720, 348, 2, 29, 45, {0, 15}},
  };
  for (const ShippedMode& m : modes) {
    DriverFile file;
    std::string why;
    ASSERT_EQ(parse(shipped(m.file), file, why), 0) << m.file << ": " << why;
    const DriverMode* found = file.find(m.driver, m.mode);
    ASSERT_NE(found, nullptr) << m.file << " " << m.driver << "/" << m.mode;
    EXPECT_EQ(found->width, m.width);
    EXPECT_EQ(found->height, m.height);
    EXPECT_EQ(found->colours, m.colours);
    // 4 h / (3 w) as a fraction: a circle looks round on a 4:3 screen.
    EXPECT_EQ(found->aspectNum * 3 * m.width, found->aspectDen * 4 * m.height) << m.file;
    // The product above would also hold for 10/12 in place of 5/6, so the two terms are compared
    // on their own to demand the reduced fraction.
    EXPECT_EQ(found->aspectNum, m.aspectNum);
    EXPECT_EQ(found->aspectDen, m.aspectDen);
    EXPECT_EQ(found->palette, m.palette);
    EXPECT_FALSE(found->description.empty());
  }
  DriverFile file;
  std::string why;
  ASSERT_EQ(parse(shipped("EGAVGA.DRV"), file, why), 0);
  EXPECT_EQ(file.name, "EGAVGA");
  EXPECT_EQ(file.modes.size(), 5u);
  // The lookup needs driver and mode to match as a pair: mode 3 is one past the last mode of
  // driver 9, and driver 1 is described by a different file.
  EXPECT_EQ(file.find(9, 3), nullptr);
  EXPECT_EQ(file.find(1, 0), nullptr);
}

TEST(DriverFileGrammar, AcceptsCommentsBlankLinesTabsAndCrLf) {
  DriverFile file;
  std::string why;
  const std::string text =
      "feldwerk driver 1\r\n\r\n# comment\r\n   # indented comment\r\nname\tX1\r\n"
      "mode  9\t2 640 480 16 1/1   Wide   mode, text kept  \r\n";
  ASSERT_EQ(parse(text, file, why), 0) << why;
  ASSERT_EQ(file.modes.size(), 1u);
  // The description runs to the end of the line. The spaces before it, the two after it and the
  // carriage return are dropped, while the runs of spaces inside it stay.
  EXPECT_EQ(file.modes[0].description, "Wide   mode, text kept");
  EXPECT_EQ(file.name, "X1");
}

struct Damage {
  const char* name;
  std::string text;
  const char* says;  // part of the reason
  // GoogleTest finds this friend by argument-dependent lookup and prints the case by its name
  // instead of dumping the bytes of the struct.
  friend void PrintTo(const Damage& c, std::ostream* os) { *os << c.name; }
};

class DamagedDriverFile : public testing::TestWithParam<Damage> {};

TEST_P(DamagedDriverFile, IsRefusedWithItsReason) {
  const Damage& d = GetParam();
  DriverFile file;
  // Without a leftover name, a parser that returned early and never touched its output would pass
  // the emptiness check below.
  file.name = "stale";
  std::string why;
  EXPECT_EQ(parse(d.text, file, why), -4);
  EXPECT_NE(why.find(d.says), std::string::npos) << why;
  EXPECT_TRUE(file.name.empty() && file.modes.empty()) << "a refused file leaves nothing behind";
}

const std::string kHead = "feldwerk driver 1\nname EGAVGA\n";
const std::string kMode = "mode 9 2 640 480 16 1/1 VGA\n";

// The mode numbers run from 0 to n - 1, so no pair repeats and the limit on the count is the only
// rule that 33 modes break.
std::string manyModes(int n) {
  std::string s = kHead;
  for (int i = 0; i < n; ++i) s += "mode 9 " + std::to_string(i) + " 640 480 16 1/1 VGA\n";
  return s;
}

INSTANTIATE_TEST_SUITE_P(
    Faults, DamagedDriverFile,
    testing::Values(
        Damage{"Empty", "", "empty"},
        Damage{"WrongMagic", "feldwerk font 1\nname EGAVGA\n" + kMode, "not a driver file"},
        Damage{"OtherVersion", "feldwerk driver 2\nname EGAVGA\n" + kMode, "not a driver file"},
        Damage{"MagicWithTrailingText", "feldwerk driver 1 x\nname EGAVGA\n" + kMode,
               "not a driver file"},
        Damage{"BinaryGarbage",
               std::string("\x7f"
                           "ELF\x02\x01\x01",
                           7),
               "not printable"},
        Damage{"NulByte", kHead + std::string("mode 9 2 640\0 480 16 1/1 VGA\n", 29), "0x00"},
        Damage{"HighByte", kHead + "mode 9 2 640 480 16 1/1 VGA \xe9t\xe9\n", "line 3: byte 0xe9"},
        Damage{"TruncatedInAModeLine", kHead + "mode 9 2 640", "line 3: the height"},
        Damage{"TruncatedAfterTheName", kHead, "no mode"},
        Damage{"NoName", "feldwerk driver 1\n" + kMode, "before the name"},
        Damage{"NameTwice", kHead + "name EGAVGA\n" + kMode, "second name"},
        Damage{"NameLowerCase", "feldwerk driver 1\nname egavga\n" + kMode, "A-Z"},
        Damage{"NameTooLong", "feldwerk driver 1\nname ABCDEFGHI\n" + kMode, "1 to 8"},
        Damage{"UnknownStatement", kHead + kMode + "colour 3\n", "unknown statement \"colour\""},
        Damage{"DriverZero", kHead + "mode 0 2 640 480 16 1/1 VGA\n", "driver number"},
        Damage{"SignedNumber", kHead + "mode 9 -2 640 480 16 1/1 VGA\n", "mode number"},
        Damage{"SixDigits", kHead + "mode 9 2 640000 480 16 1/1 VGA\n", "width"},
        Damage{"WidthZero", kHead + "mode 9 2 0 480 16 1/1 VGA\n", "width"},
        Damage{"HeightTooLarge", kHead + "mode 9 2 640 4096 16 1/1 VGA\n", "height"},
        Damage{"EightColours", kHead + "mode 9 2 640 480 8 1/1 VGA\n", "colours"},
        Damage{"AspectZero", kHead + "mode 9 2 640 480 16 0/1 VGA\n", "aspect"},
        Damage{"AspectNoSlash", kHead + "mode 9 2 640 480 16 1 VGA\n", "aspect"},
        Damage{"AspectHuge", kHead + "mode 9 2 640 480 16 1/5000 VGA\n", "aspect"},
        Damage{"NoDescription", kHead + "mode 9 2 640 480 16 1/1\n", "description"},
        Damage{"LongDescription", kHead + "mode 9 2 640 480 16 1/1 " + std::string(41, 'x') + "\n",
               "description"},
        Damage{"ModeTwice", kHead + kMode + kMode, "offered twice"},
        Damage{"TooManyModes", manyModes(33), "more than 32"},
        Damage{"LongLine", kHead + "# " + std::string(300, 'x') + "\n" + kMode, "longer than 255"},
        Damage{"HugeFile", kHead + kMode + std::string(20000, '\n'), "larger than 16 KiB"},
        Damage{"PaletteBeforeItsMode", kHead + "palette 9 2 0 1\n" + kMode, "not offered"},
        Damage{"PaletteShort", kHead + "mode 1 0 320 200 4 5/6 CGA\npalette 1 0 0 1 2\n",
               "fewer palette entries"},
        Damage{"PaletteLong", kHead + "mode 1 0 320 200 4 5/6 CGA\npalette 1 0 0 1 2 3 4\n",
               "more palette entries"},
        Damage{"PaletteEntry16", kHead + "mode 1 0 320 200 4 5/6 CGA\npalette 1 0 0 1 2 16\n",
               "0 to 15"},
        Damage{"PaletteTwice",
               kHead + "mode 1 0 320 200 4 5/6 CGA\npalette 1 0 0 1 2 3\npalette 1 0 0 1 2 3\n",
               "second palette"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DriverFileGrammar, ThirtyTwoModesAreTheMost) {
  DriverFile file;
  std::string why;
  EXPECT_EQ(parse(manyModes(32), file, why), 0) << why;
  EXPECT_EQ(file.modes.size(), 32u);
}

TEST(DriverFileRobustness, EveryTruncationAndEveryFlippedByteIsAcceptedOrRefusedCleanly) {
  const std::string whole = shipped("CGA.DRV");
  ASSERT_FALSE(whole.empty());
  DriverFile file;
  std::string why;
  for (std::size_t n = 0; n < whole.size(); ++n) {
    const std::int16_t code = parse(whole.substr(0, n), file, why);
    ASSERT_TRUE(code == 0 || code == -4) << n;
    // A cut can fall after a complete mode line or inside a description, which leaves a shorter
    // but valid file. It can never offer more than the five modes of the whole one.
    if (code == 0) {
      EXPECT_LE(file.modes.size(), 5u);
    }
  }
  // The fixed seed gives the same damage on every run, so a failing round number can be
  // reproduced.
  std::mt19937 random(7);
  for (int round = 0; round < 3000; ++round) {
    std::string damaged = whole;
    // Positions may coincide and a new byte may equal the old one, so a round changes at most
    // three bytes and may still be a valid file.
    for (int k = 0; k < 3; ++k)
      damaged[random() % damaged.size()] = static_cast<char>(random() & 0xFF);
    const std::int16_t code = parse(damaged, file, why);
    ASSERT_TRUE(code == 0 || code == -4) << round;
    // After a refusal the list must be empty and this loop has nothing to check. After an
    // acceptance the sizes must be in range and the palette complete, even if the damage hit a
    // palette line.
    for (const DriverMode& m : file.modes) {
      ASSERT_TRUE(m.width >= 1 && m.width <= kDriverMaxSize && m.height >= 1 &&
                  m.height <= kDriverMaxSize);
      ASSERT_EQ(m.palette.size(), static_cast<std::size_t>(m.colours));
    }
  }
}

TEST(DriverFileLoading, MissingUnreadableOversizedAndGoodFiles) {
  namespace fs = std::filesystem;
  // The process id keeps test processes that run at the same time out of each other's directory.
  const fs::path dir = fs::temp_directory_path() / ("feldwerk-drv-" + std::to_string(getpid()));
  fs::create_directories(dir / "EGAVGA.DRV.d");
  DriverFile file;
  std::string why;
  EXPECT_EQ(LoadDriverFile((dir / "NONE.DRV").string(), file, why), -3);
  EXPECT_NE(why.find("not found"), std::string::npos);
  EXPECT_EQ(LoadDriverFile((dir / "EGAVGA.DRV.d").string(), file, why), -3) << "a directory";
  EXPECT_NE(why.find("EGAVGA.DRV.d\" is a folder, not a regular file"), std::string::npos) << why;
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before it is loaded. Its 40000 extra bytes exceed the 16 KiB limit.
  std::ofstream((dir / "BIG.DRV").string()) << kHead << kMode << std::string(40000, '#');
  EXPECT_EQ(LoadDriverFile((dir / "BIG.DRV").string(), file, why), -4);
  EXPECT_NE(why.find("BIG.DRV\" is invalid"), std::string::npos) << why;
  const std::string shippedPath = std::string(FELDWERK_RUN_DIR) + "/HERC.DRV";
  EXPECT_EQ(LoadDriverFile(shippedPath, file, why), 0) << why;
  EXPECT_EQ(file.name, "HERC");
  fs::remove_all(dir);
}

}  // namespace
}  // namespace feldwerk
