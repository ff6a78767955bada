// The window display in a real window: which window systems count, where the picture goes
// in a window of any size and how it is shrunk, the keys a window system's key events
// become, the clipboard pasted, keys typed during a wait, a wait for keys that ends with
// the key, Ctrl-Break during a read, the tone's wave, the sound device released in silence,
// and a silent tone without a sound device.
//
// The availability, picture and wave tests run anywhere. The others need an X server of their own,
// into which they type with xdotool; tests/window/run.sh starts one (a virtual one) and sets
// FELDWERK_WINDOW_TESTS=1. Without it they are skipped, so that a test run never types into
// the desktop of the person who runs it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include <feldwerk/console.h>
#include <feldwerk/display.h>
#include <feldwerk/settings.h>
#include <feldwerk/window.h>

#include "platform/display/display_layer.h"
#include "tests/support/test_env.h"
#include "window/window_picture.h"
#include "window/window_tone.h"

// libdbus, which SDL uses on the side, keeps global state that only its own shutdown call
// releases, and SDL never makes that call; under the address sanitizer that would count
// as a leak of this program.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libdbus-1.so\n";
}

namespace feldwerk {
namespace {

using Clock = std::chrono::steady_clock;
constexpr std::int16_t B = kKeyBreak;

bool windowTestsAsked() {
  const char* asked = std::getenv("FELDWERK_WINDOW_TESTS");
  return asked != nullptr && std::string(asked) == "1";
}

// Sets an environment variable for one test and puts back what was there.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value == nullptr) {
      test::UnsetEnv(name);
    } else {
      test::SetEnv(name, value);
    }
  }
  ~ScopedEnv() {
    if (old_) {
      test::SetEnv(name_, old_->c_str());
    } else {
      test::UnsetEnv(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

std::string commandOutput(const std::string& command) {
  std::string output;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) output += buffer;
    pclose(pipe);
  }
  while (!output.empty() && (output.back() == '\n' || output.back() == ' ')) output.pop_back();
  return output;
}

Framebuffer smallScreen() {
  Framebuffer fb;
  fb.width = 640;
  fb.height = 480;
  fb.pixels.assign(640 * 480, 1);
  fb.dirty = true;
  return fb;
}

// Opens the window display on screen and gives the window the keyboard. Returns the
// window's X id, empty on failure (with a test failure recorded).
std::string openFocusedWindow(Framebuffer& screen) {
  DisplaySettings settings;
  settings.display = &kWindowDisplay;
  settings.virtualClock = false;
  std::string why;
  EXPECT_TRUE(display::configure(settings, why)) << why;
  EXPECT_TRUE(display::open(screen, why)) << why;
  const std::string id = commandOutput("timeout 10 xdotool search --sync --onlyvisible --pid " +
                                       std::to_string(getpid()) + " --name '^feldwerk$'");
  EXPECT_FALSE(id.empty()) << "the window did not appear";
  if (id.empty()) return id;
  // Without a window manager the keyboard follows the pointer or the input focus; set both.
  std::system(("xdotool mousemove --window " + id + " 20 20 windowfocus " + id).c_str());
  display::waitForKeys(100);
  return id;
}

// Types keys with xdotool while the window takes in events, as a program waiting for keys
// does, until the queue holds count entries or two seconds pass, and a little longer, so
// that keys delivered twice show up too. (Typed while nobody takes in events, a character
// missing from the keyboard map can get lost: xdotool maps it to a spare key only for the
// moment of the press.)
std::vector<std::int16_t> typeAndTake(const std::string& xdotoolArguments, std::size_t count) {
  const std::string command = "xdotool " + xdotoolArguments;
  int typed = -1;
  std::thread typist([&] { typed = std::system(command.c_str()); });
  KeyQueue& keys = display::keys();
  const Clock::time_point giveUp = Clock::now() + std::chrono::seconds(2);
  auto settled = Clock::time_point::max();
  // pump returns at once while the queue holds keys, so pause between the calls.
  while (Clock::now() < std::min(giveUp, settled)) {
    kWindowDisplay.pump(keys, 10);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    if (keys.size() >= count && settled == Clock::time_point::max())
      settled = Clock::now() + std::chrono::milliseconds(150);
  }
  typist.join();
  EXPECT_EQ(typed, 0) << command;
  std::vector<std::int16_t> entries(keys.entries().begin(), keys.entries().end());
  keys.clear();
  return entries;
}

// -------------------------------------------------------------------------------------
// Availability: runs anywhere, needs no X server.

TEST(WindowAvailability, CountsOnlyAReachableVisibleWindowSystem) {
#ifdef _WIN32
  GTEST_SKIP() << "a Windows program always has its desktop: the window's video driver is "
                  "Windows' own, and DISPLAY and WAYLAND_DISPLAY mean nothing there";
#endif
  struct Case {
    const char* display;
    const char* wayland;
    const char* videoDriver;
    const char* reasonHas;
  };
  const Case cases[] = {
      {nullptr, nullptr, nullptr, "neither DISPLAY nor WAYLAND_DISPLAY"},
      {"", "", nullptr, "neither DISPLAY nor WAYLAND_DISPLAY"},
      // An X server that is not there: SDL must not fall back to an invisible driver.
      {":4711", nullptr, nullptr, "no window system is reachable"},
      // SDL's invisible drivers, chosen by the user, do not count either.
      {nullptr, nullptr, "offscreen", "\"offscreen\""},
      {nullptr, nullptr, "dummy", "\"dummy\""},
  };
  for (const Case& c : cases) {
    ScopedEnv display("DISPLAY", c.display);
    ScopedEnv wayland("WAYLAND_DISPLAY", c.wayland);
    ScopedEnv driver("SDL_VIDEODRIVER", c.videoDriver);
    EXPECT_FALSE(kWindowDisplay.available()) << c.reasonHas;
    Framebuffer fb = smallScreen();
    std::string why;
    EXPECT_FALSE(kWindowDisplay.open(fb, why)) << c.reasonHas;
    EXPECT_NE(why.find(c.reasonHas), std::string::npos) << why;
  }
}

// -------------------------------------------------------------------------------------
// The picture: runs anywhere.

TEST(WindowPicture, TheWholeAreaIsPlacedCentredInItsProportionsAndNeverCut) {
  using window_picture::Placement;
  struct Case {
    window_picture::Size area, window;
    Placement placed;
  };
  const Case cases[] = {
      // Whole factors where the area fits, the rest black around it.
      {{640, 480}, {640, 480}, {0, 0, 640, 480, false}},
      {{640, 480}, {1280, 960}, {0, 0, 1280, 960, false}},
      {{640, 480}, {1279, 959}, {319, 239, 640, 480, false}},
      {{640, 480}, {2000, 1000}, {360, 20, 1280, 960, false}},
      {{720, 540}, {1600, 1200}, {80, 60, 1440, 1080, false}},
      // Smaller windows: shrunk to the largest picture of 4:3 that fits, the limiting side
      // filled.
      {{640, 480}, {700, 400}, {83, 0, 533, 400, true}},
      {{640, 480}, {300, 200}, {16, 0, 267, 200, true}},
      {{640, 480}, {639, 480}, {0, 0, 639, 479, true}},
      {{640, 480}, {100, 800}, {0, 362, 100, 75, true}},
      {{720, 540}, {700, 400}, {83, 0, 533, 400, true}},
      {{640, 480}, {1, 1}, {0, 0, 1, 1, true}},
      {{640, 480}, {0, 0}, {0, 0, 1, 1, true}},
  };
  for (const Case& c : cases) {
    const Placement p = window_picture::place(c.area, c.window);
    const std::string what = std::to_string(c.area.width) + "x" + std::to_string(c.area.height) +
                             " in " + std::to_string(c.window.width) + "x" +
                             std::to_string(c.window.height);
    EXPECT_EQ(p.x, c.placed.x) << what;
    EXPECT_EQ(p.y, c.placed.y) << what;
    EXPECT_EQ(p.width, c.placed.width) << what;
    EXPECT_EQ(p.height, c.placed.height) << what;
    EXPECT_EQ(p.shrunk, c.placed.shrunk) << what;
  }
}

// A screen of width x height whose pixel (x, y) has colour index colourAt(x, y).
template <typename ColourAt>
Framebuffer screenOf(int width, int height, ColourAt colourAt) {
  Framebuffer fb;
  fb.width = width;
  fb.height = height;
  fb.pixels.resize(static_cast<std::size_t>(width) * height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) fb.row(y)[x] = static_cast<std::uint8_t>(colourAt(x, y));
  return fb;
}

std::uint32_t red(std::uint32_t argb) {
  return argb >> 16 & 0xFF;
}

TEST(WindowPicture, ShrunkByTwoEachPixelIsTheRoundedMeanOfItsTwoByTwoBlock) {
  const Framebuffer fb = screenOf(8, 6, [](int x, int y) { return (x * 7 + y * 3) % 16; });
  std::vector<std::uint32_t> argb;
  window_picture::shrink(fb, {4, 3}, argb);
  ASSERT_EQ(argb.size(), 12u);
  for (int j = 0; j < 3; ++j) {
    for (int i = 0; i < 4; ++i) {
      unsigned sum[3] = {};
      for (int y = 2 * j; y < 2 * j + 2; ++y) {
        for (int x = 2 * i; x < 2 * i + 2; ++x) {
          const Rgb c = fb.rgb(x, y);
          sum[0] += c.r;
          sum[1] += c.g;
          sum[2] += c.b;
        }
      }
      const std::uint32_t expected =
          0xFF000000u | (sum[0] + 2) / 4 << 16 | (sum[1] + 2) / 4 << 8 | (sum[2] + 2) / 4;
      EXPECT_EQ(argb[static_cast<std::size_t>(j) * 4 + i], expected) << i << ", " << j;
    }
  }
}

TEST(WindowPicture, ShrinkingKeepsThinLinesAndTheScreensLight) {
  // A one-pixel white line across and one down on black, and the CGA case of rows that
  // grow while columns shrink: no line drops out, and the picture holds as much light as the
  // screen (each pixel the mean of what lies under it, so the sums agree to the rounding).
  struct Case {
    int width, height;
    window_picture::Size to;
  };
  for (const Case c :
       {Case{640, 480, {267, 200}}, Case{640, 480, {533, 400}}, Case{640, 200, {267, 200}},
        Case{640, 200, {320, 240}}, Case{720, 348, {533, 400}}}) {
    const int lineX = c.width / 3 + 1, lineY = c.height / 2 + 1;
    const Framebuffer fb = screenOf(
        c.width, c.height, [&](int x, int y) { return x == lineX || y == lineY ? 15 : 0; });
    std::vector<std::uint32_t> argb;
    window_picture::shrink(fb, c.to, argb);
    const std::string what = std::to_string(c.width) + "x" + std::to_string(c.height) + " to " +
                             std::to_string(c.to.width) + "x" + std::to_string(c.to.height);
    ASSERT_EQ(argb.size(), static_cast<std::size_t>(c.to.width) * c.to.height) << what;
    double light = 0;
    int litInRow = 0, litInColumn = 0;
    for (int j = 0; j < c.to.height; ++j) {
      for (int i = 0; i < c.to.width; ++i) {
        const std::uint32_t r = red(argb[static_cast<std::size_t>(j) * c.to.width + i]);
        light += r;
        if (j == 0 && r > 0) ++litInRow;     // the line down crosses the top row
        if (i == 0 && r > 0) ++litInColumn;  // the line across crosses the left column
      }
    }
    EXPECT_GE(litInRow, 1) << what << ": the line down dropped out";
    EXPECT_GE(litInColumn, 1) << what << ": the line across dropped out";
    const double screenLight = 255.0 * (c.width + c.height - 1);
    const double scale = static_cast<double>(c.to.width) * c.to.height / (c.width * c.height);
    // Only the pixels the lines touch are rounded (at most two rows and two columns).
    EXPECT_NEAR(light, screenLight * scale, 0.5 * 2 * (c.to.width + c.to.height)) << what;
  }
}

// -------------------------------------------------------------------------------------
// The tone's wave: runs anywhere.

// Periods begun (rising edges, the first sample counting as one) in samples.
int periodsBegun(const std::vector<std::int16_t>& samples) {
  int periods = 0;
  for (std::size_t i = 0; i < samples.size(); ++i)
    if (samples[i] > 0 && (i == 0 || samples[i - 1] <= 0)) ++periods;
  return periods;
}

TEST(WindowTone, SquareWaveHasTheAskedFrequency) {
  struct Case {
    unsigned hertz;
    unsigned rate;
  };
  for (const Case c : {Case{50, 48000}, Case{440, 44100}, Case{1000, 44100}, Case{7919, 48000},
                       Case{20000, 48000}}) {
    // One second, in buffers of 512 as the audio device asks for them.
    std::vector<std::int16_t> second(static_cast<std::size_t>(c.rate));
    std::uint32_t phase = 0;
    for (std::size_t at = 0; at < second.size(); at += 512) {
      const std::size_t count = std::min<std::size_t>(512, second.size() - at);
      window_tone::fillSquareWave(std::span(second).subspan(at, count), c.hertz, c.rate, 6000,
                                  phase);
    }
    EXPECT_NEAR(periodsBegun(second), static_cast<int>(c.hertz), 1) << c.hertz << " Hz";
    const auto high = std::count(second.begin(), second.end(), std::int16_t{6000});
    const auto low = std::count(second.begin(), second.end(), std::int16_t{-6000});
    EXPECT_EQ(high + low, static_cast<long>(c.rate)) << "only the two levels";
    EXPECT_NEAR(static_cast<double>(high) / c.rate, 0.5, 0.01) << "half the time high";
  }
}

TEST(WindowTone, FiftyHertzIsHalfPeriodsOf480SamplesAt48000) {
  std::vector<std::int16_t> samples(960 * 2);
  std::uint32_t phase = 0;
  window_tone::fillSquareWave(samples, 50, 48000, 100, phase);
  for (std::size_t i = 0; i < samples.size(); ++i)
    ASSERT_EQ(samples[i], (i / 480) % 2 == 0 ? 100 : -100) << "sample " << i;
}

TEST(WindowTone, SilentWhereNoWaveCanSound) {
  for (const unsigned hertz : {0u, 24000u, 30000u, 65535u}) {
    std::vector<std::int16_t> samples(256, 7);
    std::uint32_t phase = 33000;
    window_tone::fillSquareWave(samples, hertz, 48000, 6000, phase);
    EXPECT_EQ(std::count(samples.begin(), samples.end(), std::int16_t{0}), 256) << hertz;
    EXPECT_EQ(phase, 0u) << hertz;
  }
}

TEST(WindowTone, ASilentSpeakerReleasesTheDeviceAfterASecondAndTheNextToneOpensIt) {
  // An open device keeps SDL's audio thread waking for every buffer, so a program that
  // waits in silence closes it; pauses between tones keep it.
  ScopedEnv audio("SDL_AUDIODRIVER", "dummy");
  window_tone::set(440);
  ASSERT_TRUE(window_tone::deviceOpen()) << "the dummy sound device did not open";
  window_tone::rest();
  EXPECT_TRUE(window_tone::deviceOpen()) << "closed while it sounds";
  window_tone::set(0);
  window_tone::rest();
  EXPECT_TRUE(window_tone::deviceOpen()) << "closed at once after the tone";
  std::this_thread::sleep_for(std::chrono::milliseconds(1100));
  window_tone::set(0);  // silence again: not a new start of the silence
  window_tone::rest();
  EXPECT_FALSE(window_tone::deviceOpen()) << "still open after a second of silence";
  window_tone::set(50);
  EXPECT_TRUE(window_tone::deviceOpen()) << "not opened again by the next tone";
  window_tone::shutdown();
  EXPECT_FALSE(window_tone::deviceOpen());
}

// -------------------------------------------------------------------------------------
// In a window of a virtual X server.

class WindowDisplay : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!windowTestsAsked()) GTEST_SKIP() << "run by tests/window/run.sh under a virtual X server";
    window_ = openFocusedWindow(screen_);
    ASSERT_FALSE(window_.empty());
    display::keys().clear();
  }
  void TearDown() override { display::close(); }

  Framebuffer screen_ = smallScreen();
  std::string window_;
};

struct KeyCase {
  const char* keys;  // xdotool key names, pressed one after the other
  std::vector<std::int16_t> entries;
};

TEST_F(WindowDisplay, KeysArriveAsThePcKeyboardDeliversThem) {
  const KeyCase cases[] = {
      {"a Z 0 9 space plus period E", {'a', 'Z', '0', '9', ' ', '+', '.', 'E'}},
      {"adiaeresis ssharp odiaeresis section", {132, 225, 148, 21}},
      {"EuroSign x", {'x'}},  // no code page 437 code: dropped
      {"BackSpace Return KP_Enter Escape Tab", {8, 13, 13, 27, 9}},
      {"shift+Tab", {0, 15}},
      {"Up Down Left Right", {0, 72, 0, 80, 0, 75, 0, 77}},
      {"Home End Prior Next Insert Delete", {0, 71, 0, 79, 0, 73, 0, 81, 0, 82, 0, 83}},
      {"F1 F2 F10", {0, 59, 0, 60, 0, 68}},
      {"shift+F1 ctrl+F2 alt+F10", {0, 84, 0, 95, 0, 113}},
      {"alt+a alt+m alt+q alt+z alt+shift+x", {0, 30, 0, 50, 0, 16, 0, 44, 0, 45}},
      {"ctrl+a ctrl+c ctrl+z", {1, 3, 26}},
      {"ctrl+Left ctrl+Right ctrl+Home ctrl+End ctrl+Prior ctrl+Next",
       {0, 115, 0, 116, 0, 119, 0, 117, 0, 132, 0, 118}},
      // The keypad: navigation keys without NumLock, digits with it (xdotool sets it).
      {"KP_Up KP_Left KP_Home KP_Delete", {0, 72, 0, 75, 0, 71, 0, 83}},
      {"KP_8 KP_0 KP_Up KP_Add", {'8', '0', 0, 72, '+'}},
      {"ctrl+Pause", {B}},
  };
  for (const KeyCase& c : cases) {
    EXPECT_EQ(typeAndTake(std::string("key --delay 20 ") + c.keys, c.entries.size()), c.entries)
        << c.keys;
  }
}

TEST_F(WindowDisplay, CtrlVAndShiftInsertTypeTheClipboardsTextInOrderAsTypedTextIs) {
  // The clipboard served by xclip, as a desktop's program serves it: "4711 Jörg€" and a tab
  // and a line end. The € has no code and the control characters are keys, not text: all
  // three are dropped, so a pasted line presses no Enter.
  ASSERT_EQ(std::system("printf '4711 J\\303\\266rg\\342\\202\\254\\t\\r\\n' | "
                        "xclip -selection clipboard >/dev/null 2>&1"),
            0)
      << "xclip is missing (scripts/bootstrap installs it)";
  const std::vector<std::int16_t> pasted = {'4', '7', '1', '1', ' ', 'J', 148, 'r', 'g'};
  EXPECT_EQ(typeAndTake("key --delay 20 ctrl+v", pasted.size()), pasted);
  std::vector<std::int16_t> between = {'a'};
  between.insert(between.end(), pasted.begin(), pasted.end());
  between.push_back('b');
  EXPECT_EQ(typeAndTake("key --delay 20 a shift+Insert b", between.size()), between);
  // Insert alone is the Insert key.
  EXPECT_EQ(typeAndTake("key --delay 20 Insert", 2), (std::vector<std::int16_t>{0, 82}));
  // An empty clipboard types nothing.
  ASSERT_EQ(std::system("printf '' | xclip -selection clipboard >/dev/null 2>&1"), 0);
  EXPECT_EQ(typeAndTake("key --delay 20 ctrl+v x", 1), (std::vector<std::int16_t>{'x'}));
}

TEST_F(WindowDisplay, KeyRepeatDeliversTheKeyAgain) {
  // A key held down: the window system repeats it while it is down.
  const std::vector<std::int16_t> entries = typeAndTake("keydown b sleep 1 keyup b", 3);
  EXPECT_GE(entries.size(), 3u);
  for (std::int16_t entry : entries) EXPECT_EQ(entry, 'b');
}

TEST_F(WindowDisplay, KeysTypedDuringAWaitAreQueuedAndTheWaitLastsItsTime) {
  std::system("(sleep 0.1; xdotool key --delay 20 k Return) &");
  const Clock::time_point start = Clock::now();
  display::waitMs(600);
  const auto waited = Clock::now() - start;
  EXPECT_GE(waited, std::chrono::milliseconds(600));
  EXPECT_LT(waited, std::chrono::milliseconds(700));
  const auto& entries = display::keys().entries();
  EXPECT_EQ(std::vector<std::int16_t>(entries.begin(), entries.end()),
            (std::vector<std::int16_t>{'k', 13}));
}

TEST_F(WindowDisplay, AWaitForKeysEndsWhenAKeyComesNotWhenItsTimeIsUp) {
  // A key typed 0.2 s into a wait of 5 s: the wait ends with it (the window system's wait
  // returns on the event); a display that waited out its time would take 5 s.
  std::system("(sleep 0.2; xdotool key m) &");
  const Clock::time_point start = Clock::now();
  EXPECT_TRUE(display::waitForKeys(5000));
  const auto waited = Clock::now() - start;
  EXPECT_GE(waited, std::chrono::milliseconds(200));
  EXPECT_LT(waited, std::chrono::milliseconds(2500));
  const auto& entries = display::keys().entries();
  EXPECT_EQ(std::vector<std::int16_t>(entries.begin(), entries.end()),
            (std::vector<std::int16_t>{'m'}));
}

TEST_F(WindowDisplay, ToneNeitherFailsNorHoldsUpTheWaitsWithoutASoundDevice) {
  // SDL_AUDIODRIVER=dummy (run.sh) plays into nothing; a driver that cannot be opened
  // leaves the tone silent. Either way the tones and the waits around them go on in time.
  for (const char* driver : {"dummy", "no-such-driver"}) {
    display::close();
    ScopedEnv audio("SDL_AUDIODRIVER", driver);
    window_ = openFocusedWindow(screen_);
    const Clock::time_point start = Clock::now();
    for (unsigned hertz : {50u, 440u, 30000u, 0u}) {
      display::tone(hertz);
      display::waitMs(30);
    }
    const auto took = Clock::now() - start;
    EXPECT_GE(took, std::chrono::milliseconds(120)) << driver;
    EXPECT_LT(took, std::chrono::milliseconds(1000)) << driver;
  }
}

TEST(WindowDisplayDeathTest, CtrlBreakDuringAReadEndsTheProgramWith255) {
  if (!windowTestsAsked()) GTEST_SKIP() << "run by tests/window/run.sh under a virtual X server";
#ifdef _WIN32
  GTEST_SKIP() << "xdotool cannot be started from a Windows program; tests/wine/window.sh "
                  "types Ctrl-Break into the program's window under Wine";
#else
  // The child starts afresh (it must not share this process's window system connection)
  // and opens its own window.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        alarm(20);  // a Ctrl-Break that never arrives fails the test instead of hanging it
        Framebuffer screen = smallScreen();
        openFocusedWindow(screen);
        std::system("(sleep 0.2; xdotool key ctrl+Pause) &");
        for (;;) ReadKeyChar();
      },
      ::testing::ExitedWithCode(255), "");
#endif
}

}  // namespace
}  // namespace feldwerk
