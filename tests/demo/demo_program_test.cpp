// The demo program end to end: run as a user would, headless, with a key script; what the
// screen shows is read from the trace (the texts of the output and status fields) and
// from the snapshot.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <set>

#include "tests/demo/demo_runner.h"

namespace feldwerk::e2e {
namespace {

namespace fs = std::filesystem;

// Each row: its output label, then what the output field and the status field show.
struct RowOutcome {
  std::string value;
  std::string status;
};
// Each label keeps its trailing blanks because textAfter compares whole texts: "WORD-Ausgabe"
// without the three blanks would find nothing. The order is that of the rows in every Session, so
// index i means the same row in both arrays.
constexpr std::array<const char*, 6> kOutputLabels = {"INTEGER-Ausgabe", "LONGINT-Ausgabe",
                                                      "WORD-Ausgabe   ", "Fixkom.-Ausgabe",
                                                      "Float.-Ausgabe ", "STRING-Ausgabe "};

// Reads each row by counting texts from the first painting of its label: the value comes 1 after
// it, the word "Status" 2 after and the code 3 after. Checking the middle text shows that the
// count has not slipped into another field. A label that was not painted gives a "<... not
// painted>" text instead of an index out of range, so the comparison fails with a readable
// message.
std::array<RowOutcome, 6> rowsOf(const ProgramRun& run) {
  std::array<RowOutcome, 6> rows;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    rows[i].value = run.textAfter(kOutputLabels[i], 1);
    // EXPECT_EQ rather than ASSERT_EQ, since an ASSERT returns without a value and does not
    // compile in a function that returns one.
    EXPECT_EQ(run.textAfter(kOutputLabels[i], 2), "Status") << kOutputLabels[i];
    rows[i].status = run.textAfter(kOutputLabels[i], 3);
  }
  return rows;
}

struct Session {
  const char* name;
  const char* keys;  // the last key ends the final wait
  std::array<RowOutcome, 6> rows;
  // GoogleTest finds this by argument-dependent lookup and prints a failing parameter by its name
  // instead of as raw bytes.
  friend void PrintTo(const Session& c, std::ostream* os) { *os << c.name; }
};

// The expected codes follow the key that ended the field: Esc 3, Enter 9, Down 4, Up 5, Left 6 and
// Right 7. A refused number shows 2 for 40000 and 99999999999 but 1 for -1 in the WORD row. With
// any code but 9 the row keeps its earlier value: "1{up}" still shows 27. In the last session the
// blank and the "e" are dropped, Backspace takes the 1 back, and "7" is confirmed. The entry at
// index 1 also drives the reference picture test, so inserting one before it changes that test.
const Session kSessions[] = {
    {"every field left with Esc",
     "{esc}{esc}{esc}{esc}{esc}{esc}x",
     {{{"27", "3"},
       {"7", "3"},
       {"1988", "3"},
       {" 0.0000000", "3"},
       {"0.000000E0", "3"},
       {"Vorgabe", "3"}}}},
    {"a value confirmed in every row",
     "123{enter}-2147483647{enter}65535{enter}1.5{enter}-2.5E3{enter}Hallo{enter}x",
     {{{"123", "9"},
       {"-2147483647", "9"},
       {"65535", "9"},
       {" 1.5000000", "9"},
       {"-2.50000E3", "9"},
       {"Hallo", "9"}}}},
    {"numbers out of range keep the values",
     "40000{enter}99999999999{enter}-1{enter}{esc}{esc}{esc}x",
     {{{"27", "2"},
       {"7", "2"},
       {"1988", "1"},
       {" 0.0000000", "3"},
       {"0.000000E0", "3"},
       {"Vorgabe", "3"}}}},
    {"the exponent row shows the value of the fixed-point row",
     "{esc}{esc}{esc}0.25{enter}{esc}{esc}x",
     {{{"27", "3"},
       {"7", "3"},
       {"1988", "3"},
       {" .25000000", "9"},
       {"2.50000E-1", "3"},
       {"Vorgabe", "3"}}}},
    {"the text row takes no blank and at most seven characters",
     "{esc}{esc}{esc}{esc}{esc}ab cdefghij{enter}x",
     {{{"27", "3"},
       {"7", "3"},
       {"1988", "3"},
       {" 0.0000000", "3"},
       {"0.000000E0", "3"},
       {"abcdefg", "9"}}}},
    {"each cursor key leaves a field",
     "1{up}2{down}3{left}4{right}{up}{down}x",
     {{{"27", "5"},
       {"7", "4"},
       {"1988", "6"},
       {" 0.0000000", "7"},
       {"0.000000E0", "5"},
       {"Vorgabe", "4"}}}},
    {"ignored keys change nothing",
     "{f1}{home}{del}{tab} e1{bksp}7{enter}{esc}{esc}{esc}{esc}{esc}x",
     {{{"7", "9"},
       {"7", "3"},
       {"1988", "3"},
       {" 0.0000000", "3"},
       {"0.000000E0", "3"},
       {"Vorgabe", "3"}}}},
};

class DemoSession : public ::testing::TestWithParam<Session> {};

// Runs the program once per session. The exit code is asserted first because the rows of a run
// that broke off would only add misleading failures; after that every row is checked, so one run
// reports all rows that differ.
TEST_P(DemoSession, ShowsTheValuesAndCodesOfEveryRow) {
  const Session& s = GetParam();
  const ProgramRun run = RunDemo({{"FELDWERK_KEYS", s.keys}});
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  const std::array<RowOutcome, 6> rows = rowsOf(run);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i].value, s.rows[i].value) << kOutputLabels[i];
    EXPECT_EQ(rows[i].status, s.rows[i].status) << kOutputLabels[i];
  }
  EXPECT_TRUE(run.hasSnapshot);
}

INSTANTIATE_TEST_SUITE_P(Sessions, DemoSession, ::testing::ValuesIn(kSessions),
                         [](const auto& info) {
                           // GoogleTest takes only letters, digits and underscores in a parameter
                           // name, so "every field left with Esc" becomes
                           // "every_field_left_with_Esc". Names must stay unique after this: two
                           // sessions that differ only in punctuation would collide.
                           std::string n;
                           for (const char* c = info.param.name; *c; ++c)
                             n += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                           return n;
                         });

TEST(DemoProgram, DrawsTheTestScreenWithItsAnimationAndBeep) {
  const ProgramRun run = RunDemo({{"FELDWERK_KEYS", "{esc}{esc}{esc}{esc}{esc}{esc}x"}});
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  // count compares whole trace lines, so these numbers are exact: one call more or less, or the
  // same call with another argument, fails. Equal counts for ToneOn and ToneOff check that no tone
  // is left sounding.
  EXPECT_EQ(run.count("WaitMs 100"), 20);
  EXPECT_EQ(run.count("ToneOn 50"), 5);
  EXPECT_EQ(run.count("ToneOff"), 5);
  EXPECT_EQ(run.count("OutText \"Was soll das?\""), 5);
  EXPECT_EQ(run.count("InitGraph 9 2 \"\" -> 9 2"), 1);
  ASSERT_TRUE(run.hasSnapshot);
  EXPECT_EQ(run.snapshot.width, 640);
  EXPECT_EQ(run.snapshot.height, 480);
  // The final wait reads no key; the program ends after CloseGraph.
  EXPECT_EQ(run.trace.back(), "CloseGraph");
}

// A label field in the built-in font, exactly as the field painter lays it out.
TEST(DemoProgram, PaintsFieldsInTheirCallOrder) {
  // The wanted lines must stand next to each other in the trace, since std::search looks for one
  // unbroken run; an extra call between two of them fails the test. The bar's numbers follow from
  // the measurements: 136 - 8 is 128, the label's 120 plus the 8 of "9", and 64 - 56 is the 8
  // measured for "Y".
  const ProgramRun run = RunDemo({{"FELDWERK_KEYS", "{esc}{esc}{esc}{esc}{esc}{esc}x"}});
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  // "INTEGER-Eingabe" measures 15 cells of 8 pixels.
  const std::vector<std::string> wanted = {
      "TextWidth \"9\" -> 8", "TextHeight \"Y\" -> 8",
      "SetFillStyle 1 15",    "GetTextSettings -> 0 0 1 0 2",
      "Bar 8 56 136 64",      "TextWidth \"INTEGER-Eingabe\" -> 120",
      "MoveTo 13 57",         "OutText \"INTEGER-Eingabe\"",
  };
  auto at = std::search(run.trace.begin(), run.trace.end(), wanted.begin(), wanted.end());
  EXPECT_NE(at, run.trace.end()) << "the input label of the integer row is not painted as laid out";
}

TEST(DemoProgram, CgaDrawsInColour15WithoutGrid) {
  const ProgramRun run =
      RunDemo({{"FELDWERK_ADAPTER", "cga"}, {"FELDWERK_KEYS", "{esc}{esc}{esc}{esc}{esc}{esc}x"}});
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  EXPECT_EQ(run.count("InitGraph 1 4 \"\" -> 1 4"), 1);
  // Up to the closing texts every drawing colour is 15; the grid's dotted lines are gone.
  for (const std::string& line : run.trace) {
    // The check ends at the first line that sets this text style, because later texts may use
    // other colours. If the line never came, the whole trace would be held to colour 15.
    if (line == "SetTextStyle 1 0 2") break;
    // rfind with position 0 matches only at the start of the line, so every SetColor call is
    // caught whatever its number.
    if (line.rfind("SetColor ", 0) == 0) {
      EXPECT_EQ(line, "SetColor 15");
    }
    EXPECT_NE(line, "SetLineStyle 1 1 1");
  }
  ASSERT_TRUE(run.hasSnapshot);
  EXPECT_EQ(run.snapshot.width, 640);
  EXPECT_EQ(run.snapshot.height, 200);
  // The set folds all 640 x 200 pixels into their distinct colours. Two entries mean that both
  // colours appear and that no third one got into the picture.
  std::set<std::array<unsigned char, 3>> colours;
  for (std::size_t i = 0; i < run.snapshot.rgb.size(); i += 3)
    colours.insert({run.snapshot.rgb[i], run.snapshot.rgb[i + 1], run.snapshot.rgb[i + 2]});
  EXPECT_EQ(colours.size(), 2u) << "a two-colour screen";
  EXPECT_EQ(run.textAfter("INTEGER-Ausgabe"), "27");
}

// The cells are 9 pixels wide here, so 720 pixels still give the 80 columns that 640 give at 8.
// Only the position moves with the cell: the label's bar starts at 9 instead of 8 but is again 128
// wide, because the text itself is measured as before. The grid line ends at 347, the last row of
// 348.
TEST(DemoProgram, HerculesHasNineColumnCells) {
  const ProgramRun run =
      RunDemo({{"FELDWERK_ADAPTER", "herc"}, {"FELDWERK_KEYS", "{esc}{esc}{esc}{esc}{esc}{esc}x"}});
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  ASSERT_TRUE(run.hasSnapshot);
  EXPECT_EQ(run.snapshot.width, 720);
  EXPECT_EQ(run.snapshot.height, 348);
  // The first grid line runs down column 1 at x = 9; the input label starts at x = 9.
  EXPECT_GE(run.count("Line 9 0 9 347"), 1);
  EXPECT_GE(run.count("Bar 9 56 137 64"), 1);
}

TEST(DemoProgram, EgaRunsToTheEnd) {
  const ProgramRun run =
      RunDemo({{"FELDWERK_ADAPTER", "ega"}, {"FELDWERK_KEYS", "{esc}{esc}{esc}{esc}{esc}{esc}x"}});
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  ASSERT_TRUE(run.hasSnapshot);
  EXPECT_EQ(run.snapshot.height, 350);
}

// The break comes after "12" is typed and before the field is confirmed. The snapshot must exist
// all the same, so this end also has to write the screen out.
TEST(DemoProgram, CtrlBreakInAFieldEndsWith255) {
  const ProgramRun run = RunDemo({{"FELDWERK_KEYS", "12{ctrl-break}"}});
  EXPECT_EQ(run.exitCode, 255) << run.errors;
  EXPECT_TRUE(run.hasSnapshot);
}

// A first run with no window system and no key script: one line that says what the
// program needs, and the code of a key script run out.
TEST(DemoProgram, WithNoKeyScriptSaysInOneLineWhatItNeeds) {
  // Empty settings really mean no key script: RunDemo drops every inherited FELDWERK_ variable, so
  // one set in the tester's shell cannot reach the program. It still adds the headless display,
  // the trace and the snapshot paths.
  const ProgramRun run = RunDemo({});
  EXPECT_EQ(run.exitCode, 3);
  EXPECT_EQ(std::count(run.errors.begin(), run.errors.end(), '\n'), 1) << run.errors;
  EXPECT_EQ(run.errors.rfind("feldwerk: no key can come: the headless display has no key script; "
                             "set FELDWERK_KEYS to the keys to type",
                             0),
            0u)
      << run.errors;
  EXPECT_TRUE(run.hasSnapshot);
}

// "12" has no Enter, so the first field is still waiting when the keys end. The exit code is the
// same as with no script at all; only the message tells the two apart.
TEST(DemoProgram, EndsWith3WhenTheKeyScriptRunsOut) {
  const ProgramRun run = RunDemo({{"FELDWERK_KEYS", "12"}});
  EXPECT_EQ(run.exitCode, 3);
  EXPECT_NE(run.errors.find("key script exhausted"), std::string::npos) << run.errors;
  EXPECT_TRUE(run.hasSnapshot);
}

TEST(DemoProgram, BadKeyScriptStopsBeforeGraphicsStart) {
  const ProgramRun run = RunDemo({{"FELDWERK_KEYS", "12{nokey}"}});
  // A script that is malformed gives 2, one that is merely too short gives 3. The valid "12"
  // before the bad name must not be played first, which the missing snapshot shows.
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_FALSE(run.errors.empty());
  EXPECT_FALSE(run.hasSnapshot);
}

TEST(DemoProgram, NoAdapterEndsWith1AndDrawsNothing) {
  const ProgramRun run = RunDemo({{"FELDWERK_ADAPTER", "none"}, {"FELDWERK_KEYS", "x"}});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.errors.find("code -2"), std::string::npos) << run.errors;
  EXPECT_FALSE(run.hasSnapshot);
}

TEST(DemoProgram, MissingDriverFileEndsWith1AndNamesIt) {
  // The program is copied alone into a new folder and also started there, so the driver file is
  // neither beside it nor in the working directory. The process id keeps test processes running at
  // the same time apart.
  const fs::path dir =
      fs::temp_directory_path() / ("feldwerk-nodriver-" + std::to_string(getpid()));
  fs::create_directories(dir);
  fs::copy_file(FELDWERK_RUN_DIR "/" FELDWERK_DEMO_FILE, dir / FELDWERK_DEMO_FILE,
                fs::copy_options::overwrite_existing);
  const ProgramRun run = RunDemo({{"FELDWERK_KEYS", "x"}}, dir / FELDWERK_DEMO_FILE, dir);
  // The folder goes before the checks, so a failure leaves nothing behind. RunDemo has already
  // read the messages and the snapshot into memory by then.
  fs::remove_all(dir);
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.errors.find("EGAVGA.DRV"), std::string::npos) << run.errors;
  EXPECT_NE(run.errors.find("code -3"), std::string::npos) << run.errors;
  EXPECT_FALSE(run.hasSnapshot);
}

TEST(DemoProgram, MissingStrokedFontFallsBackToTheBuiltInFont) {
  const fs::path dir = fs::temp_directory_path() / ("feldwerk-nofont-" + std::to_string(getpid()));
  fs::create_directories(dir);
  for (const auto& entry : fs::directory_iterator(FELDWERK_RUN_DIR)) {
    // Everything but this one font is copied, so the drivers are present and the run gets past the
    // start of graphics to the point where the font is needed.
    if (entry.path().filename() != "SANS.FNT")
      fs::copy(entry.path(), dir / entry.path().filename(), fs::copy_options::overwrite_existing);
  }
  const ProgramRun run = RunDemo({{"FELDWERK_KEYS", "{esc}{esc}{esc}{esc}{esc}{esc}x"}},
                                 dir / FELDWERK_DEMO_FILE, dir);
  fs::remove_all(dir);
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  // The banner is measured in font 0 at size 1: its "9" is 8 pixels wide.
  const auto banner = std::find(run.trace.begin(), run.trace.end(), "SetTextStyle 3 0 2");
  // This has to be an ASSERT, because the next line reads the entry after banner.
  ASSERT_NE(banner, run.trace.end());
  EXPECT_EQ(*(banner + 1), "TextWidth \"9\" -> 8");
}

// The finished screen, pixel for pixel, against the reference picture in the tests' data.
TEST(DemoProgram, FinishedScreenMatchesTheReferencePicture) {
  const ProgramRun run = RunDemo({{"FELDWERK_KEYS", kSessions[1].keys}});
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  ASSERT_TRUE(run.hasSnapshot);
  const std::string referencePath = FELDWERK_TEST_DATA "/finished-screen.png";
  Picture reference;
  ASSERT_TRUE(ReadPng(referencePath, reference)) << "cannot read " << referencePath;
  // Both sizes must agree before the loop, which uses one index for both pictures; a smaller
  // reference would be read past its end.
  ASSERT_EQ(run.snapshot.width, reference.width);
  ASSERT_EQ(run.snapshot.height, reference.height);
  int differing = 0;
  Picture diff = run.snapshot;
  for (std::size_t i = 0; i < diff.rgb.size(); i += 3) {
    // The end is written as a pointer plus 3 because rgb[i + 3] would index past the vector at the
    // last pixel. The comparison comes before the loop below overwrites these three bytes. A
    // matching 200 becomes 50, a differing pixel becomes 255, 0, 0.
    const bool same = std::equal(&diff.rgb[i], &diff.rgb[i] + 3, &reference.rgb[i]);
    if (!same) ++differing;
    // Differing pixels in red, the rest dimmed.
    for (int c = 0; c < 3; ++c)
      diff.rgb[i + c] = same ? static_cast<unsigned char>(diff.rgb[i + c] / 4)
                             : static_cast<unsigned char>(c == 0 ? 255 : 0);
  }
  // The pictures are written only on a mismatch and stay in the temporary folder for inspection.
  // Their names are fixed, so the next failing run replaces them.
  if (differing != 0) {
    const std::string actualPath =
        (fs::temp_directory_path() / "finished-screen-actual.png").string();
    const std::string diffPath = (fs::temp_directory_path() / "finished-screen-diff.png").string();
    WritePng(actualPath, run.snapshot);
    WritePng(diffPath, diff);
    ADD_FAILURE() << differing << " pixels differ from " << referencePath << "; the screen is in "
                  << actualPath << ", the differing pixels in red in " << diffPath;
  }
}

}  // namespace
}  // namespace feldwerk::e2e
