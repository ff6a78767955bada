// Test harness of the field module: a headless screen in VGA mode, keys typed through a
// key script, the call trace of a stretch of code, the screen's pixels, and Real6 values
// made from doubles.
//
// The screen is opened once per test program (InitGraph on the driver files of the run
// folder); every test starts with an empty key queue and the default text style. Pixels
// are read back as CloseGraph leaves them, in the colours a snapshot would have (the
// watched headless display of tests/support/, shared with the fuzz targets, keeping the
// picture at a close; no PNG library needed, so the web build runs these tests too).
// Looking at them closes and reopens the screen. The Real6 helpers (parts, bytes, the next
// value up) are in tests/support/real6_exact.h.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <feldwerk/console.h>
#include <feldwerk/convert.h>
#include <feldwerk/display.h>
#include <feldwerk/fieldio.h>
#include <feldwerk/graph.h>
#include <feldwerk/real6.h>
#include <feldwerk/settings.h>

#include "platform/display/display_layer.h"
#include "platform/keyboard/key_script.h"
#include "platform/output/trace.h"
#include "tests/support/real6_exact.h"
#include "tests/support/watched_headless.h"

namespace feldwerk::testing {

// A file of this test process: ctest runs test programs side by side. The process id
// alone does not tell them apart under node (the web build), where every one has the same.
inline std::string tempPath(std::string_view name) {
  static const std::string process =
      std::to_string(getpid()) + "_" + std::to_string(std::random_device{}());
  return std::string(::testing::TempDir()) + "feldwerk_fieldio_" + process + "_" +
         std::string(name);
}

// Opens the graphics mode; false with a failure message when it cannot start.
inline ::testing::AssertionResult openScreen() {
  std::int16_t driver = driverDetect;
  std::int16_t mode = 0;
  DetectGraph(driver, mode);
  InitGraph(driver, mode, FELDWERK_RUN_DIR);
  const std::int16_t result = GraphResult();
  if (driver < 0 || result != graphOk)
    return ::testing::AssertionFailure()
           << "graphics did not start: " << driver << " " << GraphFailureText();
  return ::testing::AssertionSuccess();
}

// Starts the headless display and opens the screen.
inline void startHeadlessScreen() {
  static bool started = false;
  if (started) return;
  support::watchedScreen().keepPictureOnClose = true;
  DisplaySettings settings;
  settings.display = &support::watchedHeadlessDisplay();
  settings.adapter = AdapterSetting::Vga;
  settings.virtualClock = true;
  std::string why;
  ASSERT_TRUE(display::configure(settings, why)) << why;
  InitGraphLibrary();
  ASSERT_TRUE(openScreen());
  started = true;
}

// Queues the keys of a key script ("12{enter}", "{esc}", "{ext:59}").
inline void type(std::string_view script) {
  KeyScriptError error;
  ASSERT_TRUE(ParseKeyScript(script, display::keys(), error))
      << "key script " << script << ": " << error.reason << " at " << error.position;
}

// Every test: a clean queue and the library's default text style and colours.
class FieldTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { startHeadlessScreen(); }
  void SetUp() override {
    display::keys().clear();
    SetTextStyle(fontBitmap, 0, 1);
    SetColor(15);
  }
  void TearDown() override {
    EXPECT_TRUE(display::keys().empty()) << "keys left unread: " << display::keys().size();
  }
};

// The trace lines of the calls made while it is open.
class TraceCapture {
 public:
  TraceCapture() : path_(tempPath("trace.txt")) {
    std::string why;
    EXPECT_TRUE(trace::openFile(path_, why)) << why;
  }
  ~TraceCapture() { trace::close(); }
  TraceCapture(const TraceCapture&) = delete;
  TraceCapture& operator=(const TraceCapture&) = delete;

  // Ends the capture and returns its lines.
  std::vector<std::string> lines() {
    trace::close();
    std::vector<std::string> result;
    std::ifstream in(path_);
    for (std::string line; std::getline(in, line);) result.push_back(line);
    return result;
  }

 private:
  std::string path_;
};

// The lines of trace that begin with name (a call name, "OutText" or "Bar").
inline std::vector<std::string> callsNamed(const std::vector<std::string>& trace,
                                           std::string_view name) {
  std::vector<std::string> found;
  for (const std::string& line : trace)
    if (line.compare(0, name.size(), name) == 0 &&
        (line.size() == name.size() || line[name.size()] == ' '))
      found.push_back(line);
  return found;
}

// The screen as palette colours, as CloseGraph left it; reopens the screen.
class ScreenPixels {
 public:
  ScreenPixels() {
    CloseGraph();
    const support::WatchedScreen& screen = support::watchedScreen();
    width_ = screen.closedWidth;
    height_ = screen.closedHeight;
    for (const Rgb& c : screen.closedRgb) rgb_.insert(rgb_.end(), {c.r, c.g, c.b});
    EXPECT_TRUE(openScreen());
  }
  int width() const { return width_; }
  int height() const { return height_; }
  // The palette index whose colour the pixel has, -1 when it has none of them.
  int at(int x, int y) const {
    const std::size_t i = (static_cast<std::size_t>(y) * width_ + x) * 3;
    for (std::size_t c = 0; c < kPalette16.size(); ++c)
      if (kPalette16[c].r == rgb_[i] && kPalette16[c].g == rgb_[i + 1] &&
          kPalette16[c].b == rgb_[i + 2])
        return static_cast<int>(c);
    return -1;
  }
  // Whether every pixel of the rectangle (corners included) has colour.
  bool all(int x1, int y1, int x2, int y2, int colour) const {
    for (int y = y1; y <= y2; ++y)
      for (int x = x1; x <= x2; ++x)
        if (at(x, y) != colour) return false;
    return true;
  }
  bool any(int x1, int y1, int x2, int y2, int colour) const {
    for (int y = y1; y <= y2; ++y)
      for (int x = x1; x <= x2; ++x)
        if (at(x, y) == colour) return true;
    return false;
  }

 private:
  std::vector<std::uint8_t> rgb_;
  int width_ = 0;
  int height_ = 0;
};

// The Real6 nearest to v; v must lie within the type's range.
inline Real6 real6(double v) {
  const RealResult r = FromDouble(v);
  EXPECT_TRUE(r.ok()) << v;
  return r.value;
}

}  // namespace feldwerk::testing

namespace feldwerk {
// Real6 values in failure messages: their bytes, their value and their exponent text.
inline void PrintTo(const Real6& r, std::ostream* os) {
  *os << support::hexBytes(r) << " (" << support::toDouble(r) << ")";
}
inline void PrintTo(const Text& t, std::ostream* os) {
  *os << '"' << t.view() << '"';
}
}  // namespace feldwerk
