// The whole test screen (grid, banner, figures, animation with its twenty waits) drawn
// headless on the virtual clock: what a start of the demo program costs before the rows.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include <feldwerk/console.h>
#include <feldwerk/graph.h>

#include "demo/demo.h"

namespace feldwerk {
namespace {

struct Graphics {
  demo::Screen screen;
  bool cga;
  explicit Graphics(const char* adapter) {
    setenv("FELDWERK_DISPLAY", "headless", 1);
    setenv("FELDWERK_ADAPTER", adapter, 1);
    setenv("FELDWERK_CLOCK", "virtual", 1);
    unsetenv("FELDWERK_TRACE");
    unsetenv("FELDWERK_SNAPSHOT");
    unsetenv("FELDWERK_KEYS");
    InitConsole();
    InitGraphLibrary();
    std::int16_t driver = driverDetect, mode = 0;
    DetectGraph(driver, mode);
    cga = driver == driverCga;
    if (cga) mode = 4;
    InitGraph(driver, mode, FELDWERK_RUN_DIR "/");
    if (GraphResult() != graphOk) std::abort();
    screen = demo::CellSize(cga);
  }
  ~Graphics() { CloseGraph(); }
};

void BM_WholeTestScreen(benchmark::State& state) {
  Graphics graphics("vga");
  demo::Values values;
  for (auto _ : state) {
    demo::DrawTestScreen(graphics.screen, values);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_WholeTestScreen)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace feldwerk
