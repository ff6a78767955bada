// The graphics library's modes, errors and drawing settings: detection, InitGraph and
// CloseGraph, GraphResult, the screen size, colours, line and fill styles.
//
// Relies on the display layer for the adapter setting and for showing the framebuffer, and
// on driver files for the modes (driver_file.h). Every operation of graph.h writes its
// trace line as it returns; the failure text is built only on failures.
#include <new>
#include <string>

#include <feldwerk/display.h>
#include <feldwerk/graph.h>
#include <feldwerk/settings.h>

#include "platform/display/display_layer.h"
#include "platform/graph/data_files.h"
#include "platform/graph/driver_file.h"
#include "platform/graph/graph_state.h"
#include "platform/graph/screen_text.h"
#include "platform/output/trace.h"

namespace feldwerk {
namespace graph {

State& state() {
  static State s;
  return s;
}

void fail(std::int16_t code, std::string why) {
  State& s = state();
  s.result = code;
  s.failure = std::move(why);
}

std::uint8_t modeColour(std::int16_t colour) {
  const std::uint8_t top = state().maxColour;
  return static_cast<std::uint16_t>(colour) > top ? top : static_cast<std::uint8_t>(colour);
}

}  // namespace graph

namespace {

using graph::fail;
using graph::state;

struct AdapterInfo {
  std::int16_t driver;
  std::int16_t defaultMode;
  const char* name;
};

AdapterInfo detected() {
  switch (display::settings().adapter) {
    case AdapterSetting::Vga:
      return {driverVga, 2, "VGA"};
    case AdapterSetting::Ega:
      return {driverEga, 1, "EGA"};
    case AdapterSetting::Cga:
      return {driverCga, 4, "CGA"};
    case AdapterSetting::Hercules:
      return {driverHercules, 0, "Hercules"};
    case AdapterSetting::None:
      break;
  }
  return {graphNoAdapter, 0, "no"};
}

// The driver file of a driver number, or nullptr for an unknown number.
const char* driverFileName(std::int16_t driver) {
  switch (driver) {
    case driverCga:
      return "CGA";
    case driverEga:
    case driverVga:
      return "EGAVGA";
    case driverHercules:
      return "HERC";
    default:
      return nullptr;
  }
}

// The highest colour outside graphics mode is 15, as in a 16-colour mode.
constexpr int kColoursOutsideGraphics = 16;

void resetSettings(graph::State& s) {
  s.pen = raster::Pen{s.maxColour, raster::kSolidLine, 1};
  s.lineStyle = lineSolid;
  s.fillPattern = fillSolid;
  s.fillColour = s.maxColour;
  s.fill = raster::makeFill(fillSolid, s.maxColour, 0);
  s.text = TextSettings{};
  s.cpX = s.cpY = 0;
}

// Leaves graphics mode: the screen and the fonts go, and every setting becomes what it is
// outside graphics mode (graph.h): the defaults of a 16-colour mode. So nothing of the
// mode that ran (its highest colour, a stroked font no longer loaded) lingers in what
// SetColor, SetFillStyle, GetTextSettings or TextWidth see.
void releaseScreen(graph::State& s) {
  if (s.active) display::close();
  s.active = false;
  for (auto& f : s.fonts) f.reset();
  s.fb.pixels.clear();
  s.fb.pixels.shrink_to_fit();
  s.fb.width = s.fb.height = 0;
  s.maxColour = kColoursOutsideGraphics - 1;
  resetSettings(s);
}

// The mode InitGraph is asked for: with driverDetect the detected adapter's driver and
// default mode (driver and mode become them), then the driver's file, looked for along
// path, and the mode in it. Returns graphOk and the mode, or the failure code with why;
// changes nothing else, so a failure leaves a running mode as it was.
std::int16_t findDriverMode(std::int16_t& driver, std::int16_t& mode, const std::string& path,
                            DriverMode& found, std::string& why) {
  display::init();
  const AdapterInfo adapter = detected();
  if (adapter.driver < 0) {
    why = "no graphics adapter detected";
    return graphNoAdapter;
  }
  if (driver == driverDetect) {
    driver = adapter.driver;
    mode = adapter.defaultMode;
  }
  const char* name = driverFileName(driver);
  if (!name) {
    why = "graphics driver number " + std::to_string(driver) +
          " is not known (1 CGA, 3 EGA, 7 Hercules, 9 VGA)";
    return graphDriverNumberInvalid;
  }
  const std::string fileName = std::string(name) + ".DRV";
  const graph::DataFile data = graph::ReadDataFile(path, fileName, kDriverFileMaxBytes);
  const std::string& file = data.where;
  DriverFile drv;
  if (const std::int16_t code = ParseDriverData(data, drv, why); code != graphOk) return code;
  if (drv.name != name) {
    why = "driver file " + file + " is invalid: it describes the " + drv.name + " driver";
    return graphDriverInvalid;
  }
  const DriverMode* m = drv.find(driver, mode);
  if (!m) {
    why = "driver file " + file + " offers no mode " + std::to_string(mode) + " for driver " +
          std::to_string(driver);
    return graphModeInvalid;
  }
  found = *m;
  return graphOk;
}

// Leaves the running mode, if any, and opens the screen of mode m on the display. Returns
// graphOk, or the failure code with why.
std::int16_t startScreen(const DriverMode& m, std::int16_t driver, std::int16_t mode,
                         std::string& why) {
  graph::State& s = state();
  releaseScreen(s);
  Framebuffer& fb = s.fb;
  fb.width = m.width;
  fb.height = m.height;
  fb.colours = m.colours;
  fb.palette = {};
  for (std::size_t i = 0; i < m.palette.size() && i < fb.palette.size(); ++i)
    fb.palette[i] = kPalette16[m.palette[i]];
  fb.aspectNum = m.aspectNum;
  fb.aspectDen = m.aspectDen;
  try {
    fb.pixels.assign(static_cast<std::size_t>(fb.width) * fb.height, 0);
  } catch (const std::bad_alloc&) {
    why = "no memory for a " + std::to_string(fb.width) + " x " + std::to_string(fb.height) +
          " screen";
    return graphNoDriverMemory;
  }
  fb.dirty = true;
  std::string displayWhy;
  if (!display::open(fb, displayWhy)) {
    why = "the display cannot be opened: " + displayWhy;
    return graphNoAdapter;
  }
  s.active = true;
  screen_text::cleared();
  s.driver = driver;
  s.mode = mode;
  s.maxColour = static_cast<std::uint8_t>(fb.colours - 1);
  resetSettings(s);
  return graphOk;
}

std::int16_t initGraph(std::int16_t& driver, std::int16_t& mode, std::string_view path) {
  const std::string searchPath(path);
  DriverMode m;
  std::string why;
  std::int16_t code = findDriverMode(driver, mode, searchPath, m, why);
  if (code == graphOk) {
    state().path = searchPath;  // the path stays for the font files, whatever the screen does
    code = startScreen(m, driver, mode, why);
  }
  if (code != graphOk) {
    fail(code, why);
    return code;
  }
  graph::State& s = state();
  s.result = graphOk;
  s.failure.clear();
  return graphOk;
}

}  // namespace

void InitGraphLibrary() {
  graph::State& s = state();
  releaseScreen(s);
  s.result = graphOk;
  s.failure.clear();
  s.path.clear();
}

void DetectGraph(std::int16_t& driver, std::int16_t& mode) {
  display::init();
  const AdapterInfo adapter = detected();
  driver = adapter.driver;
  if (adapter.driver < 0)
    fail(graphNoAdapter, "no graphics adapter detected");
  else
    mode = adapter.defaultMode;
  if (trace::on()) trace::Line("DetectGraph").out(driver).out(mode);
}

void InitGraph(std::int16_t& driver, std::int16_t& mode, std::string_view path) {
  const std::int16_t driverIn = driver, modeIn = mode;
  const std::int16_t code = initGraph(driver, mode, path);
  if (code != graphOk) driver = code;
  if (trace::on())
    trace::Line("InitGraph").arg(driverIn).arg(modeIn).arg(path).out(driver).out(mode);
}

std::int16_t GraphResult() {
  graph::State& s = state();
  const std::int16_t code = s.result;
  s.result = graphOk;
  if (trace::on()) trace::Line("GraphResult").out(code);
  return code;
}

std::string_view GraphFailureText() {
  return state().failure;
}

void CloseGraph() {
  graph::State& s = state();
  if (s.active) releaseScreen(s);
  if (trace::on()) trace::Line("CloseGraph");
}

std::int16_t GetMaxX() {
  const graph::State& s = state();
  const auto x = static_cast<std::int16_t>(s.active ? s.fb.width - 1 : 0);
  if (trace::on()) trace::Line("GetMaxX").out(x);
  return x;
}

std::int16_t GetMaxY() {
  const graph::State& s = state();
  const auto y = static_cast<std::int16_t>(s.active ? s.fb.height - 1 : 0);
  if (trace::on()) trace::Line("GetMaxY").out(y);
  return y;
}

void SetColor(std::int16_t colour) {
  state().pen.colour = graph::modeColour(colour);
  if (trace::on()) trace::Line("SetColor").arg(colour);
}

std::int16_t GetBkColor() {
  if (trace::on()) trace::Line("GetBkColor").out(0);
  return 0;
}

void SetLineStyle(std::int16_t style, std::int16_t pattern, std::int16_t thickness) {
  graph::State& s = state();
  static constexpr std::uint16_t kStyles[] = {raster::kSolidLine, raster::kDottedLine,
                                              raster::kCentreLine, raster::kDashedLine};
  if (style < 0 || style > 4 || (thickness != 1 && thickness != 3)) {
    fail(graphInvalidArgument, "SetLineStyle: style must be 0 to 4 and thickness 1 or 3");
  } else {
    s.lineStyle = style;
    s.pen.pattern = style == 4 ? static_cast<std::uint16_t>(pattern) : kStyles[style];
    s.pen.thickness = thickness;
  }
  if (trace::on()) trace::Line("SetLineStyle").arg(style).arg(pattern).arg(thickness);
}

void SetFillStyle(std::int16_t pattern, std::int16_t colour) {
  graph::State& s = state();
  if (pattern < 0 || pattern > 11 || colour < 0 || colour > s.maxColour) {
    fail(graphInvalidArgument,
         "SetFillStyle: pattern must be 0 to 11 and colour 0 to " + std::to_string(s.maxColour));
  } else {
    s.fillPattern = pattern;
    s.fillColour = static_cast<std::uint8_t>(colour);
    s.fill = raster::makeFill(pattern, s.fillColour, 0);
  }
  if (trace::on()) trace::Line("SetFillStyle").arg(pattern).arg(colour);
}

}  // namespace feldwerk
