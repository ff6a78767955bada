// Whole numbers to and from their decimal texts.
//
// TextToInt accepts leading blanks (character 32 only), an optional sign and one or more
// digits with nothing after them. The magnitude is limited to 2147483647 for either sign,
// so -2147483648 is refused although IntToText writes it. A failure reports the position
// of the first character that breaks these rules, or length + 1 where a digit is still
// missing at the end.
#include <cstdint>
#include <string_view>

#include <feldwerk/convert.h>

#include "numeric/text_layout.h"

namespace feldwerk {

using namespace real6_detail;

Text IntToText(std::int32_t value, std::int16_t minWidth, std::uint8_t capacity) {
  char digits[11];  // a sign and ten digits
  char* start = digits + sizeof digits;
  const bool negative = value < 0;
  std::uint32_t magnitude =
      negative ? 0u - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
  do {
    *--start = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (negative) *--start = '-';
  return padAndCut({start, static_cast<std::size_t>(digits + sizeof digits - start)}, minWidth,
                   capacity);
}

IntParse TextToInt(std::string_view text) {
  const auto failAt = [](std::size_t index) {
    return IntParse{0, static_cast<std::uint16_t>(index + 1)};
  };
  if (text.size() > Text::kCapacity) return failAt(Text::kCapacity);

  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  if (i == text.size()) return failAt(i);  // a digit is still required

  std::uint32_t magnitude = 0;
  constexpr std::uint32_t kLargest = 2147483647;
  for (; i < text.size(); ++i) {
    const unsigned digit = static_cast<unsigned char>(text[i]) - unsigned{'0'};
    if (digit > 9) return failAt(i);
    if (magnitude > (kLargest - digit) / 10) return failAt(i);
    magnitude = magnitude * 10 + digit;
  }
  const auto signedMagnitude = static_cast<std::int32_t>(magnitude);
  return {negative ? -signedMagnitude : signedMagnitude, 0};
}

}  // namespace feldwerk
