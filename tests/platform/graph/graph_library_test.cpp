// The graphics library through graph.h on the headless display: detection and modes of
// every adapter, each GraphResult code of a start, the defaults after InitGraph, the
// validation of colours and styles, figures, and the trace lines.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <tuple>
#include <vector>

#include <feldwerk/display.h>
#include <feldwerk/graph.h>
#include <feldwerk/settings.h>

#include "platform/display/display_layer.h"
#include "platform/graph/driver_file.h"
#include "platform/output/trace.h"
#include "tests/platform/graph/graph_fixture.h"

namespace feldwerk {
namespace {

// Calls the graphics library as a program would and checks what comes back: changed arguments, the
// result code, pixels of the headless screen and, for closing and tracing, the internal state and
// the trace file. The tests share one global library state, which the fixture resets around each
// test and sets to a VGA adapter; some tests then choose another adapter. Reading GraphResult also
// clears it, so the place of each read matters: it covers the calls since the read before. Tables
// of cases run the same steps for several adapters, modes or faults.
struct AdapterCase {
  const char* name;
  AdapterSetting adapter;
  std::int16_t driver, mode, maxX, maxY, colours;
  friend void PrintTo(const AdapterCase& c, std::ostream* os) { *os << c.name; }
};

// The fixture already derives from testing::Test, so only the parameter interface is added.
// TestWithParam would bring in a second Test base.
class Detection : public GraphLibrary, public testing::WithParamInterface<AdapterCase> {};

TEST_P(Detection, FindsTheAdapterAndStartsItsDefaultMode) {
  const AdapterCase& c = GetParam();
  use(c.adapter);
  // Mode 99 is offered by no adapter in the table, so the check below passes only if detection
  // really writes the mode.
  std::int16_t driver = driverDetect, mode = 99;
  DetectGraph(driver, mode);
  EXPECT_EQ(driver, c.driver);
  EXPECT_EQ(mode, c.mode);
  EXPECT_EQ(GraphResult(), graphOk);
  // The helper returns the driver variable as InitGraph left it: the driver number after a
  // success, the error code after a failure.
  ASSERT_EQ(start(driver, mode), c.driver) << GraphFailureText();
  EXPECT_EQ(GraphResult(), graphOk);
  EXPECT_EQ(GetMaxX(), c.maxX);
  EXPECT_EQ(GetMaxY(), c.maxY);
  EXPECT_EQ(fb().colours, c.colours);
  // InitGraph with driver 0 detects by itself.
  std::int16_t detect = driverDetect, any = 0;
  // This start happens while the first one is still running, and it must replace both variables,
  // for VGA 0 and 0 by 9 and 2.
  InitGraph(detect, any, "");
  EXPECT_EQ(detect, c.driver);
  EXPECT_EQ(any, c.mode);
}

INSTANTIATE_TEST_SUITE_P(
    Adapters, Detection,
    testing::Values(AdapterCase{"Vga", AdapterSetting::Vga, 9, 2, 639, 479, 16},
                    AdapterCase{"Ega", AdapterSetting::Ega, 3, 1, 639, 349, 16},
                    AdapterCase{"Cga", AdapterSetting::Cga, 1, 4, 639, 199, 2},
                    AdapterCase{"Hercules", AdapterSetting::Hercules, 7, 0, 719, 347, 2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GraphLibrary, EveryModeOfTheShippedDriversStarts) {
  struct Mode {
    std::int16_t driver, mode, width, height, colours;
  };
  // The adapter stays the VGA one from the fixture, so drivers 1, 3 and 7 must start on it as well
  // as driver 9.
  for (const Mode& m :
       {Mode{1, 0, 320, 200, 4}, Mode{1, 3, 320, 200, 4}, Mode{1, 4, 640, 200, 2},
        Mode{3, 0, 640, 200, 16}, Mode{3, 1, 640, 350, 16}, Mode{9, 0, 640, 200, 16},
        Mode{9, 1, 640, 350, 16}, Mode{9, 2, 640, 480, 16}, Mode{7, 0, 720, 348, 2}}) {
    ASSERT_EQ(start(m.driver, m.mode), m.driver) << GraphFailureText();
    EXPECT_EQ(fb().width, m.width);
    EXPECT_EQ(fb().height, m.height);
    EXPECT_EQ(fb().colours, m.colours);
  }
}

TEST_F(GraphLibrary, NoAdapterFailsDetectionAndStart) {
  use(AdapterSetting::None);
  std::int16_t driver = 0, mode = 0;
  DetectGraph(driver, mode);
  EXPECT_EQ(driver, graphNoAdapter);
  EXPECT_EQ(GraphResult(), graphNoAdapter);
  // The driver variable now holds the error code. Passing it on unchecked must give the same code
  // again, not a complaint about an unknown driver number.
  EXPECT_EQ(start(driver, mode), graphNoAdapter);
  EXPECT_EQ(start(driverVga, 2), graphNoAdapter);
  EXPECT_EQ(GraphResult(), graphNoAdapter);
  EXPECT_FALSE(display::isOpen());
}

struct StartFailure {
  const char* name;
  std::int16_t driver, mode;
  const char* driverFile;  // contents of EGAVGA.DRV in the scratch directory; nullptr: none
  std::int16_t code;
  const char* says;  // part of GraphFailureText
  friend void PrintTo(const StartFailure& c, std::ostream* os) { *os << c.name; }
};

// As with the detection tests, the parameter interface is added to a fixture that is already a
// test.
class FailedStart : public GraphLibrary, public testing::WithParamInterface<StartFailure> {};

TEST_P(FailedStart, PutsTheCodeIntoTheDriverAndDrawsNothing) {
  const StartFailure& c = GetParam();
  // The empty list makes an empty directory, so a case with a null driverFile has nothing to find.
  // It must come before write, which puts its file into the directory chosen here.
  const std::string dir = scratch({});
  if (c.driverFile) write("EGAVGA.DRV", c.driverFile);
  std::int16_t driver = c.driver, mode = c.mode;
  InitGraph(driver, mode, dir);
  EXPECT_EQ(driver, c.code);
  // Only the driver variable carries the code; the requested mode stays as the caller gave it.
  EXPECT_EQ(mode, c.mode);
  EXPECT_EQ(GraphResult(), c.code);
  EXPECT_EQ(GraphResult(), graphOk) << "reading the result resets it";
  // Reading the result clears the code but not the explanation, which is still there after two
  // reads.
  EXPECT_NE(std::string(GraphFailureText()).find(c.says), std::string::npos) << GraphFailureText();
  EXPECT_FALSE(display::isOpen());
  Line(0, 0, 10, 10);
  EXPECT_EQ(GraphResult(), graphNotInitialized);
}

// Drivers 3 and 9 share EGAVGA.DRV, and a mode is looked up under its own driver, so mode 2 of
// driver 9 does not serve driver 3. A well-formed file whose name line says CGA is refused as
// invalid. The two bad driver numbers have no file in the directory, yet they must report the
// number and not a missing file.
INSTANTIATE_TEST_SUITE_P(
    Codes, FailedStart,
    testing::Values(
        StartFailure{"DriverFileMissing", 9, 2, nullptr, graphDriverNotFound,
                     "EGAVGA.DRV\" not found"},
        StartFailure{"DriverFileMalformed", 9, 2, "feldwerk driver 1\nname EGAVGA\nmode 9 2 640\n",
                     graphDriverInvalid, "line 3"},
        StartFailure{"DriverFileOfAnotherDriver", 9, 2,
                     "feldwerk driver 1\nname CGA\nmode 9 2 640 480 16 1/1 VGA\n",
                     graphDriverInvalid, "describes the CGA driver"},
        StartFailure{"ModeNotOffered", 9, 3,
                     "feldwerk driver 1\nname EGAVGA\nmode 9 2 640 480 16 1/1 VGA\n",
                     graphModeInvalid, "no mode 3 for driver 9"},
        StartFailure{"ModeOfTheOtherAdapter", 3, 2,
                     "feldwerk driver 1\nname EGAVGA\nmode 9 2 640 480 16 1/1 VGA\n",
                     graphModeInvalid, "no mode 2 for driver 3"},
        StartFailure{"UnknownDriverNumber", 2, 0, nullptr, graphDriverNumberInvalid,
                     "2 is not known"},
        StartFailure{"NegativeDriverNumber", -7, 0, nullptr, graphDriverNumberInvalid, "-7"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GraphLibrary, AFailedStartLeavesTheRunningModeAsItWas) {
  ASSERT_EQ(start(driverVga, 2), driverVga);
  EXPECT_EQ(start(driverVga, 7), graphModeInvalid);
  EXPECT_TRUE(display::isOpen());
  EXPECT_EQ(GetMaxY(), 479);
  Bar(0, 0, 3, 3);
  // The code from the failed start is still pending: the Bar that succeeded in between drew its
  // pixels but did not clear it.
  EXPECT_EQ(GraphResult(), graphModeInvalid);
  EXPECT_EQ(pixel(3, 3), 15);
}

TEST_F(GraphLibrary, DefaultsAfterInitGraph) {
  // One mode with 16 colours and one with two, because the default colour is the highest of the
  // mode, 15 or 1, and not a fixed number.
  for (const auto& [driver, mode, top] : {std::tuple{9, 2, 15}, std::tuple{1, 4, 1}}) {
    ASSERT_EQ(start(static_cast<std::int16_t>(driver), static_cast<std::int16_t>(mode)), driver);
    // Change everything, then start again: the defaults come back.
    SetColor(2);
    SetLineStyle(lineDotted, 0, 3);
    SetFillStyle(fillEmpty, 0);
    SetTextStyle(fontBitmap, 1, 4);
    MoveTo(50, 50);
    ASSERT_EQ(start(static_cast<std::int16_t>(driver), static_cast<std::int16_t>(mode)), driver);

    EXPECT_EQ(countColour(0), fb().width * fb().height) << "the screen starts cleared";
    EXPECT_EQ(GetBkColor(), 0);
    TextSettings t;
    // A value that is not the default shows that the call fills the struct.
    t.font = 9;
    GetTextSettings(t);
    EXPECT_EQ(std::tuple(t.font, t.direction, t.charSize, t.horizontal, t.vertical),
              std::tuple(0, 0, 1, justifyLeft, justifyTop));
    Line(0, 20, 99, 20);  // solid, thin, highest colour
    for (int x = 0; x < 100; ++x) ASSERT_EQ(pixel(x, 20), top) << x;
    EXPECT_EQ(pixel(0, 19) + pixel(0, 21), 0);
    Bar(0, 30, 9, 39);  // solid fill in the highest colour
    // The line covers x from 0 to 99, which is 100 pixels, and the bar includes both corners, so
    // 10 x 10 makes another 100. The count comes before the text, whose pixels would add to it.
    EXPECT_EQ(countColour(top), 100 + 100);
    // Landing at the origin also shows that the second start undid the MoveTo to (50, 50).
    OutText("\xdb");  // the full block, at (0, 0)
    EXPECT_EQ(pixel(0, 0), top);
    EXPECT_EQ(pixel(7, 7), top);
    EXPECT_EQ(pixel(8, 8), 0);
    EXPECT_EQ(GraphResult(), graphOk);
  }
}

TEST_F(GraphLibrary, SetFillStyleRefusesWhatTheModeCannotShow) {
  // The highest accepted pattern here is 11, and the highest colour depends on the mode: 15 for
  // driver 9, 3 for mode 0 of driver 1, and 1 for its mode 4.
  struct Case {
    std::int16_t driver, mode, pattern, colour, code;
  };
  for (const Case& c :
       {Case{9, 2, 1, 15, graphOk}, Case{9, 2, 11, 3, graphOk},
        Case{9, 2, 12, 3, graphInvalidArgument}, Case{9, 2, -1, 3, graphInvalidArgument},
        Case{9, 2, 1, 16, graphInvalidArgument}, Case{9, 2, 1, -1, graphInvalidArgument},
        Case{1, 4, 1, 1, graphOk}, Case{1, 4, 1, 4, graphInvalidArgument},
        Case{1, 4, 1, 15, graphInvalidArgument}, Case{1, 0, 1, 3, graphOk},
        Case{1, 0, 1, 4, graphInvalidArgument}}) {
    ASSERT_EQ(start(c.driver, c.mode), c.driver);
    // Colour 0 equals the cleared screen. If the next call is refused and keeps this fill, the bar
    // leaves every pixel 0; any change to the fill would show.
    SetFillStyle(fillSolid, 0);  // a known fill to compare with
    SetFillStyle(c.pattern, c.colour);
    EXPECT_EQ(GraphResult(), c.code) << c.pattern << " " << c.colour;
    Bar(0, 0, 7, 7);
    if (c.code != graphOk) {
      EXPECT_EQ(countColour(0), fb().width * fb().height) << "the refused fill changed nothing";
    } else if (c.pattern == fillSolid) {
      EXPECT_EQ(pixel(4, 4), c.colour);
    }
  }
}

// Unlike SetFillStyle, which refuses such a colour, SetColor takes it and the line uses the
// highest one. In a four-colour mode 9 becomes 3, and a negative value counts as too high: -3 is
// drawn as 15.
TEST_F(GraphLibrary, ColoursAboveTheHighestAreDrawnInTheHighest) {
  struct Case {
    std::int16_t driver, mode, colour, drawn;
  };
  for (const Case& c :
       {Case{9, 2, 14, 14}, Case{9, 2, 20, 15}, Case{9, 2, -3, 15}, Case{1, 4, 0, 0},
        Case{1, 4, 1, 1}, Case{1, 4, 15, 1}, Case{1, 1, 2, 2}, Case{1, 1, 9, 3}}) {
    ASSERT_EQ(start(c.driver, c.mode), c.driver);
    SetFillStyle(fillSolid, 0);
    Bar(0, 0, 9, 9);
    SetColor(c.colour);
    Line(0, 5, 9, 5);
    EXPECT_EQ(pixel(5, 5), c.drawn) << "driver " << c.driver << " colour " << c.colour;
  }
}

TEST_F(GraphLibrary, LineStylesAndTheirRefusals) {
  ASSERT_EQ(start(driverVga, 2), driverVga);
  SetLineStyle(lineDotted, 0, 1);
  Line(0, 0, 7, 0);
  // The pattern is read from its top bit: 0xA000 is 1010 0000 ..., so x = 0 and x = 2 are set. The
  // cast is needed because the value exceeds the largest 16-bit signed number.
  SetLineStyle(4, static_cast<std::int16_t>(0xA000), 1);  // user pattern: 1 0 1 0 0 ...
  Line(0, 1, 7, 1);
  // An unknown style and a thickness of 2 are both refused, and neither may alter the style in
  // force. That is why row 2 must repeat row 1.
  SetLineStyle(9, 0, 1);
  SetLineStyle(lineSolid, 0, 2);
  EXPECT_EQ(GraphResult(), graphInvalidArgument);
  Line(0, 2, 7, 2);  // still the user pattern
  std::string rows;
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 8; ++x) rows += pixel(x, y) ? '#' : '.';
    rows += '/';
  }
  EXPECT_EQ(rows, "##..##../#.#...../#.#...../");
}

TEST_F(GraphLibrary, FiguresClipAndRefuseNegativeRadii) {
  ASSERT_EQ(start(driverVga, 2), driverVga);
  Circle(320, 240, -1);
  EXPECT_EQ(GraphResult(), graphInvalidArgument);
  PieSlice(320, 240, 0, 90, -40);
  EXPECT_EQ(GraphResult(), graphInvalidArgument);
  // A refused radius leaves no stray pixel: all 307200 are still background.
  EXPECT_EQ(countColour(0), 640 * 480);
  // The extreme arguments test the arithmetic as well as the clipping. This circle reaches no
  // further than -32768 + 32767 = -1, just off the screen, while sums such as 32767 + 32767 =
  // 65534 do not fit into 16 bits.
  Circle(-32768, -32768, 32767);
  PieSlice(32767, 32767, -32768, 32767, 32767);
  SetFillStyle(fillEmpty, 0);
  Bar3D(-32768, 32767, 32767, -32768, 32767, true);
  Bar3D(600, 400, 700, 500, -32768, false);
  // Both ends lie far outside, so the clipped line must still touch the first and the last column.
  Line(-32768, 240, 32767, 240);
  EXPECT_EQ(GraphResult(), graphOk);
  EXPECT_EQ(pixel(0, 240), 15);
  EXPECT_EQ(pixel(639, 240), 15);
}

TEST_F(GraphLibrary, Bar3DFrontFaceFilledAndDepthRisingToTheRight) {
  ASSERT_EQ(start(driverVga, 2), driverVga);
  SetFillStyle(fillSolid, 2);
  SetColor(9);
  // The front face spans x 10 to 110 and y 100 to 150, whichever corner is given first.
  Bar3D(110, 150, 10, 100, 40, false);  // corners in any order
  EXPECT_EQ(pixel(60, 125), 2) << "front face filled";
  EXPECT_EQ(pixel(10, 100), 9);
  EXPECT_EQ(pixel(110, 150), 9) << "front face outlined";
  // Depth 40 rises 30 on a square-pixel screen: the back edge runs at x = 150 from y = 120
  // to y = 70; the receding edges start at the front's right corners.
  EXPECT_EQ(pixel(150, 120), 9);
  EXPECT_EQ(pixel(150, 70), 9);
  // Halfway along the lower receding edge, from (110, 150) to (150, 120).
  EXPECT_EQ(pixel(130, 135), 9);
  EXPECT_EQ(pixel(130, 85), 0) << "no top: the upper right edge stays open";
  EXPECT_EQ(pixel(80, 70), 0);
  Bar3D(110, 150, 10, 100, 40, true);
  EXPECT_EQ(pixel(130, 85), 9);
  // Halfway along the upper left edge, from (10, 100) to (50, 70), which is drawn only with a top.
  // The back edge of the top then runs from x = 50 to x = 150 at y = 70.
  EXPECT_EQ(pixel(30, 85), 9);
  EXPECT_EQ(pixel(80, 70), 9) << "the top's back edge";
}

TEST_F(GraphLibrary, CirclesAreRoundOnEveryAdapter) {
  struct Case {
    std::int16_t driver, mode, verticalRadius;
  };
  // The horizontal radius stays 40 and the vertical one is scaled by the aspect and rounded: 40 x
  // 35/48 = 29.2 gives 29, 40 x 5/12 = 16.7 gives 17, 40 x 29/45 = 25.8 gives 26.
  for (const Case& c : {Case{9, 2, 40}, Case{3, 1, 29}, Case{1, 4, 17}, Case{7, 0, 26}}) {
    ASSERT_EQ(start(c.driver, c.mode), c.driver);
    Circle(100, 100, 40);
    EXPECT_EQ(pixel(140, 100), fb().colours - 1);
    EXPECT_EQ(pixel(60, 100), fb().colours - 1);
    EXPECT_EQ(pixel(100, 100 - c.verticalRadius), fb().colours - 1) << c.driver;
    EXPECT_EQ(pixel(100, 100 + c.verticalRadius), fb().colours - 1) << c.driver;
    // The pixel just above the top must be empty, so a radius that is one too large fails too.
    EXPECT_EQ(pixel(100, 99 - c.verticalRadius), 0) << c.driver;
  }
}

TEST_F(GraphLibrary, OutsideGraphicsModeNothingIsDrawnAndTheResultSaysSo) {
  for (auto draw : std::initializer_list<void (*)()>{
           [] { Line(0, 0, 1, 1); }, [] { Rectangle(0, 0, 1, 1); }, [] { Circle(5, 5, 2); },
           [] { PieSlice(5, 5, 0, 90, 2); }, [] { Bar(0, 0, 1, 1); },
           [] { Bar3D(0, 5, 5, 0, 2, true); }, [] { OutText("x"); }}) {
    draw();
    // Each read clears the code, so every one of the calls has to set it anew.
    EXPECT_EQ(GraphResult(), graphNotInitialized);
  }
  EXPECT_EQ(GetMaxX(), 0);
  CloseGraph();  // harmless
  EXPECT_EQ(GraphResult(), graphOk);
}

// Everything a caller can see of the graphics state, and what the library keeps of it.
struct StateSeen {
  // The expected state below is initialised by position, so a member added or moved here must be
  // added or moved there too, and a new one filled in seen().
  std::int16_t maxX, maxY, result;
  std::int16_t font, direction, size, horizontal, vertical;  // GetTextSettings
  std::int16_t width, height;                                // TextWidth("9"), TextHeight("9")
  int colour, pattern, thickness, fillPattern, fillColour, cpX, cpY, maxColour;
  bool fontsLoaded, pixels;
  // The defaulted comparison covers every member, so a new one takes part without further code.
  bool operator==(const StateSeen&) const = default;
  // GoogleTest uses this operator to print both states when they differ.
  friend std::ostream& operator<<(std::ostream& os, const StateSeen& s) {
    return os << "max " << s.maxX << "," << s.maxY << " result " << s.result << " font " << s.font
              << " dir " << s.direction << " size " << s.size << " just " << s.horizontal << ","
              << s.vertical << " text " << s.width << "x" << s.height << " colour " << s.colour
              << " pattern " << s.pattern << " thickness " << s.thickness << " fill "
              << s.fillPattern << "/" << s.fillColour << " at " << s.cpX << "," << s.cpY
              << " highest " << s.maxColour << " fonts " << s.fontsLoaded << " pixels " << s.pixels;
  }
};

StateSeen seen() {
  const graph::State& s = graph::state();
  StateSeen v{};
  v.maxX = GetMaxX();
  v.maxY = GetMaxY();
  // This read consumes the pending code, so taking a snapshot changes the library's state. A
  // caller that wants the code itself must read it first.
  v.result = GraphResult();
  TextSettings t;
  GetTextSettings(t);
  v.font = t.font;
  v.direction = t.direction;
  v.size = t.charSize;
  v.horizontal = t.horizontal;
  v.vertical = t.vertical;
  v.width = TextWidth("9");
  v.height = TextHeight("9");
  v.colour = s.pen.colour;
  v.pattern = s.pen.pattern;
  v.thickness = s.pen.thickness;
  v.fillPattern = s.fillPattern;
  v.fillColour = s.fillColour;
  v.cpX = s.cpX;
  v.cpY = s.cpY;
  v.maxColour = s.maxColour;
  v.fontsLoaded = false;
  // True as soon as one slot holds a font, so a single font left loaded is enough to fail the
  // comparison.
  for (const auto& f : s.fonts) v.fontsLoaded = v.fontsLoaded || f != nullptr;
  v.pixels = !s.fb.pixels.empty();
  return v;
}

// Outside graphics mode, as graph.h has it: no screen, a 16-colour mode's defaults.
const StateSeen kOutsideGraphicsMode{0,          0, graphOk, fontBitmap, 0,      1,    justifyLeft,
                                     justifyTop, 8, 8,       15,         0xFFFF, 1,    fillSolid,
                                     15,         0, 0,       15,         false,  false};

// CloseGraph leaves exactly the state outside graphics mode, after every mode the driver
// files offer and with every setting changed first; the state then behaves as documented.
TEST_F(GraphLibrary, CloseGraphLeavesTheStateOutsideGraphicsModeAfterEveryMode) {
  EXPECT_EQ(seen(), kOutsideGraphicsMode) << "before the first InitGraph";
  // Counted because the loops take their modes from the files: a file with too few modes would
  // otherwise pass unnoticed.
  int modes = 0;
  for (const char* file : {"CGA.DRV", "EGAVGA.DRV", "HERC.DRV"}) {
    DriverFile drv;
    std::string why;
    ASSERT_EQ(LoadDriverFile(std::string(FELDWERK_RUN_DIR) + "/" + file, drv, why), graphOk) << why;
    for (const DriverMode& m : drv.modes) {
      SCOPED_TRACE(std::string(file) + " driver " + std::to_string(m.driver) + " mode " +
                   std::to_string(m.number));
      ASSERT_EQ(start(m.driver, m.number), m.driver) << GraphFailureText();
      ++modes;
      SetColor(1);
      SetLineStyle(4, 0x1234, 3);
      // The highest colour of the mode is accepted in each of them, for two colours 1 and for
      // sixteen 15.
      SetFillStyle(7, static_cast<std::int16_t>(m.colours - 1));
      SetTextStyle(fontGothic, 1, 4);
      MoveTo(17, 23);
      TextSettings t;
      GetTextSettings(t);
      // These two checks make sure the font was really selected and no setting was refused.
      // Otherwise there would be less to undo, and the comparison after CloseGraph would prove
      // little.
      ASSERT_EQ(t.font, fontGothic) << GraphFailureText();
      ASSERT_EQ(GraphResult(), graphOk) << GraphFailureText();
      CloseGraph();
      EXPECT_EQ(seen(), kOutsideGraphicsMode);

      // Colours as in a 16-colour mode; drawing refused; a stroked font chosen now is
      // measured as the settings report it.
      SetFillStyle(fillSolid, 14);
      EXPECT_EQ(GraphResult(), graphOk) << GraphFailureText();
      EXPECT_EQ(graph::state().fillColour, 14);
      // The limit is that of 16 colours even if the mode just closed had two: 14 is accepted, 16
      // is refused, and a pen colour of 200 becomes 15.
      SetFillStyle(fillSolid, 16);
      EXPECT_EQ(GraphResult(), graphInvalidArgument);
      SetColor(9);
      EXPECT_EQ(graph::state().pen.colour, 9);
      SetColor(200);
      EXPECT_EQ(graph::state().pen.colour, 15);
      Bar(0, 0, 5, 5);
      EXPECT_EQ(GraphResult(), graphNotInitialized);
      SetTextStyle(fontSans, 0, 2);
      GetTextSettings(t);
      EXPECT_EQ(t.font, fontSans) << GraphFailureText();
      // The built-in character is 8 pixels wide, so at size 2 it would measure 16.
      EXPECT_NE(TextWidth("9"), 16) << "measured in the built-in font";
      CloseGraph();  // outside graphics mode: nothing changes
      // The second CloseGraph must not restore the defaults again; the font chosen after the first
      // one stays.
      EXPECT_EQ(seen().font, fontSans);
      // CloseGraph has just kept the chosen font, so the library is reset here before the next
      // mode. The display settings remain usable, since the next start follows without another
      // configuration.
      InitGraphLibrary();
    }
  }
  EXPECT_EQ(modes, 11) << "CGA 0-4, EGA 0-1, VGA 0-2, Hercules 0";
}

// A file that cannot be opened gives an empty list, which then fails the comparison with the
// expected lines.
std::vector<std::string> lines(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> out;
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

TEST_F(GraphLibrary, EveryOperationWritesItsTraceLineAsItReturns) {
  // The directory must exist before the display is configured, because the trace file is created
  // inside it.
  const std::string dir = scratch({});
  const std::string tracePath = dir + "/trace.txt";
  use(AdapterSetting::Vga, tracePath);
  std::int16_t driver = 0, mode = 0;
  DetectGraph(driver, mode);
  InitGraph(driver, mode, "");
  GraphResult();
  GetMaxX();
  GetMaxY();
  SetColor(3);
  SetLineStyle(lineDotted, 1, 1);
  Line(0, 14, 639, 14);
  Rectangle(0, 0, 639, 479);
  Circle(97, 197, 40);
  PieSlice(136, 70, 30, 330, 40);
  Bar3D(96, 168, 496, 126, 50, true);
  SetTextStyle(fontBitmap, 0, 1);
  TextWidth("9");
  TextHeight("Y");
  SetFillStyle(fillSolid, 0);
  TextSettings t;
  GetTextSettings(t);
  Bar(8, 56, 136, 64);
  MoveTo(17, 57);
  // Quotes and the byte 0x81 appear escaped in the trace, so one call stays one readable line.
  OutText("Status \"\x81\"");
  GetBkColor();
  // A refused call is traced like any other, without its code. The code, -11, shows up only in the
  // line of the GraphResult that follows.
  SetFillStyle(12, 0);
  GraphResult();
  GraphFailureText();  // not traced
  std::int16_t vga = driverVga, badMode = 7;
  // The trace shows the arguments as passed before the arrow and the variables after the call
  // behind it: 9 and 7 go in, -10 and the unchanged 7 come out.
  InitGraph(vga, badMode, "");
  SetTextStyle(7, 1, 2);
  CloseGraph();
  InitGraphLibrary();  // not traced
  // The trace is closed before it is read, so that all its lines are in the file.
  trace::close();
  // The whole list is compared, so a missing, extra or misplaced line fails, including one from a
  // call marked as not traced.
  EXPECT_EQ(lines(tracePath), (std::vector<std::string>{
                                  "DetectGraph -> 9 2",
                                  "InitGraph 9 2 \"\" -> 9 2",
                                  "GraphResult -> 0",
                                  "GetMaxX -> 639",
                                  "GetMaxY -> 479",
                                  "SetColor 3",
                                  "SetLineStyle 1 1 1",
                                  "Line 0 14 639 14",
                                  "Rectangle 0 0 639 479",
                                  "Circle 97 197 40",
                                  "PieSlice 136 70 30 330 40",
                                  "Bar3D 96 168 496 126 50 true",
                                  "SetTextStyle 0 0 1",
                                  "TextWidth \"9\" -> 8",
                                  "TextHeight \"Y\" -> 8",
                                  "SetFillStyle 1 0",
                                  "GetTextSettings -> 0 0 1 0 2",
                                  "Bar 8 56 136 64",
                                  "MoveTo 17 57",
                                  "OutText \"Status \\\"\\x81\\\"\"",
                                  "GetBkColor -> 0",
                                  "SetFillStyle 12 0",
                                  "GraphResult -> -11",
                                  "InitGraph 9 7 \"\" -> -10 7",
                                  "SetTextStyle 7 1 2",
                                  "CloseGraph",
                              }));
}

}  // namespace
}  // namespace feldwerk
