// The field module's editing sessions and its fixed-point output, each beside what a
// programmer might assemble instead from the text field and the C++ library's number
// conversions (std::from_chars, std::strtod, std::snprintf).
//
// Headless display, virtual clock, no trace; every iteration queues its keys (six keys and
// Enter) and runs one whole session: open paint, a paint per key, closing paints.
#include <benchmark/benchmark.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include <feldwerk/convert.h>
#include <feldwerk/display.h>
#include <feldwerk/fieldio.h>
#include <feldwerk/graph.h>
#include <feldwerk/settings.h>

#include "fieldio/real_text.h"
#include "platform/display/display_layer.h"

namespace feldwerk {
namespace {

void startScreen() {
  static bool started = false;
  if (started) return;
  DisplaySettings settings;
  settings.display = &kHeadlessDisplay;
  settings.virtualClock = true;
  std::string why;
  if (!display::configure(settings, why)) {
    std::fprintf(stderr, "display: %s\n", why.c_str());
    std::exit(1);
  }
  InitGraphLibrary();
  std::int16_t driver = driverDetect, mode = 0;
  DetectGraph(driver, mode);
  InitGraph(driver, mode, FELDWERK_RUN_DIR);
  if (driver < 0) {
    std::fprintf(stderr, "graphics: %s\n", std::string(GraphFailureText()).c_str());
    std::exit(1);
  }
  started = true;
}

void queue(std::string_view keys) {
  for (char c : keys) display::keys().pushChar(static_cast<std::uint8_t>(c));
}

constexpr std::string_view kIntegerKeys = "-12345\r";
constexpr std::string_view kRealKeys = "1.25E2\r";

void BM_EditIntegerSession(benchmark::State& state) {
  startScreen();
  EditCode code = ecChar;
  std::int16_t value = 0;
  for (auto _ : state) {
    queue(kIntegerKeys);
    EditInteger(144, 64, 14, IntMin, IntMax, code, value);
    benchmark::DoNotOptimize(value);
  }
  if (value != -12345) state.SkipWithError("wrong value");
}
BENCHMARK(BM_EditIntegerSession);

// The text field with a library conversion and the field's show operation.
void BM_EditStringFromCharsSession(benchmark::State& state) {
  startScreen();
  EditCode code = ecChar;
  std::int16_t value = 0;
  for (auto _ : state) {
    queue(kIntegerKeys);
    Text typed;
    EditString(144, 64, 14, 6, NumChars, code, typed);
    int parsed = 0;
    const auto [end, error] = std::from_chars(typed.data(), typed.data() + typed.size(), parsed);
    if (error == std::errc() && end == typed.data() + typed.size() && parsed >= IntMin &&
        parsed <= IntMax)
      value = static_cast<std::int16_t>(parsed);
    ShowInteger(144, 64, 0, value);
    benchmark::DoNotOptimize(value);
  }
  if (value != -12345) state.SkipWithError("wrong value");
}
BENCHMARK(BM_EditStringFromCharsSession);

void BM_EditFloatSession(benchmark::State& state) {
  startScreen();
  EditCode code = ecChar;
  Real6 value;
  for (auto _ : state) {
    queue(kRealKeys);
    EditFloat(144, 64, 14, 7, RealMin, RealMax, code, value);
    benchmark::DoNotOptimize(value);
  }
  if (code != ecEnter || value.isZero()) state.SkipWithError("not accepted");
}
BENCHMARK(BM_EditFloatSession);

// The text field with strtod into a double, shown with snprintf's exponent form.
void BM_EditStringStrtodSession(benchmark::State& state) {
  startScreen();
  EditCode code = ecChar;
  double value = 0;
  for (auto _ : state) {
    queue(kRealKeys);
    Text typed;
    EditString(144, 64, 14, 7, NumChars, code, typed);
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*s", static_cast<int>(typed.size()), typed.data());
    char* end = nullptr;
    const double parsed = std::strtod(buffer, &end);
    if (*end == '\0') value = parsed;
    std::snprintf(buffer, sizeof buffer, "%.3E", value);
    ShowField(144, 64, 0, 7, buffer);
    benchmark::DoNotOptimize(value);
  }
  if (value != 125.0) state.SkipWithError("wrong value");
}
BENCHMARK(BM_EditStringStrtodSession);

const Real6 kShownValue = TextToReal("1234.5678").value;

void BM_ShowFixed(benchmark::State& state) {
  startScreen();
  for (auto _ : state) ShowFixed(400, 64, 14, 10, kShownValue);
}
BENCHMARK(BM_ShowFixed);

// The same field painted with the text snprintf formats from a double.
void BM_ShowFieldSnprintf(benchmark::State& state) {
  startScreen();
  double value = 1234.5678;
  for (auto _ : state) {
    benchmark::DoNotOptimize(value);
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%10.5f", value);
    ShowField(400, 64, 14, 10, buffer);
  }
}
BENCHMARK(BM_ShowFieldSnprintf);

// The texts alone, without painting.
void BM_FixedFieldText(benchmark::State& state) {
  Real6 value = kShownValue;
  for (auto _ : state) {
    benchmark::DoNotOptimize(value);
    Text text = fixedFieldText(value, 10);
    benchmark::DoNotOptimize(text);
  }
}
BENCHMARK(BM_FixedFieldText);

void BM_Snprintf(benchmark::State& state) {
  double value = 1234.5678;
  for (auto _ : state) {
    benchmark::DoNotOptimize(value);
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%10.5f", value);
    benchmark::DoNotOptimize(buffer);
  }
}
BENCHMARK(BM_Snprintf);

}  // namespace
}  // namespace feldwerk
