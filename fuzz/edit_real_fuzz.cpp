// Fuzz target: EditFloat and EditFixed on arbitrary key streams, widths, ranges, values,
// positions, colours, fonts and screen modes.
//
// Input: a screen mode, a text style and drawing colour, the position, the highlight
// colour, the editor, the width, how the range is chosen (the system's, two six-byte
// patterns, or two small whole numbers), the value (six bytes), whether the stream ends in
// Enter or Esc, then the keys. The text the keys typed is read here by the fields' rules:
// not a number (the value stays, code Enter), a digit beyond the powers the real type can
// form (refused by its sign), or a number whose decimal value decides the range test.
// The fields form their powers of ten with Exp and Ln, so a stored value is only close to
// the decimal one (within 1E-8 of it, and 1E-37 for digits below the smallest powers), and
// near a range bound either outcome is accepted. The value changes only on Enter; every
// pixel painted lies in the field; the last paint shows the value as it now stands.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "fuzz/headless_screen.h"
#include "tests/support/real6_exact.h"

using namespace feldwerk;
using namespace feldwerk::fuzz;
using support::hexBytes;
using support::toDouble;

namespace {

struct Reading {
  bool number = false;      // the text is a number by the fields' syntax
  bool outOfRange = false;  // a digit stands where the real type cannot form its power
  bool negative = false;
  long double decimal = 0;  // its value, when it is a number in range
};

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

// Sign, digits with at most one point, and for EditFloat an "E" after a non-empty mantissa
// with a whole exponent (an optional sign and digits).
Reading readTyped(std::string_view text, bool withExponent) {
  Reading r;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    r.negative = text.front() == '-';
    text.remove_prefix(1);
  }
  std::string_view mantissa = text;
  long long exponent = 0;
  const std::size_t e = withExponent ? text.find('E') : std::string_view::npos;
  if (e != std::string_view::npos) {
    mantissa = text.substr(0, e);
    std::string_view digits = text.substr(e + 1);
    bool negativeExponent = false;
    if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
      negativeExponent = digits.front() == '-';
      digits.remove_prefix(1);
    }
    if (mantissa.empty() || digits.empty() || !std::all_of(digits.begin(), digits.end(), isDigit))
      return r;
    for (char c : digits) exponent = std::min(exponent * 10 + (c - '0'), 100'000'000LL);
    if (negativeExponent) exponent = -exponent;
  }
  if (std::count(mantissa.begin(), mantissa.end(), '.') > 1 ||
      !std::all_of(mantissa.begin(), mantissa.end(), [](char c) { return isDigit(c) || c == '.'; }))
    return r;
  r.number = true;

  // The power of each digit: the first mantissa character stands at p - 2 + exponent, p the
  // position of the point (counted from 1; one past the end without one).
  const std::size_t point = mantissa.find('.');
  long long power =
      static_cast<long long>(point == std::string_view::npos ? mantissa.size() : point) - 1 +
      exponent;
  for (char c : mantissa) {
    if (c == '.') continue;
    if (power > 38 || (power == 38 && c != '0')) r.outOfRange = true;
    --power;
  }
  if (!r.outOfRange) {
    const std::string decimal = "0" + std::string(mantissa) + "e" + std::to_string(exponent);
    r.decimal = std::strtold(decimal.c_str(), nullptr);
    if (r.negative) r.decimal = -r.decimal;
  }
  return r;
}

Real6 realFrom(std::string_view six) {
  Real6::Bytes b{};
  for (std::size_t i = 0; i < six.size() && i < b.size(); ++i)
    b[i] = static_cast<std::uint8_t>(six[i]);
  return Real6::FromBytes(b);
}

// Whether a difference is above zero: for sure, not at all, or too close to tell.
enum class Side { No, Maybe, Yes };
Side side(long double difference, long double tolerance) {
  return difference > tolerance ? Side::Yes : difference < -tolerance ? Side::No : Side::Maybe;
}

bool canonical(Real6 r) {
  return r.bytes()[0] != 0 || r == Real6{};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  InputReader in(data, size);
  Framebuffer& fb = screen(in.u8());
  const bool costly = chooseTextStyle(in);
  const Placement at = choosePlacement(in);
  const std::uint16_t colour = in.u16();
  const bool withExponent = in.flag();
  const std::uint16_t rawWidth = in.u16();
  const std::uint16_t width = at.checked ? rawWidth % 280 : rawWidth;
  Real6 min = RealMin, max = RealMax;
  switch (in.u8() % 3) {
    case 0:
      break;
    case 1:
      min = realFrom(in.bytes(6));
      max = realFrom(in.bytes(6));
      break;
    case 2:
      min = ToReal6(static_cast<std::int8_t>(in.u8()));
      max = ToReal6(static_cast<std::int8_t>(in.u8()));
      break;
  }
  const Real6 before = realFrom(in.bytes(6));
  const bool endWithEnter = in.flag();

  const std::size_t limit = std::min<std::size_t>(width, Text::kCapacity);
  const std::vector<std::int16_t> keys =
      queueKeys(in.rest(), endWithEnter, keysFor(costly, std::max<std::size_t>(limit, 2)));
  const TypedField typed = typeInto(keys, NumChars, limit);

  const ScreenWatch watch(fb);
  auto code = static_cast<EditCode>(0xEE);
  Real6 value = before;
  const auto bk = static_cast<std::uint16_t>(GetBkColor());
  if (withExponent)
    EditFloat(at.x, at.y, colour, width, min, max, code, value);
  else
    EditFixed(at.x, at.y, colour, width, min, max, code, value);

  checkKeysLeft(typed, keys);
  const std::string typedText(typed.text.view());
  const char* field = withExponent ? "EditFloat" : "EditFixed";
  if (typed.code != ecEnter) {
    FUZZ_CHECK(code == typed.code && value == before, "%s left with code %d: code %d, value %s",
               field, typed.code, code, hexBytes(value).c_str());
  } else {
    const Reading r = readTyped(typed.text.view(), withExponent);
    const bool changed = !(value == before);
    if (!r.number) {
      FUZZ_CHECK(code == ecEnter && !changed, "%s \"%s\" is no number: code %d, value %s", field,
                 typedText.c_str(), code, hexBytes(value).c_str());
    } else if (r.outOfRange) {
      FUZZ_CHECK(code == (r.negative ? ecTooSmall : ecTooLarge) && !changed,
                 "%s \"%s\" is beyond the real type: code %d, value %s", field, typedText.c_str(),
                 code, hexBytes(value).c_str());
    } else {
      const long double d = r.decimal;
      const long double tolerance = 1e-8L * std::fabs(d) + 1e-37L;
      const long double low = toDouble(min), high = toDouble(max);
      if (changed) {
        FUZZ_CHECK(code == ecEnter && canonical(value) && !Less(value, min) && !Greater(value, max),
                   "%s \"%s\" stored %s with code %d, range %s .. %s", field, typedText.c_str(),
                   hexBytes(value).c_str(), code, hexBytes(min).c_str(), hexBytes(max).c_str());
        FUZZ_CHECK(std::fabs(toDouble(value) - d) <= tolerance, "%s \"%s\" stored %s (%.12Lg)",
                   field, typedText.c_str(), hexBytes(value).c_str(),
                   static_cast<long double>(toDouble(value)));
        if (d == 0)
          FUZZ_CHECK(value == Real6{}, "%s \"%s\" stored a zero that is not all-zero", field,
                     typedText.c_str());
      }
      // The range test as the fields make it, minimum first, on a value known only to the
      // tolerance: within it of a bound, both sides of that bound are possible.
      const Side belowMin = side(low - d, tolerance), aboveMax = side(d - high, tolerance);
      unsigned allowed = 0;  // bits 1 << code
      if (belowMin != Side::No) allowed |= 1u << ecTooSmall;
      if (belowMin != Side::Yes) {
        if (aboveMax != Side::No) allowed |= 1u << ecTooLarge;
        if (aboveMax != Side::Yes) allowed |= 1u << ecEnter;
      }
      FUZZ_CHECK(allowed >> code & 1, "%s \"%s\" in the range %s .. %s: code %d", field,
                 typedText.c_str(), hexBytes(min).c_str(), hexBytes(max).c_str(), code);
      if (allowed == 1u << ecEnter)
        FUZZ_CHECK(std::fabs(toDouble(value) - d) <= tolerance, "%s \"%s\" was not stored: %s",
                   field, typedText.c_str(), hexBytes(value).c_str());
    }
  }
  const Box box =
      at.checked ? fieldBox(at, width, std::max<std::size_t>(limit, 2)) : watch.changedRows();
  watch.expectFinalPaint(
      [&] {
        if (withExponent)
          ShowFloat(at.x, at.y, bk, width, value);
        else
          ShowFixed(at.x, at.y, bk, width, value);
      },
      box, field);
  watch.expectChangesWithin(box, field);
  return 0;
}
