// A host's own end of program: every way the platform ends the program reaches the host's
// end handler, an exception thrown there passes out of the field or the wait that ended,
// and after CloseGraph and a new InitGraph a field works exactly as on a fresh screen.
// A handler that returns is followed by the default; a bad setting ends through it too.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <feldwerk/console.h>
#include <feldwerk/display.h>
#include <feldwerk/end.h>
#include <feldwerk/fieldio.h>
#include <feldwerk/graph.h>
#include <feldwerk/settings.h>

#include "platform/display/display_layer.h"
#include "platform/graph/graph_state.h"
#include "platform/keyboard/key_script.h"
#include "platform/output/trace.h"
#include "tests/support/test_env.h"

namespace feldwerk {
namespace {

namespace fs = std::filesystem;

// What the host's handler throws.
struct HostEnd {
  EndReason reason;
  int exitCode;
  std::string message;
};

void throwHostEnd(const ProgramEnd& end) {
  throw HostEnd{end.reason, end.exitCode, std::string(end.message)};
}

// Displays whose window is closed, or whose window system is gone, as soon as they are
// asked for keys or for a wait: what a window reports to the layer.
template <DisplayStatus kEnd>
constexpr DisplayDriver endingDisplay(const char* name) {
  return {name,
          [] { return true; },
          [](Framebuffer&, std::string&) { return true; },
          [] {},
          [](Framebuffer& fb) { fb.dirty = false; },
          [](KeyQueue&, int) { return kEnd; },
          [](unsigned) {},
          [](KeyQueue&, unsigned) { return kEnd; },
          /*realClock=*/true};
}
// What a wait for a key says on the headless display that was given no key script at all.
constexpr const char* kNoKeyScript =
    "no key can come: the headless display has no key script; set FELDWERK_KEYS to the keys to "
    "type";

const DisplayDriver kClosingDisplay = endingDisplay<DisplayStatus::Closed>("closing");
const DisplayDriver kLosingDisplay = endingDisplay<DisplayStatus::Lost>("losing");

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// What an integer field did: its result, its trace and the screen it left.
struct FieldRun {
  EditCode code = ecChar;
  std::int16_t value = 0;
  std::string trace;
  std::vector<std::uint8_t> pixels;
  bool operator==(const FieldRun&) const = default;
};

class EndHandlerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("feldwerk-end-" + test::TestProcessId() + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
  }
  void TearDown() override {
    SetEndHandler(nullptr);
    CloseGraph();
    trace::close();  // an end leaves it open; Windows removes no open file
    fs::remove_all(dir_);
  }
  fs::path tracePath() const { return dir_ / "trace.txt"; }
  fs::path snapshotPath() const { return dir_ / "screen.png"; }

  // Starts the layer on driver with a key script, a trace and a snapshot, and opens VGA.
  void openScreen(const DisplayDriver& driver, std::string_view script) {
    DisplaySettings settings;
    settings.display = &driver;
    settings.virtualClock = !driver.realClock;
    settings.tracePath = tracePath().string();
    settings.snapshotPath = snapshotPath().string();
    KeyScriptError error;
    ASSERT_TRUE(ParseKeyScript(script, settings.scriptKeys, error)) << error.reason;
    std::string why;
    ASSERT_TRUE(display::configure(settings, why)) << why;
    std::int16_t graphDriver = driverVga, mode = 2;
    InitGraph(graphDriver, mode, FELDWERK_RUN_DIR);
    ASSERT_EQ(GraphResult(), graphOk) << GraphFailureText();
  }

  // A field on a fresh headless screen, typed 42 and Enter.
  FieldRun typeIntoAField() {
    FieldRun run;
    openScreen(kHeadlessDisplay, "42{enter}");
    EditInteger(100, 100, 14, -99, 99, run.code, run.value);
    run.pixels = graph::state().fb.pixels;
    CloseGraph();
    run.trace = readFile(tracePath());
    return run;
  }

  fs::path dir_;
};

struct EndCase {
  const char* name;
  const DisplayDriver* driver;
  const char* script;
  std::function<void()> ended;  // the call that ends
  EndReason reason;
  int exitCode;
  const char* message;
  std::size_t keysLeft;
  const char* traceEnd;  // the trace's last lines, CloseGraph's after the host's catch
  friend void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }
};

void editAField() {
  EditCode code = ecChar;
  std::int16_t value = 5;
  EditInteger(100, 100, 14, -99, 99, code, value);
}

class EndHandlerCases : public EndHandlerTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(EndHandlerCases, ReachTheHostsHandlerAndLeaveALibraryThatStartsAgain) {
  const EndCase& c = GetParam();
  const FieldRun fresh = typeIntoAField();
  ASSERT_EQ(fresh.code, ecEnter);
  ASSERT_EQ(fresh.value, 42);

  openScreen(*c.driver, c.script);
  EXPECT_EQ(SetEndHandler(throwHostEnd), nullptr);
  try {
    c.ended();
    ADD_FAILURE() << "the program did not end";
  } catch (const HostEnd& end) {
    EXPECT_EQ(end.reason, c.reason);
    EXPECT_EQ(end.exitCode, c.exitCode);
    EXPECT_EQ(end.message, c.message);
  }
  // The screen and the queue are as the ending call left them, the host's to close.
  EXPECT_TRUE(display::isOpen());
  EXPECT_EQ(display::keys().size(), c.keysLeft);
  CloseGraph();
  EXPECT_TRUE(fs::exists(snapshotPath())) << "CloseGraph writes the snapshot";
  const std::string trace = readFile(tracePath());
  EXPECT_TRUE(trace.ends_with(c.traceEnd)) << trace.substr(trace.size() - 200);

  // Everything starts again: the same field on a new screen does what it did at first.
  EXPECT_EQ(typeIntoAField(), fresh);
}

INSTANTIATE_TEST_SUITE_P(
    EveryEnd, EndHandlerCases,
    ::testing::Values(
        EndCase{"CtrlBreakInAField", &kHeadlessDisplay, "12{ctrl-break}7", editAField,
                EndReason::CtrlBreak, 255, "", 1, "ReadKeyChar -> ctrl-break\nCloseGraph\n"},
        EndCase{"KeysRunOutInAField", &kHeadlessDisplay, "12", editAField, EndReason::KeysExhausted,
                3, "key script exhausted", 0, "KeyWaiting -> false\nCloseGraph\n"},
        EndCase{"KeysRunOutInARead", &kHeadlessDisplay, "x",
                [] {
                  ReadKeyChar();
                  ReadKeyChar();
                },
                EndReason::KeysExhausted, 3, "key script exhausted", 0,
                "ReadKeyChar -> exhausted\nCloseGraph\n"},
        EndCase{"NoKeyScriptInARead", &kHeadlessDisplay, "", [] { ReadKeyChar(); },
                EndReason::KeysExhausted, 3, kNoKeyScript, 0,
                "ReadKeyChar -> exhausted\nCloseGraph\n"},
        EndCase{"NoKeyScriptInAPoll", &kHeadlessDisplay, "",
                [] {
                  while (!KeyWaiting()) {
                  }
                },
                EndReason::KeysExhausted, 3, kNoKeyScript, 0,
                "KeyWaiting -> false\nCloseGraph\n"},
        EndCase{"WindowClosedInAField", &kClosingDisplay, "1", editAField, EndReason::WindowClosed,
                255, "", 0, "OutText \"1\"\nCloseGraph\n"},
        EndCase{"WindowClosedInAWait", &kClosingDisplay, "", [] { WaitMs(50); },
                EndReason::WindowClosed, 255, "", 0, "GraphResult -> 0\nCloseGraph\n"},
        EndCase{"WindowSystemLostInAField", &kLosingDisplay, "", editAField,
                EndReason::WindowSystemLost, 255, "the connection to the window system was lost", 0,
                "OutText \"\"\nCloseGraph\n"}));

// A handler that returns cannot make the library go on: the default ends the program.
TEST(EndHandler, ThatReturnsIsFollowedByTheDefault) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        SetEndHandler([](const ProgramEnd&) {});
        EndProgram(EndReason::KeysExhausted, "key script exhausted");
      },
      ::testing::ExitedWithCode(3), "^feldwerk: key script exhausted\n$");
}

// A handler that calls into the library in a way that ends again (here: reads a key once
// the script has run out) does not start itself again: the second end goes to the default,
// which writes the snapshot, ends the trace, tells the message and exits with its code.
TEST_F(EndHandlerTest, AnEndInsideTheHandlerGoesToTheDefault) {
  GTEST_FLAG_SET(death_test_style, "fast");  // a fork: the child writes into this test's folder
  EXPECT_EXIT(
      {
        openScreen(kHeadlessDisplay, "");
        SetEndHandler([](const ProgramEnd&) { ReadKeyChar(); });
        ReadKeyChar();
        std::exit(1);
      },
      ::testing::ExitedWithCode(3), std::string("^feldwerk: ") + kNoKeyScript + "\n$");
  EXPECT_TRUE(fs::exists(snapshotPath())) << "the default wrote no snapshot";
  const std::string trace = readFile(tracePath());
  EXPECT_TRUE(trace.ends_with("\nReadKeyChar -> exhausted\nReadKeyChar -> exhausted\n"))
      << trace.substr(trace.size() > 200 ? trace.size() - 200 : 0);
}

// With no key script, the headless display's end names every display the program offers
// that could give it keys.
TEST_F(EndHandlerTest, NoKeyScriptNamesTheDisplaysThatTakeKeys) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        RegisterDisplay(kClosingDisplay);
        RegisterDisplay(kLosingDisplay);
        openScreen(kHeadlessDisplay, "");
        ReadKeyChar();
        std::exit(1);
      },
      ::testing::ExitedWithCode(3),
      std::string("^feldwerk: ") + kNoKeyScript +
          ", or choose a display that takes keys: FELDWERK_DISPLAY=closing or losing\n$");
}

// A bad setting reaches the host's handler too, from InitConsole (a fresh process: the
// settings are read once).
TEST(EndHandler, SeesABadSettingAtStartUp) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        test::SetEnv("FELDWERK_CLOCK", "wall");
        SetEndHandler(throwHostEnd);
        try {
          InitConsole();
        } catch (const HostEnd& end) {
          std::fprintf(stderr, "host: %d %d %s\n", static_cast<int>(end.reason), end.exitCode,
                       end.message.c_str());
          std::exit(end.reason == EndReason::BadSetting ? 0 : 1);
        }
        std::exit(1);
      },
      ::testing::ExitedWithCode(0), "host: 4 2 FELDWERK_CLOCK=\"wall\"");
}

}  // namespace
}  // namespace feldwerk
