// Fuzz target: TextToInt on arbitrary bytes, and IntToText on the whole numbers the bytes
// spell.
//
// TextToInt is checked against a reading of its rules written out here (leading blanks,
// an optional sign, digits, nothing after, magnitude at most 2147483647), value and error
// position both; every success must come back unchanged through IntToText. IntToText is
// checked against the C library's decimal formatting, with its blanks and its cut.
// Texts over the 255 characters of a Text are outside what callers pass: for them only
// the bounds of the error position are checked.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>
#include <string_view>

#include <feldwerk/convert.h>

#include "fuzz/fuzz_check.h"

using namespace feldwerk;

namespace {

IntParse referenceTextToInt(std::string_view text) {
  const auto failAt = [](std::size_t i) { return IntParse{0, static_cast<std::uint16_t>(i + 1)}; };
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  if (i == text.size()) return failAt(i);
  std::int64_t magnitude = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return failAt(i);
    magnitude = magnitude * 10 + (text[i] - '0');
    if (magnitude > 2147483647) return failAt(i);
  }
  return {static_cast<std::int32_t>(negative ? -magnitude : magnitude), 0};
}

std::string referenceIntToText(std::int32_t value, std::int16_t minWidth, std::uint8_t capacity) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%d", value);
  std::string text = digits;
  if (minWidth > static_cast<int>(text.size()))
    text.insert(0, static_cast<std::size_t>(minWidth) - text.size(), ' ');
  return text.substr(0, capacity);
}

void checkIntToText(std::int32_t value, std::int16_t minWidth, std::uint8_t capacity) {
  const Text text = IntToText(value, minWidth, capacity);
  const std::string expected = referenceIntToText(value, minWidth, capacity);
  FUZZ_CHECK(text.view() == expected, "IntToText(%d, %d, %u) = \"%s\", expected \"%s\"", value,
             minWidth, capacity, fuzz::printable(text.view()).c_str(), expected.c_str());
  // Blanks in front are read back, so every text that was not cut converts back, except
  // the one magnitude TextToInt refuses.
  if (value != std::numeric_limits<std::int32_t>::min() && expected.size() < capacity) {
    const IntParse back = TextToInt(text);
    FUZZ_CHECK(back.errorPos == 0 && back.value == value, "TextToInt(\"%s\") = %d at %u",
               fuzz::printable(text.view()).c_str(), back.value, back.errorPos);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const IntParse parsed = TextToInt(text);
  FUZZ_CHECK(parsed.errorPos <= size + 1, "error position %u for a text of %zu bytes",
             parsed.errorPos, size);
  FUZZ_CHECK(parsed.errorPos == 0 || parsed.value == 0, "failure at %u delivers %d",
             parsed.errorPos, parsed.value);

  if (size <= Text::kCapacity) {
    const IntParse expected = referenceTextToInt(text);
    FUZZ_CHECK(parsed.value == expected.value && parsed.errorPos == expected.errorPos,
               "TextToInt(\"%s\") = %d at %u, expected %d at %u", fuzz::printable(text).c_str(),
               parsed.value, parsed.errorPos, expected.value, expected.errorPos);
  }
  if (parsed.errorPos == 0) checkIntToText(parsed.value, 0, 255);

  // The first seven bytes as a value, a minimum width and a capacity.
  fuzz::InputReader in(data, size);
  const auto value = static_cast<std::int32_t>(in.u32());
  const auto minWidth = static_cast<std::int16_t>(in.u16());
  const std::uint8_t capacity = in.u8();
  checkIntToText(value, minWidth, capacity);
  checkIntToText(value, static_cast<std::int16_t>(minWidth % 300), capacity);
  return 0;
}
