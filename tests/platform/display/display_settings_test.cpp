// The platform settings: what each value of the environment chooses, and that a value
// that cannot be used stops the program at start-up with a clear message and exit code 2.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include <feldwerk/display.h>
#include <feldwerk/settings.h>

#include "platform/display/display_layer.h"
#include "tests/support/stand_in_display.h"
#include "tests/support/test_env.h"

namespace feldwerk {
namespace {

using Environment = std::map<std::string, std::string>;

// Feeds ReadDisplaySettings from a map through its lookup callback, so these tests leave the
// process environment alone and cannot disturb one another. The result says whether every value
// could be used, and why takes the reason for a refusal.
bool read(const Environment& environment, DisplaySettings& settings, std::string& why) {
  return ReadDisplaySettings(
      [&](const char* name) -> const char* {
        // An absent name must give nullptr, as getenv does, while a name mapped to "" gives a
        // pointer to an empty string, so the tests can tell the two apart. The pointer refers into
        // the map, which outlives the call.
        auto it = environment.find(name);
        return it == environment.end() ? nullptr : it->second.c_str();
      },
      settings, why);
}

// Two displays besides the headless one, registered before any test runs: one that can
// never run here, then one that always can (a stand-in for the window).
const DisplayDriver kFakeDark = support::StandInDisplay("dark", false);
const DisplayDriver kFakeWindow = support::StandInDisplay("window", true);
// Runs during static initialization, after the two drivers defined above it in this file. The &&
// fixes the order, dark before window, and skips the second registration if the first is refused.
// Tests assert kRegistered before they rely on the registry.
const bool kRegistered = RegisterDisplay(kFakeDark) && RegisterDisplay(kFakeWindow);

TEST(DisplayRegistry, FindsByNameReplacesByNameAndRefusesTheHeadlessName) {
  ASSERT_TRUE(kRegistered);
  EXPECT_EQ(FindDisplay("window"), &kFakeWindow);
  EXPECT_EQ(FindDisplay("headless"), &kHeadlessDisplay);
  EXPECT_EQ(FindDisplay("x11"), nullptr);
  // The copy still carries the headless name, and that name alone gets it refused. An empty name
  // is refused as well.
  DisplayDriver imposter = kHeadlessDisplay;
  EXPECT_FALSE(RegisterDisplay(imposter));
  imposter.name = "";
  EXPECT_FALSE(RegisterDisplay(imposter));
  EXPECT_TRUE(RegisterDisplay(kFakeWindow));  // again: replaces itself, no second entry
  // The three are dark, window and headless.
  EXPECT_EQ(RegisteredDisplays().size(), 3u);
}

TEST(DisplayRegistry, ANewDisplayOfARegisteredNameReplacesItInItsPlace) {
  ASSERT_TRUE(kRegistered);
  // The registry hands back the address it was given, not a copy, so a registered driver has to
  // stay alive as long as it is registered. This one is a local, so the test must put kFakeWindow
  // back before it returns.
  DisplayDriver successor = kFakeWindow;  // the same name, another table
  ASSERT_TRUE(RegisterDisplay(successor));
  EXPECT_EQ(FindDisplay("window"), &successor);
  // The successor takes the middle place that kFakeWindow had. Order matters because the default
  // display is the first available one in this list.
  EXPECT_EQ(RegisteredDisplays(),
            (std::vector<const DisplayDriver*>{&kFakeDark, &successor, &kHeadlessDisplay}));
  ASSERT_TRUE(RegisterDisplay(kFakeWindow));  // the other tests expect the first one back
  EXPECT_EQ(FindDisplay("window"), &kFakeWindow);
}

// Reads an environment that is expected to be valid. It uses EXPECT because ASSERT cannot be used
// in a function that returns a value, so after a failed read the caller still goes on with the
// settings returned here.
DisplaySettings readOk(const Environment& environment) {
  DisplaySettings settings;
  std::string why;
  EXPECT_TRUE(read(environment, settings, why)) << why;
  return settings;
}

TEST(DisplaySettings, DefaultsToTheFirstAvailableRegisteredDisplayWithItsClock) {
  DisplaySettings settings = readOk({});
  // dark is registered first but can never run, so the choice falls to window, and the clock
  // follows that display: real, hence virtualClock is false.
  EXPECT_EQ(settings.display, &kFakeWindow);
  EXPECT_FALSE(settings.virtualClock);
  EXPECT_EQ(settings.adapter, AdapterSetting::Vga);
  EXPECT_TRUE(settings.snapshotPath.empty());
  EXPECT_TRUE(settings.tracePath.empty());
  EXPECT_TRUE(settings.scriptKeys.empty());
}

// The display is named here because the default would be window with its real clock. With
// headless, an empty FELDWERK_CLOCK has to leave the virtual clock on.
TEST(DisplaySettings, EmptyValuesCountAsNotSet) {
  DisplaySettings settings = readOk({{"FELDWERK_DISPLAY", "headless"},
                                     {"FELDWERK_ADAPTER", ""},
                                     {"FELDWERK_CLOCK", ""},
                                     {"FELDWERK_KEYS", ""},
                                     {"FELDWERK_SNAPSHOT", ""},
                                     {"FELDWERK_TRACE", ""}});
  EXPECT_EQ(settings.adapter, AdapterSetting::Vga);
  EXPECT_TRUE(settings.virtualClock);
  EXPECT_TRUE(settings.snapshotPath.empty());
  EXPECT_TRUE(settings.tracePath.empty());
}

TEST(DisplaySettings, EachValueChoosesWhatItNames) {
  struct Case {
    Environment environment;
    const DisplayDriver* display;
    AdapterSetting adapter;
    bool virtualClock;
  };
  // The clock follows the display unless FELDWERK_CLOCK overrides it: window alone gives false,
  // window with "virtual" gives true, and headless with "real" gives false.
  const Case cases[] = {
      {{{"FELDWERK_DISPLAY", "headless"}}, &kHeadlessDisplay, AdapterSetting::Vga, true},
      {{{"FELDWERK_DISPLAY", "window"}}, &kFakeWindow, AdapterSetting::Vga, false},
      {{{"FELDWERK_DISPLAY", "window"}, {"FELDWERK_CLOCK", "virtual"}},
       &kFakeWindow,
       AdapterSetting::Vga,
       true},
      {{{"FELDWERK_DISPLAY", "headless"}, {"FELDWERK_CLOCK", "real"}},
       &kHeadlessDisplay,
       AdapterSetting::Vga,
       false},
      {{{"FELDWERK_DISPLAY", "headless"}, {"FELDWERK_ADAPTER", "ega"}},
       &kHeadlessDisplay,
       AdapterSetting::Ega,
       true},
      {{{"FELDWERK_DISPLAY", "headless"}, {"FELDWERK_ADAPTER", "cga"}},
       &kHeadlessDisplay,
       AdapterSetting::Cga,
       true},
      {{{"FELDWERK_DISPLAY", "headless"}, {"FELDWERK_ADAPTER", "herc"}},
       &kHeadlessDisplay,
       AdapterSetting::Hercules,
       true},
      {{{"FELDWERK_DISPLAY", "headless"}, {"FELDWERK_ADAPTER", "none"}},
       &kHeadlessDisplay,
       AdapterSetting::None,
       true},
  };
  for (const Case& c : cases) {
    DisplaySettings settings = readOk(c.environment);
    EXPECT_EQ(settings.display, c.display);
    EXPECT_EQ(settings.adapter, c.adapter);
    EXPECT_EQ(settings.virtualClock, c.virtualClock);
  }
}

TEST(DisplaySettings, KeepsPathsAndQueuesTheKeyScript) {
  DisplaySettings settings = readOk({{"FELDWERK_DISPLAY", "headless"},
                                     {"FELDWERK_KEYS", "7{enter}"},
                                     {"FELDWERK_SNAPSHOT", "/tmp/s.png"},
                                     {"FELDWERK_TRACE", "t.txt"}});
  EXPECT_EQ(settings.snapshotPath, "/tmp/s.png");
  EXPECT_EQ(settings.tracePath, "t.txt");
  // The plain character becomes one entry, '7', and the named key {enter} becomes its code 13, in
  // the order of the script.
  EXPECT_EQ(settings.scriptKeys.entries(), (std::deque<std::int16_t>{'7', 13}));
}

TEST(DisplaySettings, NamesTheSettingAndTheValueThatCannotBeUsed) {
  // Each text is looked for as a substring, so a row may give just the start of the message. Names
  // are matched by case, which is why "Headless" is refused. Positions in a key script count from
  // 1: in "ab{foo}" the brace that opens the bad name is at position 3.
  const std::pair<Environment, const char*> cases[] = {
      {{{"FELDWERK_DISPLAY", "x11"}},
       "FELDWERK_DISPLAY=\"x11\" is not one of: dark window headless"},
      {{{"FELDWERK_DISPLAY", "Headless"}}, "FELDWERK_DISPLAY=\"Headless\""},
      {{{"FELDWERK_ADAPTER", "mcga"}}, "FELDWERK_ADAPTER=\"mcga\" is not one of: vga ega cga"},
      {{{"FELDWERK_CLOCK", "fast"}}, "FELDWERK_CLOCK=\"fast\" is not one of: virtual real"},
      {{{"FELDWERK_ADAPTER", "v\x1bga"}}, "FELDWERK_ADAPTER=\"v\\x1bga\""},
      {{{"FELDWERK_KEYS", "ab{foo}"}}, "FELDWERK_KEYS: position 3: unknown key name \"{foo}\""},
      {{{"FELDWERK_KEYS", "x€"}}, "FELDWERK_KEYS: position 2: "},
      // Bytes that are no UTF-8 name no folder (and, on Windows, no path at all).
      {{{"FELDWERK_DATA", "data\xff"}}, "FELDWERK_DATA=\"data\\xff\" is not a folder"},
  };
  for (const auto& [environment, message] : cases) {
    Environment withDisplay = environment;
    // emplace does not overwrite, so a row that tests a bad FELDWERK_DISPLAY keeps its own value,
    // and the other rows get headless.
    withDisplay.emplace("FELDWERK_DISPLAY", "headless");
    DisplaySettings settings;
    // A marker value: if the read stored anything here before it failed, the check at the end of
    // the loop would show it.
    settings.snapshotPath = "kept";
    std::string why;
    EXPECT_FALSE(read(withDisplay, settings, why)) << message;
    EXPECT_NE(why.find(message), std::string::npos) << why;
    EXPECT_EQ(settings.snapshotPath, "kept") << "settings changed by a failed read";
  }
}

// A value in a reason is escaped as paths are and cut short with its length: a setting can
// neither forge a line of its own nor send a terminal its escapes, nor fill the screen.
TEST(DisplaySettings, ShowsAValueInItsReasonOnlyEscapedAndCutShort) {
  const std::string huge(1024 * 1024, 'v');
  // A long value is shown as its first 120 characters followed by its full size: 1024 * 1024 is
  // 1048576 bytes, and the two braces around the key name make it 1048578. A newline becomes \x0a,
  // and a multi-byte character is escaped byte by byte.
  const std::pair<Environment, std::string> cases[] = {
      {{{"FELDWERK_ADAPTER", "vga\nfeldwerk: fake line"}},
       "FELDWERK_ADAPTER=\"vga\\x0afeldwerk: fake line\""},
      {{{"FELDWERK_CLOCK",
         "\xe2\x80\xae"
         "laer"}},
       "FELDWERK_CLOCK=\"\\xe2\\x80\\xaelaer\""},
      {{{"FELDWERK_ADAPTER", huge}},
       "FELDWERK_ADAPTER=\"" + huge.substr(0, 120) + "\"... (1048576 bytes)"},
      {{{"FELDWERK_DATA", huge}},
       "FELDWERK_DATA=\"" + huge.substr(0, 120) + "\"... (1048576 bytes)"},
      {{{"FELDWERK_KEYS", "{" + huge + "}"}}, "... (1048578 bytes)"},
  };
  for (const auto& [environment, message] : cases) {
    Environment withDisplay = environment;
    withDisplay.emplace("FELDWERK_DISPLAY", "headless");
    DisplaySettings settings;
    std::string why;
    EXPECT_FALSE(read(withDisplay, settings, why));
    // The reason is cut in the failure output too, so that a broken limit does not print a
    // megabyte.
    EXPECT_NE(why.find(message), std::string::npos) << why.substr(0, 300);
    EXPECT_LT(why.size(), 400u);
    // Just printable ASCII, 32 to 126, passes. Bytes from 0x80 up fail whether char is signed
    // (negative) or unsigned (above 126).
    EXPECT_TRUE(std::all_of(why.begin(), why.end(), [](char c) { return c >= 32 && c <= 126; }))
        << "a raw byte in the reason";
  }
}

// display::init reads the real environment and ends the program on a bad setting.
struct ExitCase {
  const char* name;
  const char* value;
  // A regular expression searched for in what the child writes to stderr, so a new case has to
  // escape characters such as brackets and parentheses.
  const char* message;
  // GoogleTest finds this by argument-dependent lookup and shows the variable's name in place of
  // the raw bytes of the struct.
  friend void PrintTo(const ExitCase& c, std::ostream* os) { *os << c.name; }
};

class DisplayInitExit : public ::testing::TestWithParam<ExitCase> {};

TEST_P(DisplayInitExit, EndsWithCode2AndTheMessage) {
  // The threadsafe style runs the test binary again for the child, so display::init meets a layer
  // that has not been started. In a plain fork the child would inherit what earlier tests did, and
  // a second init keeps the settings of the first.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const ExitCase& c = GetParam();
  // The environment is changed in the child, so nothing has to be undone here. The case's variable
  // is set after headless, so that a case about FELDWERK_DISPLAY replaces it. Exit code 0 is
  // reached if init returns, and it fails the test.
  EXPECT_EXIT(
      {
        test::SetEnv("FELDWERK_DISPLAY", "headless");
        test::SetEnv(c.name, c.value);
        display::init();
        std::exit(0);
      },
      ::testing::ExitedWithCode(2), c.message);
}

INSTANTIATE_TEST_SUITE_P(
    BadSettings, DisplayInitExit,
    ::testing::Values(
        ExitCase{"FELDWERK_DISPLAY", "tty", "feldwerk: FELDWERK_DISPLAY=\"tty\""},
        ExitCase{"FELDWERK_ADAPTER", "pc3270", "feldwerk: FELDWERK_ADAPTER=\"pc3270\""},
        ExitCase{"FELDWERK_CLOCK", "wall", "feldwerk: FELDWERK_CLOCK=\"wall\""},
        ExitCase{"FELDWERK_KEYS", "{enter", "feldwerk: FELDWERK_KEYS: position 1: "},
        ExitCase{"FELDWERK_TRACE", "/nonexistent-dir/t.txt",
                 "feldwerk: FELDWERK_TRACE: cannot open \"/nonexistent-dir/t.txt\": "}));

// The devices differ: /dev/full on POSIX, the reserved names (also with an extension) on
// Windows.
const ExitCase kBadOutputPaths[] = {
    {"FELDWERK_SNAPSHOT", "/nonexistent-dir/s.png",
     "feldwerk: FELDWERK_SNAPSHOT: cannot write \"/nonexistent-dir/s.png\": the folder "
     "\"/nonexistent-dir\" does not exist"},
    {"FELDWERK_SNAPSHOT", "/", "feldwerk: FELDWERK_SNAPSHOT: cannot write \"/\": it is a folder"},
#ifdef _WIN32
    {"FELDWERK_TRACE", "NUL",
     "feldwerk: FELDWERK_TRACE: cannot open \"NUL\": it is a device, not a regular file"},
    {"FELDWERK_SNAPSHOT", "con.png",
     "feldwerk: FELDWERK_SNAPSHOT: cannot write \"con.png\": it is a device, not a regular file"},
#else
    {"FELDWERK_TRACE", "/dev/full",
     "feldwerk: FELDWERK_TRACE: cannot open \"/dev/full\": it is a character device, not a "
     "regular file"},
#endif
};
// The cases stand in an array because preprocessor conditionals inside the arguments of a macro
// are undefined behaviour.
INSTANTIATE_TEST_SUITE_P(BadOutputPaths, DisplayInitExit, ::testing::ValuesIn(kBadOutputPaths));

// The start check is configure's: a program that chooses its own settings is told the
// same, and a refused path leaves the layer as it was.
TEST(DisplayConfigure, RefusesSnapshotAndTracePathsWhereNoRegularFileCanBeWritten) {
  struct Case {
    std::string snapshot, trace;
    std::string message;
  };
#ifdef _WIN32
  // The devices of Windows are names in every folder, with any extension.
  const std::string folder = ::testing::TempDir();
  const Case cases[] = {
      {"/nonexistent-dir/s.png", "",
       "FELDWERK_SNAPSHOT: cannot write \"/nonexistent-dir/s.png\": the folder"},
      {"", "/nonexistent-dir/t.txt",
       "FELDWERK_TRACE: cannot open \"/nonexistent-dir/t.txt\": the folder"},
      {"NUL", "", "FELDWERK_SNAPSHOT: cannot write \"NUL\": it is a device"},
      {folder + "nul.png", "", "it is a device, not a regular file"},
      {"", "CON", "FELDWERK_TRACE: cannot open \"CON\": it is a device"},
      {"", folder + "com1.txt", "it is a device, not a regular file"},
      {folder, "", "it is a folder, not a regular file"},
  };
#else
  // The process id keeps test processes that run at the same time from sharing one path, since
  // mkfifo fails if the path exists.
  const std::string fifo =
      ::testing::TempDir() + "feldwerk-settings-fifo-" + std::to_string(getpid());
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // Opening a FIFO for writing normally blocks until a reader comes, so the layer has to refuse it
  // before opening it, or this test would hang. /dev/null would take the writes, but it is refused
  // because it is no regular file.
  const Case cases[] = {
      {"/nonexistent-dir/s.png", "",
       "FELDWERK_SNAPSHOT: cannot write \"/nonexistent-dir/s.png\": the folder"},
      {"", "/nonexistent-dir/t.txt",
       "FELDWERK_TRACE: cannot open \"/nonexistent-dir/t.txt\": the folder"},
      {fifo, "", "FELDWERK_SNAPSHOT: cannot write \"" + fifo + "\": it is a FIFO"},
      {"", fifo, "FELDWERK_TRACE: cannot open \"" + fifo + "\": it is a FIFO"},
      {"/dev/null", "", "it is a character device"},
  };
#endif
  DisplaySettings good;
  // Ega marks the accepted configuration, as the default is Vga. It must still be in force after
  // each refusal below.
  good.adapter = AdapterSetting::Ega;
  std::string why;
  ASSERT_TRUE(display::configure(good, why)) << why;
  for (const Case& c : cases) {
    DisplaySettings settings;
    settings.snapshotPath = c.snapshot;
    settings.tracePath = c.trace;
    // Cleared so that the reason of the previous case cannot satisfy the check of this one.
    why.clear();
    EXPECT_FALSE(display::configure(settings, why)) << c.message;
    EXPECT_NE(why.find(c.message), std::string::npos) << why;
    EXPECT_EQ(display::settings().adapter, AdapterSetting::Ega) << "settings changed: " << why;
  }
#ifndef _WIN32
  // The loop uses EXPECT, so a failing case still gets here and the FIFO is removed.
  std::remove(fifo.c_str());
#endif
}

TEST(DisplayInit, StartsWithTheEnvironmentsSettingsOnce) {
  test::SetEnv("FELDWERK_DISPLAY", "headless");
  test::SetEnv("FELDWERK_ADAPTER", "herc");
  test::SetEnv("FELDWERK_KEYS", "{f1}");
  display::init();
  EXPECT_EQ(display::settings().adapter, AdapterSetting::Hercules);
  // An extended key is two entries, 0 and then its code, here 59 for F1.
  EXPECT_EQ(display::keys().entries(), (std::deque<std::int16_t>{0, 59}));
  // A second init keeps what the first one started with.
  test::SetEnv("FELDWERK_ADAPTER", "cga");
  // Leaves one of the two entries. Had the second init read FELDWERK_KEYS again, the size below
  // would not be 1.
  display::keys().pop();
  display::init();
  EXPECT_EQ(display::settings().adapter, AdapterSetting::Hercules);
  EXPECT_EQ(display::keys().size(), 1u);
  // These variables were set in the test process itself, so they are removed for the tests that
  // run after this one.
  for (const char* name : {"FELDWERK_DISPLAY", "FELDWERK_ADAPTER", "FELDWERK_KEYS"})
    test::UnsetEnv(name);
}

}  // namespace
}  // namespace feldwerk
