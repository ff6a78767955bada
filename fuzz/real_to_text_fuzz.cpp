// Fuzz target: RealToText on arbitrary six-byte patterns, widths, decimals and capacities.
//
// Input: six bytes of the value (any pattern: an exponent byte 0 with other bits set is
// zero too), then a width, decimals and a capacity. Each text is checked character for
// character against one built here from the exact decimal expansion of the value: the
// exponent form at the system's width 17 and at the width asked for, and the fixed-point
// form when decimals >= 0. Every exponent text must read back through TextToReal to the
// Real6 nearest to it, which is the value again when its eleven digits are exact.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include <feldwerk/convert.h>

#include "fuzz/fuzz_check.h"
#include "tests/support/real6_exact.h"

using namespace feldwerk;
using support::Decimal;

namespace {

// Blanks in front of a body of bodyLength characters (of which prefix holds the first ones)
// up to width, then the first capacity characters.
std::string padAndCut(const std::string& prefix, long long bodyLength, int width,
                      std::size_t capacity) {
  const long long blanks = width > bodyLength ? width - bodyLength : 0;
  std::string text(static_cast<std::size_t>(std::min<long long>(blanks, capacity)), ' ');
  text += prefix.substr(0, capacity - text.size());
  return text;
}

std::string expectedExponentText(Real6 value, int width, std::size_t capacity) {
  const int n = std::clamp(width - 6, 2, 11);
  std::string body;
  int exponent = 0;
  std::string digits(static_cast<std::size_t>(n), '0');
  if (value.isZero()) {
    body = " ";
  } else {
    body = value.isNegative() ? "-" : " ";
    const Decimal d = support::exactDecimal(support::toDouble(value));
    std::string all = d.digits;
    all.resize(static_cast<std::size_t>(n) + 1, '0');
    digits = all.substr(0, static_cast<std::size_t>(n));
    exponent = d.exponent;
    if (all[static_cast<std::size_t>(n)] >= '5') {  // round up, with the carry
      int i = n - 1;
      for (; i >= 0 && digits[static_cast<std::size_t>(i)] == '9'; --i)
        digits[static_cast<std::size_t>(i)] = '0';
      if (i >= 0) {
        ++digits[static_cast<std::size_t>(i)];
      } else {
        digits[0] = '1';
        ++exponent;
      }
    }
  }
  body += digits[0];
  body += '.';
  body += digits.substr(1);
  body += exponent < 0 ? "E-" : "E+";
  const int magnitude = exponent < 0 ? -exponent : exponent;
  body += static_cast<char>('0' + magnitude / 10);
  body += static_cast<char>('0' + magnitude % 10);
  return padAndCut(body, static_cast<long long>(body.size()), width, capacity);
}

std::string expectedFixedText(Real6 value, int width, int decimals, std::size_t capacity) {
  // Digits of the powers from the highest integer digit down to 10^-(decimals + 1); beyond
  // what any text can show all fraction digits of a Real6 are zero (it has at most 167),
  // so only the digits that can be seen, and the one that rounds them, are formed.
  const Decimal d = value.isZero() ? Decimal{} : support::exactDecimal(support::toDouble(value));
  const int high = d.isZero() ? 0 : std::max(d.exponent, 0);
  const int formed = std::min(decimals, 400);
  std::string digits;  // powers high .. -formed
  for (int k = high; k >= -formed; --k) {
    const long long at = static_cast<long long>(d.exponent) - k;
    digits += !d.isZero() && at >= 0 && at < static_cast<long long>(d.digits.size())
                  ? d.digits[static_cast<std::size_t>(at)]
                  : '0';
  }
  const long long next = static_cast<long long>(d.exponent) + formed + 1;
  const bool up = !d.isZero() && next >= 0 && next < static_cast<long long>(d.digits.size()) &&
                  d.digits[static_cast<std::size_t>(next)] >= '5';
  if (up) {
    int i = static_cast<int>(digits.size()) - 1;
    for (; i >= 0 && digits[static_cast<std::size_t>(i)] == '9'; --i)
      digits[static_cast<std::size_t>(i)] = '0';
    if (i >= 0)
      ++digits[static_cast<std::size_t>(i)];
    else
      digits.insert(0, "1");
  }
  std::string integer = digits.substr(0, digits.size() - static_cast<std::size_t>(formed));
  const std::string fraction = digits.substr(integer.size());
  integer.erase(0, std::min(integer.find_first_not_of('0'), integer.size() - 1));
  std::string body = value.isNegative() ? "-" : "";
  body += integer;
  if (decimals > 0) body += '.' + fraction;
  const long long length = static_cast<long long>(body.size()) + (decimals - formed);
  return padAndCut(body, length, width, capacity);
}

std::string printable(std::string_view s) {
  return "\"" + std::string(s) + "\"";
}

void checkText(Real6 value, int width, int decimals, std::uint8_t capacity) {
  const Text text = RealToText(value, static_cast<std::int16_t>(width),
                               static_cast<std::int16_t>(decimals), capacity);
  const std::string expected = decimals < 0 ? expectedExponentText(value, width, capacity)
                                            : expectedFixedText(value, width, decimals, capacity);
  FUZZ_CHECK(text.view() == expected, "RealToText(%s, %d, %d, %u) = %s, expected %s",
             support::hexBytes(value).c_str(), width, decimals, capacity,
             printable(text.view()).c_str(), printable(expected).c_str());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::InputReader in(data, size);
  Real6::Bytes bytes;
  for (std::uint8_t& b : bytes) b = in.u8();
  const Real6 value = Real6::FromBytes(bytes);
  const auto rawWidth = static_cast<std::int16_t>(in.u16());
  const auto rawDecimals = static_cast<std::int16_t>(in.u16());
  const std::uint8_t capacity = in.u8();
  const bool small = !in.flag();

  // The system's own call, and what its text reads back as.
  checkText(value, 17, -1, 255);
  const Text shown = RealToText(value, 17, -1, 255);
  FUZZ_CHECK(shown.size() == 17, "the exponent text has %zu characters", shown.size());
  const RealParse back = TextToReal(shown);
  FUZZ_CHECK(back.errorPos == 0, "%s does not read back: position %u",
             printable(shown.view()).c_str(), back.errorPos);
  if (!value.isZero()) {
    // Eleven digits are exact only for values that have no more; then the text is the value.
    const Decimal d = support::exactDecimal(support::toDouble(value));
    if (d.digits.size() <= 11)
      FUZZ_CHECK(back.value == value, "%s -> %s -> %s", support::hexBytes(value).c_str(),
                 printable(shown.view()).c_str(), support::hexBytes(back.value).c_str());
  }

  // Any width, decimals and capacity; mostly small ones, where the texts differ most.
  const int width = small ? rawWidth % 40 : rawWidth;
  const int decimals = small ? rawDecimals % 30 - 3 : rawDecimals;
  checkText(value, width, decimals, capacity);
  checkText(value, width, -1, capacity);
  return 0;
}
