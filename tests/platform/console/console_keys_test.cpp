// The console layer over the key queue of the headless display: reading keys and extended
// keys, the trace lines of every call, waits on the virtual clock, and the two ends of the
// program the keyboard can cause: Ctrl-Break (exit code 255) and a key script that ran out
// (exit code 3).
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <feldwerk/console.h>
#include <feldwerk/display.h>
#include <feldwerk/settings.h>

#include "platform/display/display_layer.h"
#include "platform/keyboard/key_script.h"
#include "platform/output/trace.h"
#include "tests/support/test_env.h"

namespace feldwerk {
namespace {

namespace fs = std::filesystem;

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class ConsoleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The death tests fork without exec, so the child runs on in this fixture and writes
    // into this test's folder.
    GTEST_FLAG_SET(death_test_style, "fast");
    dir_ = fs::temp_directory_path() /
           ("feldwerk-console-" + test::TestProcessId() + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
    screen_.width = 64;
    screen_.height = 20;
    screen_.pixels.assign(64 * 20, 0);
  }
  void TearDown() override {
    display::close();
    trace::close();
    fs::remove_all(dir_);
  }
  // Starts the layer headless with script, a trace and, when asked, a snapshot and an open
  // screen.
  void start(std::string_view script, bool withScreen = false) {
    DisplaySettings settings;
    settings.tracePath = tracePath().string();
    settings.snapshotPath = snapshotPath().string();
    KeyScriptError error;
    ASSERT_TRUE(ParseKeyScript(script, settings.scriptKeys, error)) << error.reason;
    std::string why;
    ASSERT_TRUE(display::configure(settings, why)) << why;
    if (withScreen) {
      ASSERT_TRUE(display::open(screen_, why)) << why;
    }
  }
  fs::path tracePath() const { return dir_ / "trace.txt"; }
  fs::path snapshotPath() const { return dir_ / "snapshot.png"; }
  std::string traceText() {
    trace::close();
    return readFile(tracePath());
  }

  fs::path dir_;
  Framebuffer screen_;
};

TEST_F(ConsoleTest, ReadsCharactersAndExtendedKeysInOrder) {
  start("a{up}{chr:200}{f10}");
  const std::uint8_t expected[] = {'a', 0, 72, 200, 0, 68};
  for (std::uint8_t key : expected) {
    EXPECT_TRUE(KeyWaiting());
    EXPECT_TRUE(KeyWaiting()) << "KeyWaiting removed a key";
    EXPECT_EQ(ReadKeyChar(), key);
  }
  EXPECT_TRUE(display::keys().empty());
}

TEST_F(ConsoleTest, TracesEveryCallWithKeyWaitingMerged) {
  start("{down}x", true);
  KeyWaiting();
  ReadKeyChar();
  KeyWaiting();
  ReadKeyChar();
  ReadKeyChar();
  ToneOn(50);
  WaitMs(100);
  ToneOff();
  WaitMs(0);
  EXPECT_EQ(traceText(),
            "KeyWaiting -> true\n"
            "ReadKeyChar -> 0\n"
            "KeyWaiting -> true\n"
            "ReadKeyChar -> 80\n"
            "ReadKeyChar -> 120\n"
            "ToneOn 50\n"
            "WaitMs 100\n"
            "ToneOff\n"
            "WaitMs 0\n");
}

TEST_F(ConsoleTest, WaitsOnTheVirtualClockReturnAtOnceAndAdvanceIt) {
  start("");
  for (int i = 0; i < 20; ++i) WaitMs(100);
  WaitMs(0);
  WaitMs(65535);
  EXPECT_EQ(display::clockMs(), 2000u + 65535u);
}

TEST_F(ConsoleTest, WaitsOnTheRealClockTakeTheirTime) {
  DisplaySettings settings;
  settings.virtualClock = false;
  std::string why;
  ASSERT_TRUE(display::configure(settings, why));
  std::uint64_t before = display::clockMs();
  WaitMs(30);
  EXPECT_GE(display::clockMs() - before, 30u);
}

TEST_F(ConsoleTest, CtrlBreakIsAWaitingKeyAndEndsTheProgramWhenRead) {
  EXPECT_EXIT(
      {
        start("ab{ctrl-break}c", true);
        EXPECT_EQ(ReadKeyChar(), 'a');
        EXPECT_EQ(ReadKeyChar(), 'b');
        if (!KeyWaiting()) std::exit(1);
        ReadKeyChar();
        std::exit(0);
      },
      ::testing::ExitedWithCode(255), "");
  std::string trace = traceText();
  EXPECT_NE(trace.find("ReadKeyChar -> 98\nKeyWaiting -> true\nReadKeyChar -> ctrl-break\n"),
            std::string::npos)
      << trace;
  EXPECT_TRUE(fs::exists(snapshotPath())) << "Ctrl-Break with a screen open writes the snapshot";
}

TEST_F(ConsoleTest, KeyWaitingOnAnExhaustedScriptEndsTheProgramWithCode3) {
  EXPECT_EXIT(
      {
        start("x", true);
        KeyWaiting();
        ReadKeyChar();
        while (!KeyWaiting()) {
        }
        std::exit(0);
      },
      ::testing::ExitedWithCode(3), "feldwerk: key script exhausted");
  EXPECT_EQ(traceText(), "KeyWaiting -> true\nReadKeyChar -> 120\nKeyWaiting -> false\n");
  EXPECT_TRUE(fs::exists(snapshotPath()));
}

TEST_F(ConsoleTest, ReadKeyCharOnAnExhaustedScriptEndsTheProgramWithCode3) {
  EXPECT_EXIT(
      {
        start("x", true);
        ReadKeyChar();
        ReadKeyChar();
        std::exit(0);
      },
      ::testing::ExitedWithCode(3), "key script exhausted");
  EXPECT_EQ(traceText(), "ReadKeyChar -> 120\nReadKeyChar -> exhausted\n");
  EXPECT_TRUE(fs::exists(snapshotPath()));
}

TEST_F(ConsoleTest, WaitingForAKeyWithNoScreenOpenEndsTooButWritesNoSnapshot) {
  EXPECT_EXIT(
      {
        start("");
        KeyWaiting();
        std::exit(0);
      },
      ::testing::ExitedWithCode(3), "feldwerk: no screen is open, so no key can come");
  EXPECT_EQ(traceText(), "KeyWaiting -> false\n");
  EXPECT_FALSE(fs::exists(snapshotPath()));
}

// A display that could deliver keys for ever, as a window does while it is open.
const DisplayDriver kEndlessDisplay = {
    "endless",
    [] { return true; },
    [](Framebuffer&, std::string&) { return true; },
    [] {},
    [](Framebuffer&) {},
    [](KeyQueue&, int) { return DisplayStatus::Running; },
    [](unsigned) {},
    [](KeyQueue&, unsigned) { return DisplayStatus::Running; },
    /*realClock=*/false,
};

// With no screen open no display delivers keys: the keys left in the key script are read
// as ever, and then the program ends naming that cause, on any display, for both calls.
TEST_F(ConsoleTest, WithNoScreenOpenTheScriptIsReadAndThenTheCauseIsNamed) {
  for (const DisplayDriver* driver : {&kHeadlessDisplay, &kEndlessDisplay}) {
    for (bool read : {false, true}) {
      SCOPED_TRACE(std::string(driver->name) + (read ? " ReadKeyChar" : " KeyWaiting"));
      EXPECT_EXIT(
          {
            DisplaySettings settings;
            settings.display = driver;
            std::string why;
            KeyScriptError error;
            if (!ParseKeyScript("q", settings.scriptKeys, error) ||
                !display::configure(settings, why) || !KeyWaiting() || ReadKeyChar() != 'q')
              std::exit(9);
            if (read)
              ReadKeyChar();
            else
              KeyWaiting();
            std::exit(0);
          },
          ::testing::ExitedWithCode(3),
          "^feldwerk: no screen is open, so no key can come \\(a display delivers keys only "
          "from InitGraph to CloseGraph, and the key script has none left\\)\n$");
    }
  }
}

TEST_F(ConsoleTest, ClosingTheScreenWritesTheSnapshotOnce) {
  start("", true);
  display::close();
  EXPECT_FALSE(display::isOpen());
  ASSERT_TRUE(fs::exists(snapshotPath()));
  fs::remove(snapshotPath());
  display::close();
  EXPECT_FALSE(fs::exists(snapshotPath()));
}

TEST_F(ConsoleTest, InitConsoleKeepsSettingsAlreadyConfigured) {
  start("q");
  InitConsole();
  EXPECT_EQ(ReadKeyChar(), 'q');
}

}  // namespace
}  // namespace feldwerk
