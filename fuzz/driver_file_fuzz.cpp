// Fuzz target: the driver file parser and InitGraph on arbitrary driver files.
//
// The input is the file. ParseDriverFile must give 0 with a file that keeps every promise
// of the format (names, sizes, colours, aspects, descriptions, palettes, no mode twice), or
// -4 with an empty file and a reason. Then the bytes are written as the driver file of a
// folder of our own and InitGraph starts from it: the code must be the one the parse
// predicts (-4 for a malformed file or one of another driver, -10 for a mode it does not
// offer, else 0), and a mode that starts has the file's size and takes figures, fills and
// text anywhere without a fault.
//
// The folder is in memory (temp_folder.h). The drawing is made once per kind of screen
// (size, colours, aspect): it depends on nothing else of the file, so drawing it again on
// a screen of a kind already drawn on tests nothing new.
#include <cstddef>
#include <cstdint>
#include <set>
#include <span>
#include <string>
#include <tuple>
#include <utility>

#include <feldwerk/display.h>
#include <feldwerk/graph.h>
#include <feldwerk/settings.h>

#include "fuzz/fuzz_check.h"
#include "fuzz/temp_folder.h"
#include "platform/graph/driver_file.h"

using namespace feldwerk;

namespace {

void checkPromises(const DriverFile& file) {
  FUZZ_CHECK(!file.name.empty() && file.name.size() <= 8, "name \"%s\"", file.name.c_str());
  for (char c : file.name)
    FUZZ_CHECK((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'), "name \"%s\"", file.name.c_str());
  FUZZ_CHECK(!file.modes.empty() && file.modes.size() <= kDriverMaxModes, "%zu modes",
             file.modes.size());
  std::set<std::pair<int, int>> seen;
  for (const DriverMode& m : file.modes) {
    FUZZ_CHECK(seen.insert({m.driver, m.number}).second, "mode %d %d twice", m.driver, m.number);
    FUZZ_CHECK(m.driver >= 1 && m.number >= 0, "mode %d %d", m.driver, m.number);
    FUZZ_CHECK(
        m.width >= 1 && m.width <= kDriverMaxSize && m.height >= 1 && m.height <= kDriverMaxSize,
        "size %d x %d", m.width, m.height);
    FUZZ_CHECK(m.colours == 2 || m.colours == 4 || m.colours == 16, "%d colours", m.colours);
    FUZZ_CHECK(m.aspectNum >= 1 && m.aspectNum <= 1000 && m.aspectDen >= 1 && m.aspectDen <= 1000,
               "aspect %d/%d", m.aspectNum, m.aspectDen);
    FUZZ_CHECK(!m.description.empty() && m.description.size() <= 40, "description of %zu",
               m.description.size());
    FUZZ_CHECK(m.palette.size() == static_cast<std::size_t>(m.colours), "palette of %zu for %d",
               m.palette.size(), m.colours);
    for (std::uint8_t entry : m.palette) FUZZ_CHECK(entry <= 15, "palette entry %u", entry);
  }
}

const char* fileNameOf(std::int16_t driver) {
  return driver == driverCga ? "CGA" : driver == driverHercules ? "HERC" : "EGAVGA";
}

// Everything the library draws, across and beyond the screen.
void drawEverywhere(std::int16_t maxX, std::int16_t maxY) {
  SetFillStyle(fillSolid, 1);
  Bar(-5, -5, static_cast<std::int16_t>(maxX + 5), static_cast<std::int16_t>(maxY + 5));
  SetLineStyle(lineDotted, 0, 3);
  Line(-100, -100, static_cast<std::int16_t>(maxX + 100), static_cast<std::int16_t>(maxY + 100));
  Rectangle(0, 0, maxX, maxY);
  Circle(static_cast<std::int16_t>(maxX / 2), static_cast<std::int16_t>(maxY / 2), 32767);
  Circle(static_cast<std::int16_t>(maxX / 2), static_cast<std::int16_t>(maxY / 2),
         static_cast<std::int16_t>(maxX / 3));
  SetFillStyle(7, 2);
  PieSlice(static_cast<std::int16_t>(maxX / 2), static_cast<std::int16_t>(maxY / 2), 330, 30,
           static_cast<std::int16_t>(maxY / 2));
  Bar3D(10, 10, static_cast<std::int16_t>(maxX - 10), static_cast<std::int16_t>(maxY - 10), 32767,
        true);
  MoveTo(static_cast<std::int16_t>(maxX - 20), static_cast<std::int16_t>(maxY - 4));
  SetTextStyle(fontBitmap, 0, 3);
  OutText("Grenzfall \x01\xfe");
  SetTextStyle(fontBitmap, 1, 1);
  OutText("aufw\x84rts");
  SetTextStyle(fontBitmap, 0, 1);
  SetLineStyle(lineSolid, 0, 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool configured = [] {
    DisplaySettings settings;
    settings.display = &kHeadlessDisplay;
    std::string why;
    FUZZ_CHECK(display::configure(settings, why), "display: %s", why.c_str());
    InitGraphLibrary();
    return true;
  }();
  (void)configured;

  DriverFile file;
  std::string why;
  const std::int16_t parsed = ParseDriverFile(std::span(data, size), file, why);
  FUZZ_CHECK(parsed == 0 || parsed == graphDriverInvalid, "ParseDriverFile gave %d", parsed);
  if (parsed == 0)
    checkPromises(file);
  else
    FUZZ_CHECK(file.name.empty() && file.modes.empty() && !why.empty(),
               "a refused file left name \"%s\", %zu modes, reason \"%s\"", file.name.c_str(),
               file.modes.size(), why.c_str());

  // Start the first mode of a driver the library knows, or VGA 2 when there is none.
  std::int16_t driver = driverVga, mode = 2;
  for (const DriverMode& m : file.modes)
    if (m.driver == driverCga || m.driver == driverEga || m.driver == driverHercules ||
        m.driver == driverVga) {
      driver = m.driver;
      mode = m.number;
      break;
    }
  const std::string name = fileNameOf(driver);
  const std::string path = fuzz::tempFolder() + "/" + name + ".DRV";
  fuzz::writeFile(path, std::string_view(reinterpret_cast<const char*>(data), size));

  DriverFile loaded;
  std::string loadWhy;
  FUZZ_CHECK(LoadDriverFile(path, loaded, loadWhy) == parsed, "LoadDriverFile disagrees: %s",
             loadWhy.c_str());

  const std::int16_t expected = parsed != 0 || file.name != name     ? graphDriverInvalid
                                : file.find(driver, mode) == nullptr ? graphModeInvalid
                                                                     : graphOk;
  GraphResult();
  std::int16_t startDriver = driver, startMode = mode;
  InitGraph(startDriver, startMode, fuzz::tempFolder());
  const std::int16_t result = GraphResult();
  FUZZ_CHECK(result == expected, "InitGraph %d %d gave %d (%s), expected %d", driver, mode, result,
             std::string(GraphFailureText()).c_str(), expected);
  if (result == graphOk) {
    const DriverMode& m = *file.find(driver, mode);
    const std::int16_t maxX = GetMaxX(), maxY = GetMaxY();
    FUZZ_CHECK(maxX == m.width - 1 && maxY == m.height - 1, "screen %d x %d for a mode of %d x %d",
               maxX + 1, maxY + 1, m.width, m.height);
    static std::set<std::tuple<int, int, int, int, int>> drawnOn;
    if (drawnOn.size() >= 65536) drawnOn.clear();  // bounded: a long run meets many sizes
    if (drawnOn.insert({m.width, m.height, m.colours, m.aspectNum, m.aspectDen}).second)
      drawEverywhere(maxX, maxY);
    CloseGraph();
  } else {
    FUZZ_CHECK(startDriver == result, "the failed start set the driver to %d", startDriver);
  }
  return 0;
}
