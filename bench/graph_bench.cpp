// The graphics library's drawing beside what a programmer would pick instead: a full-screen
// Bar beside memset of the same framebuffer, Line and Circle beside cairo (antialiasing off,
// 640 x 480 image surface), and OutText of 40 characters in the bitmap and a stroked font.
//
// Run side by side in one run, e.g.
//   graph_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
// Goals: Bar at no less than half the speed of memset; Line and Circle ten times faster
// than cairo.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <feldwerk/display.h>
#include <feldwerk/graph.h>
#include <feldwerk/settings.h>

#include "platform/graph/graph_state.h"

namespace feldwerk {
namespace {

constexpr int kWidth = 640, kHeight = 480;

// VGA 640 x 480 on the headless display, started once for the whole run.
Framebuffer& screen() {
  static bool started = [] {
    DisplaySettings s;
    s.display = &kHeadlessDisplay;
    std::string why;
    display::configure(s, why);
    InitGraphLibrary();
    std::int16_t driver = driverVga, mode = 2;
    InitGraph(driver, mode, FELDWERK_RUN_DIR);
    return driver == driverVga;
  }();
  if (!started) std::abort();
  return graph::state().fb;
}

struct Segment {
  std::int16_t x1, y1, x2, y2;
};

const std::vector<Segment>& randomSegments() {
  static const std::vector<Segment> segments = [] {
    std::mt19937 random(1988);
    std::uniform_int_distribution<int> x(0, kWidth - 1), y(0, kHeight - 1);
    std::vector<Segment> v(4096);
    for (Segment& s : v)
      s = {static_cast<std::int16_t>(x(random)), static_cast<std::int16_t>(y(random)),
           static_cast<std::int16_t>(x(random)), static_cast<std::int16_t>(y(random))};
    return v;
  }();
  return segments;
}

// A cairo context on a 640 x 480 image surface, drawing thin opaque lines without
// antialiasing, as close to our figures as cairo gets.
struct CairoCanvas {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, kHeight);
  cairo_t* cr = cairo_create(surface);
  CairoCanvas() {
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    cairo_set_line_width(cr, 1.0);
    cairo_set_source_rgb(cr, 1.0, 1.0, 1.0);
  }
  ~CairoCanvas() {
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
  }
};

void BM_BarFullScreen(benchmark::State& state) {
  Framebuffer& fb = screen();
  SetFillStyle(fillSolid, 7);
  for (auto _ : state) {
    Bar(0, 0, kWidth - 1, kHeight - 1);
    benchmark::DoNotOptimize(fb.pixels.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_BarFullScreen);

void BM_MemsetFullScreen(benchmark::State& state) {
  Framebuffer& fb = screen();
  for (auto _ : state) {
    std::memset(fb.pixels.data(), 7, fb.pixels.size());
    benchmark::DoNotOptimize(fb.pixels.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_MemsetFullScreen);

void BM_LineRandom(benchmark::State& state) {
  screen();
  SetColor(14);
  const auto& segments = randomSegments();
  std::size_t i = 0;
  for (auto _ : state) {
    const Segment& s = segments[i++ & 4095];
    Line(s.x1, s.y1, s.x2, s.y2);
  }
  benchmark::ClobberMemory();
}
BENCHMARK(BM_LineRandom);

void BM_CairoLineRandom(benchmark::State& state) {
  CairoCanvas canvas;
  const auto& segments = randomSegments();
  std::size_t i = 0;
  for (auto _ : state) {
    const Segment& s = segments[i++ & 4095];
    cairo_move_to(canvas.cr, s.x1 + 0.5, s.y1 + 0.5);
    cairo_line_to(canvas.cr, s.x2 + 0.5, s.y2 + 0.5);
    cairo_stroke(canvas.cr);
  }
  cairo_surface_flush(canvas.surface);
}
BENCHMARK(BM_CairoLineRandom);

void BM_Circle40(benchmark::State& state) {
  screen();
  SetColor(14);
  const auto& centres = randomSegments();
  std::size_t i = 0;
  for (auto _ : state) {
    const Segment& s = centres[i++ & 4095];
    Circle(s.x1, s.y1, 40);
  }
  benchmark::ClobberMemory();
}
BENCHMARK(BM_Circle40);

void BM_CairoCircle40(benchmark::State& state) {
  CairoCanvas canvas;
  const auto& centres = randomSegments();
  std::size_t i = 0;
  for (auto _ : state) {
    const Segment& s = centres[i++ & 4095];
    cairo_new_sub_path(canvas.cr);
    cairo_arc(canvas.cr, s.x1 + 0.5, s.y1 + 0.5, 40.0, 0.0, 2 * 3.14159265358979);
    cairo_stroke(canvas.cr);
  }
  cairo_surface_flush(canvas.surface);
}
BENCHMARK(BM_CairoCircle40);

// 40 characters in font 0 size 1, or in the sans-serif stroked font at size 2 (the
// banner's style).
void outText40(benchmark::State& state, std::int16_t font, std::int16_t size) {
  screen();
  SetColor(5);
  SetTextStyle(font, 0, size);
  if (GraphResult() != graphOk) {
    state.SkipWithError(std::string(GraphFailureText()).c_str());
    return;
  }
  const std::string text = "Feldwerk Test-Routine: 0123456789 +-.E!?";
  for (auto _ : state) {
    MoveTo(8, 14);
    OutText(text);
  }
  benchmark::ClobberMemory();
  SetTextStyle(fontBitmap, 0, 1);
}
void BM_OutText40Bitmap(benchmark::State& state) {
  outText40(state, fontBitmap, 1);
}
void BM_OutText40Stroked(benchmark::State& state) {
  outText40(state, fontSans, 2);
}
BENCHMARK(BM_OutText40Bitmap);
BENCHMARK(BM_OutText40Stroked);

}  // namespace
}  // namespace feldwerk
