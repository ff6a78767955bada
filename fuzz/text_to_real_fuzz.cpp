// Fuzz target: TextToReal on arbitrary bytes.
//
// The syntax and the error positions are checked against a reading of the rules written
// out here; the value of every text that converts against the exact decimal value of the
// text: it must lie between the half-way points below and above the Real6 delivered (on
// a half-way point the delivered value has an even last bit), zero exactly when it lies
// below the half-way point under the smallest Real6, and the conversion must fail exactly
// when the text reaches the half-way point above the largest. Each value delivered must
// also come back through its 17-character exponent text, unchanged where that text is
// exact. Texts over the 255 characters of a Text are outside what callers pass: for them
// only the bounds of the error position are checked.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include <feldwerk/convert.h>

#include "fuzz/fuzz_check.h"
#include "tests/support/real6_exact.h"

using namespace feldwerk;
using support::Decimal;

namespace {

struct Reading {
  std::uint16_t errorPos = 0;  // 0: the syntax and the exponent range hold
  bool negative = false;
  Decimal magnitude;
};

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

Reading readText(std::string_view text) {
  const std::size_t n = text.size();
  const auto failAt = [](std::size_t i) {
    Reading r;
    r.errorPos = static_cast<std::uint16_t>(i + 1);
    return r;
  };
  std::size_t i = 0;
  while (i < n && text[i] == ' ') ++i;
  Reading r;
  if (i < n && (text[i] == '+' || text[i] == '-')) r.negative = text[i++] == '-';
  if (i == n || !isDigit(text[i])) return failAt(i);
  const std::size_t integerStart = i;
  while (i < n && isDigit(text[i])) ++i;
  const std::string_view integer = text.substr(integerStart, i - integerStart);
  std::string_view fraction;
  if (i < n && text[i] == '.') {
    ++i;
    if (i == n || !isDigit(text[i])) return failAt(i);
    const std::size_t fractionStart = i;
    while (i < n && isDigit(text[i])) ++i;
    fraction = text.substr(fractionStart, i - fractionStart);
  }
  int exponent = 0;
  if (i < n && (text[i] == 'E' || text[i] == 'e')) {
    ++i;
    bool negativeExponent = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) negativeExponent = text[i++] == '-';
    if (i == n || !isDigit(text[i])) return failAt(i);
    for (; i < n && isDigit(text[i]); ++i)
      if (exponent < 1000) exponent = exponent * 10 + (text[i] - '0');
    if (negativeExponent) exponent = -exponent;
  }
  if (i < n) return failAt(i);
  if (exponent < -63 || exponent > 63) return failAt(n);
  r.magnitude = support::decimalOfDigits(integer, fraction, exponent);
  return r;
}

// odd * 2^power as an exact decimal.
Decimal exactly(std::uint64_t odd, int power) {
  return support::exactDecimal(std::ldexp(static_cast<double>(odd), power));
}

// The half-way point above the largest Real6, and the one below the smallest.
const Decimal kOverflowPoint = exactly((std::uint64_t{1} << 41) - 1, 86);
const Decimal kZeroPoint = exactly((std::uint64_t{1} << 41) - 1, -169);

void checkConversion(std::string_view text, bool roundTrip);

// The Real6 delivered for a text that converts is the nearest to its decimal value.
void checkNearest(std::string_view text, const Reading& expected, Real6 value) {
  const support::Real6Parts p = support::partsOf(value);
  const Decimal& t = expected.magnitude;
  if (t.isZero() || compare(t, kZeroPoint) < 0) {
    FUZZ_CHECK(value == Real6{}, "TextToReal(\"%s\") = %s, expected all-zero",
               fuzz::printable(text).c_str(), support::hexBytes(value).c_str());
    return;
  }
  FUZZ_CHECK(p.exponent != 0 && p.negative == expected.negative,
             "TextToReal(\"%s\") = %s: zero or the wrong sign", fuzz::printable(text).c_str(),
             support::hexBytes(value).c_str());
  const int q = p.exponent - 168;  // value = m * 2^q
  const std::uint64_t m = p.significand;
  const Decimal above = exactly(2 * m + 1, q - 1);
  const Decimal below = m == std::uint64_t{1} << 39 ? exactly((std::uint64_t{1} << 41) - 1, q - 2)
                                                    : exactly(2 * m - 1, q - 1);
  const int vsBelow = compare(t, below), vsAbove = compare(t, above);
  const bool even = (m & 1) == 0;
  FUZZ_CHECK(vsBelow > 0 || (vsBelow == 0 && even),
             "TextToReal(\"%s\") = %s is above the nearest value", fuzz::printable(text).c_str(),
             support::hexBytes(value).c_str());
  FUZZ_CHECK(vsAbove < 0 || (vsAbove == 0 && even),
             "TextToReal(\"%s\") = %s is below the nearest value", fuzz::printable(text).c_str(),
             support::hexBytes(value).c_str());
}

void checkConversion(std::string_view text, bool roundTrip) {
  const RealParse parsed = TextToReal(text);
  const std::size_t n = text.size();
  FUZZ_CHECK(parsed.errorPos <= n + 1, "error position %u for a text of %zu bytes", parsed.errorPos,
             n);
  if (parsed.errorPos != 0)
    FUZZ_CHECK(parsed.value == Real6{}, "failure at %u delivers %s", parsed.errorPos,
               support::hexBytes(parsed.value).c_str());
  if (n > Text::kCapacity) return;

  Reading expected = readText(text);
  if (expected.errorPos == 0 && compare(expected.magnitude, kOverflowPoint) >= 0)
    expected.errorPos = static_cast<std::uint16_t>(n + 1);  // too large for the type
  FUZZ_CHECK(parsed.errorPos == expected.errorPos,
             "TextToReal(\"%s\") fails at %u, expected %u (0: converts)",
             fuzz::printable(text).c_str(), parsed.errorPos, expected.errorPos);
  if (parsed.errorPos != 0) return;
  checkNearest(text, expected, parsed.value);

  if (!roundTrip || parsed.value.isZero()) return;
  // Its exponent text converts to the value nearest to that text; when the text is the
  // value itself, that is the value again.
  const Text shown = RealToText(parsed.value, 17, -1, 255);
  checkConversion(shown, false);
  const bool exact =
      expected.magnitude.digits.size() <= 11 &&
      compare(expected.magnitude, support::exactDecimal(support::toDouble(parsed.value))) == 0;
  if (exact) {
    const RealParse back = TextToReal(shown);
    FUZZ_CHECK(back.value == parsed.value, "\"%s\" -> %s -> \"%s\" -> %s",
               fuzz::printable(text).c_str(), support::hexBytes(parsed.value).c_str(),
               fuzz::printable(shown.view()).c_str(), support::hexBytes(back.value).c_str());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  checkConversion(std::string_view(reinterpret_cast<const char*>(data), size), true);
  return 0;
}
