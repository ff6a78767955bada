// The demo program recorded and replayed, as a user would: a session's keys go in through
// a key script with FELDWERK_RECORD set, and the recording given back as the key script
// gives the same exit code, trace and snapshot, for each of the program's ends.
#include <gtest/gtest.h>

#include "tests/demo/demo_runner.h"

namespace feldwerk::e2e {
namespace {

namespace fs = std::filesystem;

TEST(DemoRecording, ReplaysTheSessionWithTheSameScreenAndTraceForEveryEnd) {
  const struct {
    const char* name;
    const char* keys;
    const char* recorded;  // what the recording holds
    int exitCode;
  } cases[] = {
      // Row by row: a refused number; Backspace and a key no field takes (F1); Ctrl-Left,
      // which no field takes either, and Down; a real; Up; text. The final wait looks at
      // "x" and leaves it; "y" is never looked at.
      {"normal end",
       "99999{enter}12{bksp}3{f1}{enter}{ctrl-left}7{down}1.5{enter}{up}"
       "Grüße{bksp}{enter}xy",
       "99999{enter}12{bksp}3{f1}{enter}{ctrl-left}7{down}1.5{enter}{up}Grüße{bksp}{enter}x", 0},
      {"ctrl-break", "12{ctrl-break}", "12{ctrl-break}", 255},
      {"script run out", "4{shift-f2}2{enter}", "4{shift-f2}2{enter}", 3},
  };
  const fs::path dir =
      fs::temp_directory_path() / ("feldwerk-demo-recording-" + std::to_string(getpid()));
  fs::create_directories(dir);
  const std::string recording = (dir / "session.keys").string();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(recording);
    const ProgramRun session = RunDemo({{"FELDWERK_KEYS", c.keys}, {"FELDWERK_RECORD", recording}});
    EXPECT_EQ(session.exitCode, c.exitCode) << session.errors;
    const std::string recorded = slurp(recording);
    EXPECT_EQ(recorded, c.recorded);
    const ProgramRun replay = RunDemo({{"FELDWERK_KEYS", recorded}});
    EXPECT_EQ(replay.exitCode, session.exitCode) << replay.errors;
    EXPECT_EQ(replay.trace, session.trace);
    ASSERT_TRUE(session.hasSnapshot && replay.hasSnapshot);
    EXPECT_TRUE(replay.snapshot == session.snapshot);
  }
  fs::remove_all(dir);
}

}  // namespace
}  // namespace feldwerk::e2e
