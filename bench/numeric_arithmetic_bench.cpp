// Real6 arithmetic beside what a C++ programmer would use instead, on one table of varied
// operands: Add and Multiply against + and * of a hardware double and of two software floats
// (Boost.Multiprecision's cpp_bin_float with the same 40-bit significand and expression
// templates off, and GCC's __float128 from libgcc), Ln against std::log and Exp against
// std::exp. Every peer sees the same values in the same loop, each result consumed by
// DoNotOptimize. Each iteration runs the whole table.
#include <benchmark/benchmark.h>

#include <boost/multiprecision/cpp_bin_float.hpp>
#include <cmath>
#include <random>
#include <vector>

#include <feldwerk/real6.h>

namespace feldwerk {
namespace {

constexpr int kTableSize = 1024;

// Round to nearest on a 40-bit significand, as Real6; the exponent range is wider.
using Boost40 = boost::multiprecision::number<
    boost::multiprecision::cpp_bin_float<40, boost::multiprecision::backends::digit_base_2>,
    boost::multiprecision::et_off>;
__extension__ typedef __float128 Float128;

struct Operands {
  std::vector<Real6> x, y;
  std::vector<double> dx, dy;
  std::vector<Boost40> bx, by;
  std::vector<Float128> qx, qy;
};

Real6 randomReal(std::mt19937_64& rng, int minExponent, int maxExponent, bool signs) {
  const auto e = static_cast<std::uint8_t>(minExponent + rng() % (maxExponent - minExponent + 1));
  Real6::Bytes b{e,
                 static_cast<std::uint8_t>(rng()),
                 static_cast<std::uint8_t>(rng()),
                 static_cast<std::uint8_t>(rng()),
                 static_cast<std::uint8_t>(rng()),
                 static_cast<std::uint8_t>(rng())};
  if (!signs) b[5] &= 0x7F;
  return Real6::FromBytes(b);
}

// Sums and products of values within a few binades of each other, both signs.
const Operands& arithmeticOperands() {
  static const Operands table = [] {
    Operands t;
    std::mt19937_64 rng(1);
    for (int i = 0; i < kTableSize; ++i) {
      const int e = 100 + static_cast<int>(rng() % 60);
      t.x.push_back(randomReal(rng, e, e + 8, true));
      t.y.push_back(randomReal(rng, e - 8, e, true));
    }
    for (Real6 r : t.x) t.dx.push_back(ToDouble(r));
    for (Real6 r : t.y) t.dy.push_back(ToDouble(r));
    // Every Real6 is exactly a double, and so exactly a value of both software floats.
    for (double d : t.dx) t.bx.emplace_back(d), t.qx.push_back(d);
    for (double d : t.dy) t.by.emplace_back(d), t.qy.push_back(d);
    return t;
  }();
  return table;
}

// Ln: positive values from 1E-30 to 1E30; Exp: arguments from -80 to 80.
const Operands& functionOperands() {
  static const Operands table = [] {
    Operands t;
    std::mt19937_64 rng(2);
    for (int i = 0; i < kTableSize; ++i) {
      t.x.push_back(randomReal(rng, 30, 228, false));
      t.y.push_back(randomReal(rng, 110, 135, true));
    }
    for (Real6& r : t.y)
      if (std::fabs(ToDouble(r)) >= 80) r = Real6::FromBytes({0x86, 1, 2, 3, 4, 0x25});
    for (Real6 r : t.x) t.dx.push_back(ToDouble(r));
    for (Real6 r : t.y) t.dy.push_back(ToDouble(r));
    return t;
  }();
  return table;
}

void Add_Ours(benchmark::State& state) {
  const auto& t = arithmeticOperands();
  for (auto _ : state)
    for (int i = 0; i < kTableSize; ++i) benchmark::DoNotOptimize(Add(t.x[i], t.y[i]));
  state.SetItemsProcessed(state.iterations() * kTableSize);
}
void Add_Double(benchmark::State& state) {
  const auto& t = arithmeticOperands();
  for (auto _ : state)
    for (int i = 0; i < kTableSize; ++i) benchmark::DoNotOptimize(t.dx[i] + t.dy[i]);
  state.SetItemsProcessed(state.iterations() * kTableSize);
}
void Add_Boost40(benchmark::State& state) {
  const auto& t = arithmeticOperands();
  for (auto _ : state)
    for (int i = 0; i < kTableSize; ++i) benchmark::DoNotOptimize(t.bx[i] + t.by[i]);
  state.SetItemsProcessed(state.iterations() * kTableSize);
}
void Add_Float128(benchmark::State& state) {
  const auto& t = arithmeticOperands();
  for (auto _ : state)
    for (int i = 0; i < kTableSize; ++i) benchmark::DoNotOptimize(t.qx[i] + t.qy[i]);
  state.SetItemsProcessed(state.iterations() * kTableSize);
}
void Multiply_Ours(benchmark::State& state) {
  const auto& t = arithmeticOperands();
  for (auto _ : state)
    for (int i = 0; i < kTableSize; ++i) benchmark::DoNotOptimize(Multiply(t.x[i], t.y[i]));
  state.SetItemsProcessed(state.iterations() * kTableSize);
}
void Multiply_Double(benchmark::State& state) {
  const auto& t = arithmeticOperands();
  for (auto _ : state)
    for (int i = 0; i < kTableSize; ++i) benchmark::DoNotOptimize(t.dx[i] * t.dy[i]);
  state.SetItemsProcessed(state.iterations() * kTableSize);
}
void Multiply_Boost40(benchmark::State& state) {
  const auto& t = arithmeticOperands();
  for (auto _ : state)
    for (int i = 0; i < kTableSize; ++i) benchmark::DoNotOptimize(t.bx[i] * t.by[i]);
  state.SetItemsProcessed(state.iterations() * kTableSize);
}
void Multiply_Float128(benchmark::State& state) {
  const auto& t = arithmeticOperands();
  for (auto _ : state)
    for (int i = 0; i < kTableSize; ++i) benchmark::DoNotOptimize(t.qx[i] * t.qy[i]);
  state.SetItemsProcessed(state.iterations() * kTableSize);
}
void Ln_Ours(benchmark::State& state) {
  const auto& t = functionOperands();
  for (auto _ : state)
    for (Real6 x : t.x) benchmark::DoNotOptimize(Ln(x));
  state.SetItemsProcessed(state.iterations() * kTableSize);
}
void Ln_StdLog(benchmark::State& state) {
  const auto& t = functionOperands();
  for (auto _ : state)
    for (double x : t.dx) benchmark::DoNotOptimize(std::log(x));
  state.SetItemsProcessed(state.iterations() * kTableSize);
}
void Exp_Ours(benchmark::State& state) {
  const auto& t = functionOperands();
  for (auto _ : state)
    for (Real6 x : t.y) benchmark::DoNotOptimize(Exp(x));
  state.SetItemsProcessed(state.iterations() * kTableSize);
}
void Exp_StdExp(benchmark::State& state) {
  const auto& t = functionOperands();
  for (auto _ : state)
    for (double x : t.dy) benchmark::DoNotOptimize(std::exp(x));
  state.SetItemsProcessed(state.iterations() * kTableSize);
}
BENCHMARK(Add_Ours);
BENCHMARK(Add_Double);
BENCHMARK(Add_Boost40);
BENCHMARK(Add_Float128);
BENCHMARK(Multiply_Ours);
BENCHMARK(Multiply_Double);
BENCHMARK(Multiply_Boost40);
BENCHMARK(Multiply_Float128);
BENCHMARK(Ln_Ours);
BENCHMARK(Ln_StdLog);
BENCHMARK(Exp_Ours);
BENCHMARK(Exp_StdExp);

}  // namespace
}  // namespace feldwerk
