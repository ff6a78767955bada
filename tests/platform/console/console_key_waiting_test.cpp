// How long KeyWaiting lets a display wait for a key when none is there: 1 ms at first,
// twice as long with each further poll in a row that finds nothing, up to 16 ms, and 1 ms
// again after anything else the program does (a key, another console call, drawing).
//
// A display of the test's own records the time each poll allows and delivers a key when
// the test says so. The waits themselves belong to the display (the window's blocks in
// the window system's wait, tests/window/window_display_test.cpp).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <feldwerk/console.h>
#include <feldwerk/display.h>
#include <feldwerk/settings.h>

#include "platform/display/display_layer.h"

namespace feldwerk {
namespace {

std::vector<int> gWaitsAllowed;
bool gKeyOnNextPump = false;

bool recorderAvailable() {
  return true;
}
bool recorderOpen(Framebuffer&, std::string&) {
  return true;
}
void recorderClose() {}
void recorderPresent(Framebuffer& fb) {
  fb.dirty = false;
}
DisplayStatus recorderPump(KeyQueue& keys, int timeoutMs) {
  gWaitsAllowed.push_back(timeoutMs);
  if (gKeyOnNextPump) keys.pushChar('k');
  gKeyOnNextPump = false;
  return DisplayStatus::Running;
}
void recorderTone(unsigned) {}
DisplayStatus recorderSleep(KeyQueue&, unsigned) {
  return DisplayStatus::Running;
}

const DisplayDriver kRecorder = {
    "recorder",   recorderAvailable, recorderOpen,  recorderClose,       recorderPresent,
    recorderPump, recorderTone,      recorderSleep, /*realClock=*/false,
};

// Poll: KeyWaiting; PollAndKeyComes: KeyWaiting, and a key comes during its wait; Draw: the
// screen changes; Read: ReadKeyChar; Wait: WaitMs; Tone: ToneOn and ToneOff.
enum class Step { Poll, PollAndKeyComes, Draw, Read, Wait, Tone };

struct Case {
  const char* name;
  std::vector<Step> steps;
  std::vector<int> waits;  // the time each poll allowed the display, in order
};

class KeyWaitingTest : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    screen_.width = 8;
    screen_.height = 8;
    screen_.pixels.assign(64, 0);
    DisplaySettings settings;
    settings.display = &kRecorder;
    std::string why;
    ASSERT_TRUE(display::configure(settings, why)) << why;
    ASSERT_TRUE(display::open(screen_, why)) << why;
    // Every case starts from a program that just did something else.
    WaitMs(1);
    gWaitsAllowed.clear();
    gKeyOnNextPump = false;
  }
  void TearDown() override { display::close(); }

  Framebuffer screen_;
};

TEST_P(KeyWaitingTest, PollsWaitLongerWhileNothingHappens) {
  const Case& c = GetParam();
  for (Step step : c.steps) {
    switch (step) {
      case Step::Poll:
        EXPECT_EQ(KeyWaiting(), !display::keys().empty());
        break;
      case Step::PollAndKeyComes:
        gKeyOnNextPump = true;
        EXPECT_TRUE(KeyWaiting());
        break;
      case Step::Draw:
        screen_.dirty = true;  // as every drawing call leaves it
        break;
      case Step::Read:
        ReadKeyChar();
        break;
      case Step::Wait:
        WaitMs(5);
        break;
      case Step::Tone:
        ToneOn(440);
        ToneOff();
        break;
    }
  }
  EXPECT_EQ(gWaitsAllowed, c.waits);
}

using S = Step;
INSTANTIATE_TEST_SUITE_P(
    Steps, KeyWaitingTest,
    ::testing::Values(
        Case{"GrowsToOneFrame",
             {S::Poll, S::Poll, S::Poll, S::Poll, S::Poll, S::Poll, S::Poll},
             {1, 2, 4, 8, 16, 16, 16}},
        Case{"AKeyStartsAgain",
             {S::Poll, S::Poll, S::Poll, S::PollAndKeyComes, S::Read, S::Poll, S::Poll},
             {1, 2, 4, 8, 1, 2}},
        Case{"DrawingStartsAgain",
             {S::Poll, S::Poll, S::Poll, S::Draw, S::Poll, S::Poll, S::Draw, S::Poll},
             {1, 2, 4, 1, 2, 1}},
        Case{"AWaitStartsAgain", {S::Poll, S::Poll, S::Poll, S::Wait, S::Poll}, {1, 2, 4, 1}},
        Case{"AToneStartsAgain", {S::Poll, S::Poll, S::Poll, S::Tone, S::Poll}, {1, 2, 4, 1}},
        // A key already queued is answered without a wait.
        Case{"AQueuedKeyNeedsNoWait",
             {S::Poll, S::Poll, S::PollAndKeyComes, S::Poll, S::Poll},
             {1, 2, 4}}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace feldwerk
