// The number/text conversions beside what a C++ programmer would use instead, on one table
// of varied inputs per pair: RealToText against snprintf("%.10E") and std::to_chars on the
// same values as doubles; TextToReal against strtod and std::from_chars on the same texts;
// TextToInt against strtol and std::from_chars. Each iteration converts the whole table.
// The *Long pairs take long texts with blanks in front, which from_chars refuses: it gets
// the same texts without those blanks (strtod and strtol skip them themselves).
#include <benchmark/benchmark.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <feldwerk/convert.h>

namespace feldwerk {
namespace {

constexpr int kTableSize = 1024;

// Values from about 1E-38 to 1E38 with full 40-bit significands, both signs.
struct ValueTable {
  std::vector<Real6> reals;
  std::vector<double> doubles;
};

const ValueTable& values() {
  static const ValueTable table = [] {
    ValueTable t;
    std::mt19937_64 rng(7);
    for (int i = 0; i < kTableSize; ++i) {
      const Real6::Bytes b{
          static_cast<std::uint8_t>(3 + rng() % 250), static_cast<std::uint8_t>(rng()),
          static_cast<std::uint8_t>(rng()),           static_cast<std::uint8_t>(rng()),
          static_cast<std::uint8_t>(rng()),           static_cast<std::uint8_t>(rng())};
      const Real6 r = Real6::FromBytes(b);
      t.reals.push_back(r);
      t.doubles.push_back(ToDouble(r));
    }
    return t;
  }();
  return table;
}

void RealToText_Ours(benchmark::State& state) {
  const auto& t = values();
  for (auto _ : state)
    for (Real6 r : t.reals) benchmark::DoNotOptimize(RealToText(r, 17, -1, 255));
  state.SetItemsProcessed(state.iterations() * kTableSize);
}
void RealToText_Snprintf(benchmark::State& state) {
  const auto& t = values();
  char buffer[32];
  for (auto _ : state) {
    for (double d : t.doubles) {
      benchmark::DoNotOptimize(std::snprintf(buffer, sizeof buffer, "% .10E", d));
      benchmark::ClobberMemory();
    }
  }
  state.SetItemsProcessed(state.iterations() * kTableSize);
}
void RealToText_ToChars(benchmark::State& state) {
  const auto& t = values();
  char buffer[32];
  for (auto _ : state) {
    for (double d : t.doubles) {
      benchmark::DoNotOptimize(
          std::to_chars(buffer, buffer + sizeof buffer, d, std::chars_format::scientific, 10));
      benchmark::ClobberMemory();
    }
  }
  state.SetItemsProcessed(state.iterations() * kTableSize);
}
BENCHMARK(RealToText_Ours);
BENCHMARK(RealToText_Snprintf);
BENCHMARK(RealToText_ToChars);

// Texts as users type them and as the exponent form writes them: short and long, with and
// without point and exponent. None has a leading blank or "+", which from_chars refuses.
const std::vector<std::string>& realTexts() {
  static const std::vector<std::string> texts = [] {
    std::vector<std::string> v;
    std::mt19937_64 rng(8);
    const auto& t = values();
    for (int i = 0; i < kTableSize; ++i) {
      std::string s;
      switch (i % 4) {
        case 0: {  // the exponent text without its blank
          const Text text = RealToText(t.reals[i], 17, -1, 255);
          s = std::string(text.view());
          if (s[0] == ' ') s.erase(0, 1);
          break;
        }
        case 1:  // a short decimal
          s = std::to_string(rng() % 100000) + "." + std::to_string(rng() % 1000);
          break;
        case 2:  // a whole number
          s = std::to_string(rng() % 1000000000);
          break;
        default:  // a short mantissa with an exponent
          s = std::string(rng() % 2 ? "-" : "").append(std::to_string(1 + rng() % 99)) + "." +
              std::to_string(rng() % 10) + "E" + std::to_string(static_cast<int>(rng() % 71) - 35);
      }
      v.push_back(s);
    }
    return v;
  }();
  return texts;
}

void TextToReal_Ours(benchmark::State& state) {
  const auto& texts = realTexts();
  for (auto _ : state)
    for (const auto& s : texts) benchmark::DoNotOptimize(TextToReal(s));
  state.SetItemsProcessed(state.iterations() * kTableSize);
}
void TextToReal_Strtod(benchmark::State& state) {
  const auto& texts = realTexts();
  for (auto _ : state)
    for (const auto& s : texts) benchmark::DoNotOptimize(std::strtod(s.c_str(), nullptr));
  state.SetItemsProcessed(state.iterations() * kTableSize);
}
void TextToReal_FromChars(benchmark::State& state) {
  const auto& texts = realTexts();
  for (auto _ : state) {
    for (const auto& s : texts) {
      double d = 0;
      benchmark::DoNotOptimize(std::from_chars(s.data(), s.data() + s.size(), d));
      benchmark::DoNotOptimize(d);
    }
  }
  state.SetItemsProcessed(state.iterations() * kTableSize);
}
BENCHMARK(TextToReal_Ours);
BENCHMARK(TextToReal_Strtod);
BENCHMARK(TextToReal_FromChars);

// Long texts: 1 to 4 blanks, 20 to 40 digits with a point among them, half of them with an
// exponent, values from about 1E-30 to 1E30, both signs.
const std::vector<std::string>& longRealTexts() {
  static const std::vector<std::string> texts = [] {
    std::vector<std::string> v;
    std::mt19937_64 rng(10);
    for (int i = 0; i < kTableSize; ++i) {
      std::string s(1 + rng() % 4, ' ');
      if (rng() % 2) s += '-';
      const int digits = 20 + static_cast<int>(rng() % 21);
      const int point = 1 + static_cast<int>(rng() % static_cast<std::uint64_t>(digits));
      for (int d = 0; d < digits; ++d) {
        if (d == point) s += '.';
        s += static_cast<char>('0' + (d == 0 ? 1 + rng() % 9 : rng() % 10));
      }
      if (i % 2) {  // an exponent that keeps the value within 1E-30 to 1E30
        const int exponent = static_cast<int>(rng() % 61) - 30 - point;
        s += (rng() % 2 ? "E" : "e") + std::to_string(exponent);
      }
      v.push_back(s);
    }
    return v;
  }();
  return texts;
}

// A text without its blanks in front, for from_chars.
std::string_view withoutBlanks(const std::string& s) {
  return std::string_view(s).substr(s.find_first_not_of(' '));
}

void TextToRealLong_Ours(benchmark::State& state) {
  const auto& texts = longRealTexts();
  for (auto _ : state)
    for (const auto& s : texts) benchmark::DoNotOptimize(TextToReal(s));
  state.SetItemsProcessed(state.iterations() * kTableSize);
}
void TextToRealLong_Strtod(benchmark::State& state) {
  const auto& texts = longRealTexts();
  for (auto _ : state)
    for (const auto& s : texts) benchmark::DoNotOptimize(std::strtod(s.c_str(), nullptr));
  state.SetItemsProcessed(state.iterations() * kTableSize);
}
void TextToRealLong_FromChars(benchmark::State& state) {
  std::vector<std::string_view> texts;
  for (const auto& s : longRealTexts()) texts.push_back(withoutBlanks(s));
  for (auto _ : state) {
    for (std::string_view s : texts) {
      double d = 0;
      benchmark::DoNotOptimize(std::from_chars(s.data(), s.data() + s.size(), d));
      benchmark::DoNotOptimize(d);
    }
  }
  state.SetItemsProcessed(state.iterations() * kTableSize);
}
BENCHMARK(TextToRealLong_Ours);
BENCHMARK(TextToRealLong_Strtod);
BENCHMARK(TextToRealLong_FromChars);

// Whole numbers of 1 to 10 digits, a third of them negative.
const std::vector<std::string>& intTexts() {
  static const std::vector<std::string> texts = [] {
    std::vector<std::string> v;
    std::mt19937 rng(9);
    for (int i = 0; i < kTableSize; ++i) {
      const int digits = 1 + i % 10;
      std::uint64_t limit = 1;
      for (int j = 0; j < digits; ++j) limit *= 10;
      const auto magnitude =
          static_cast<std::int64_t>(rng() % std::min<std::uint64_t>(limit, 2147483648u));
      v.push_back(std::to_string(i % 3 == 0 ? -magnitude : magnitude));
    }
    return v;
  }();
  return texts;
}

void TextToInt_Ours(benchmark::State& state) {
  const auto& texts = intTexts();
  for (auto _ : state)
    for (const auto& s : texts) benchmark::DoNotOptimize(TextToInt(s));
  state.SetItemsProcessed(state.iterations() * kTableSize);
}
void TextToInt_Strtol(benchmark::State& state) {
  const auto& texts = intTexts();
  for (auto _ : state)
    for (const auto& s : texts) benchmark::DoNotOptimize(std::strtol(s.c_str(), nullptr, 10));
  state.SetItemsProcessed(state.iterations() * kTableSize);
}
void TextToInt_FromChars(benchmark::State& state) {
  const auto& texts = intTexts();
  for (auto _ : state) {
    for (const auto& s : texts) {
      std::int32_t v = 0;
      benchmark::DoNotOptimize(std::from_chars(s.data(), s.data() + s.size(), v));
      benchmark::DoNotOptimize(v);
    }
  }
  state.SetItemsProcessed(state.iterations() * kTableSize);
}
BENCHMARK(TextToInt_Ours);
BENCHMARK(TextToInt_Strtol);
BENCHMARK(TextToInt_FromChars);

// Long texts: 1 to 4 blanks, then a whole number of 1 to 10 digits (a third of them
// negative) written with leading zeros to 20 to 40 digits.
const std::vector<std::string>& longIntTexts() {
  static const std::vector<std::string> texts = [] {
    std::vector<std::string> v;
    std::mt19937 rng(11);
    const auto& shortTexts = intTexts();
    for (int i = 0; i < kTableSize; ++i) {
      std::string digits = shortTexts[static_cast<std::size_t>(i)];
      const bool negative = digits[0] == '-';
      if (negative) digits.erase(0, 1);
      const std::size_t width = 20 + rng() % 21;
      std::string s(1 + rng() % 4, ' ');
      if (negative) s += '-';
      s += std::string(width - digits.size(), '0') + digits;
      v.push_back(s);
    }
    return v;
  }();
  return texts;
}

void TextToIntLong_Ours(benchmark::State& state) {
  const auto& texts = longIntTexts();
  for (auto _ : state)
    for (const auto& s : texts) benchmark::DoNotOptimize(TextToInt(s));
  state.SetItemsProcessed(state.iterations() * kTableSize);
}
void TextToIntLong_Strtol(benchmark::State& state) {
  const auto& texts = longIntTexts();
  for (auto _ : state)
    for (const auto& s : texts) benchmark::DoNotOptimize(std::strtol(s.c_str(), nullptr, 10));
  state.SetItemsProcessed(state.iterations() * kTableSize);
}
void TextToIntLong_FromChars(benchmark::State& state) {
  std::vector<std::string_view> texts;
  for (const auto& s : longIntTexts()) texts.push_back(withoutBlanks(s));
  for (auto _ : state) {
    for (std::string_view s : texts) {
      std::int32_t v = 0;
      benchmark::DoNotOptimize(std::from_chars(s.data(), s.data() + s.size(), v));
      benchmark::DoNotOptimize(v);
    }
  }
  state.SetItemsProcessed(state.iterations() * kTableSize);
}
BENCHMARK(TextToIntLong_Ours);
BENCHMARK(TextToIntLong_Strtol);
BENCHMARK(TextToIntLong_FromChars);

}  // namespace
}  // namespace feldwerk
