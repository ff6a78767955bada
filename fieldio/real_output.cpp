// Real output: ShowFloat and ShowFixed, and the texts they paint.
//
// Relies on RealToText for the 17-character exponent text, TextToInt for the exponent's
// digits, the exact Real6 comparison for the fixed-point range, and ShowField for the one
// paint per call. Digits are cut, never rounded again: 1.9999999999 at width 5 reads
// 1.9E0, and a cut may leave the point as the last mantissa character (1.E0).
//
// The exponent text is taken as RealToText promises it, but every index is checked, so a
// text of another shape gives a shorter or odd text, never a read outside it.
#include <string_view>

#include <feldwerk/convert.h>
#include <feldwerk/fieldio.h>

#include "fieldio/real_text.h"

namespace feldwerk {
namespace {

constexpr std::uint16_t kExponentTextWidth = 17;
constexpr std::uint8_t kTextCapacity = 255;
// Shown instead of a number that cannot be shown in the field.
constexpr std::string_view kNoRoom = "lD";
// The most integer digits the 11 significant digits can show: values below 1E11.
constexpr std::int32_t kLargestFixedExponent = 10;

// The Real6 values nearest 1E-11 (about 9.999999999998104E-12) and exactly 1E11, and
// their negatives: the bounds of the fixed-point range, themselves outside it.
constexpr Real6 kFixedLow = Real6::FromBytes({0x5C, 0xCB, 0x0B, 0xFF, 0xEB, 0x2F});
constexpr Real6 kFixedHigh = Real6::FromBytes({0xA5, 0x00, 0x40, 0xB7, 0x43, 0x3A});
constexpr Real6 kFixedLowNegative = Real6::FromBytes({0x5C, 0xCB, 0x0B, 0xFF, 0xEB, 0xAF});
constexpr Real6 kFixedHighNegative = Real6::FromBytes({0xA5, 0x00, 0x40, 0xB7, 0x43, 0xBA});

Text exponentText(Real6 value) {
  return RealToText(value, static_cast<std::int16_t>(kExponentTextWidth), -1, kTextCapacity);
}

// The text split at its first "E": the part before and the part after it.
struct ExponentSplit {
  std::string_view mantissa;
  std::string_view exponent;
};

ExponentSplit splitAtE(std::string_view text) {
  const std::size_t e = text.find('E');
  if (e == std::string_view::npos) return {text, {}};
  return {text.substr(0, e), text.substr(e + 1)};
}

// The exponent text read for the fixed-point form.
struct FixedParts {
  char sign = ' ';            // "-" or blank
  Text digits;                // the significant digits, without the point
  bool belowOne = false;      // the exponent is negative
  std::int32_t exponent = 0;  // its magnitude
};

FixedParts fixedParts(const Real6& value) {
  const Text s = exponentText(value);
  const auto [mantissa, field] = splitAtE(s.view());
  FixedParts parts;
  if (!mantissa.empty()) parts.sign = mantissa.front();
  if (mantissa.size() > 1) parts.digits.push_back(mantissa[1]);
  if (mantissa.size() > 3) parts.digits.append(mantissa.substr(3));
  parts.belowOne = !field.empty() && field.front() == '-';
  // The two exponent digits; the conversion's error position is of no use here.
  if (!field.empty()) parts.exponent = TextToInt(field.substr(1)).value;
  return parts;
}

// The characters before the point: the sign character and the integer digits.
std::size_t charsBeforePoint(const FixedParts& parts) {
  if (parts.belowOne) return 1;
  const auto integerDigits = static_cast<std::size_t>(parts.exponent < 0 ? 0 : parts.exponent) + 1;
  return 1 + (integerDigits < parts.digits.size() ? integerDigits : parts.digits.size());
}

Text fixedFromParts(const FixedParts& parts, std::uint8_t width) {
  Text fixed;
  fixed.push_back(parts.sign);
  const std::string_view digits = parts.digits.view();
  if (parts.belowOne) {
    fixed.push_back('.');
    for (std::int32_t i = 1; i < parts.exponent; ++i) fixed.push_back('0');
    fixed.append(digits);
  } else {
    const std::size_t integerDigits = charsBeforePoint(parts) - 1;
    fixed.append(digits.substr(0, integerDigits));
    fixed.push_back('.');
    fixed.append(digits.substr(integerDigits));
  }
  fixed.truncate(width);
  return fixed;
}

}  // namespace

Text floatText(Real6 value, std::uint16_t width) {
  const Text full = exponentText(value);
  if (width >= full.size()) return full;

  auto [mantissa, field] = splitAtE(full.view());
  std::size_t signCount = 1;
  if (mantissa.empty() || mantissa.front() != '-') {
    if (!mantissa.empty()) mantissa.remove_prefix(1);
    signCount = 0;
  }
  // The exponent without "+" and leading zeros: "+05" reads 5, "-05" -5, "+00" 0.
  Text exponent;
  if (!field.empty() && field.front() == '+') {
    field.remove_prefix(1);
    while (field.size() > 1 && field.front() == '0') field.remove_prefix(1);
    exponent.append(field);
  } else if (!field.empty()) {
    std::size_t first = 1;
    while (first + 1 < field.size() && field[first] == '0') ++first;
    exponent.push_back(field.front());
    exponent.append(field.substr(first));
  }

  const std::size_t minWidth = signCount + exponent.size() + 2;
  if (width < minWidth) return Text(kNoRoom);
  const std::size_t mantissaRoom = width - exponent.size() - 1;
  if (mantissa.size() > mantissaRoom) mantissa = mantissa.substr(0, mantissaRoom);
  Text shown(mantissa);
  shown.push_back('E');
  shown.append(exponent.view());
  return shown;
}

Text FixedText(const Real6& value, std::uint8_t width) {
  return fixedFromParts(fixedParts(value), width);
}

bool inFixedRange(Real6 value) {
  return (Greater(value, kFixedLow) && Less(value, kFixedHigh)) ||
         (Less(value, kFixedLowNegative) && Greater(value, kFixedHighNegative)) ||
         Compare(value, kRealZero) == Ordering::Equal;
}

Text fixedFieldText(Real6 value, std::uint16_t width) {
  if (!inFixedRange(value)) return floatText(value, width);
  const FixedParts parts = fixedParts(value);
  // Just below 1E11 the exponent text can round up to E+11: its 11 digits are then one
  // short of the integer part, and the fixed text would read a tenth of the value.
  if (!parts.belowOne && parts.exponent > kLargestFixedExponent) return floatText(value, width);
  // The fixed text never loses integer digits: a field too narrow for them shows the
  // exponent form, which says "lD" when even that does not fit.
  const auto fixedWidth = static_cast<std::uint8_t>(width % 256);
  if (!parts.belowOne && fixedWidth < charsBeforePoint(parts)) return floatText(value, width);
  return fixedFromParts(parts, fixedWidth);
}

void ShowFloat(std::uint16_t x, std::uint16_t y, std::uint16_t bkColor, std::uint16_t width,
               Real6 value) {
  ShowField(x, y, bkColor, width, floatText(value, width));
}

void ShowFixed(std::uint16_t x, std::uint16_t y, std::uint16_t bkColor, std::uint16_t width,
               Real6 value) {
  ShowField(x, y, bkColor, width, fixedFieldText(value, width));
}

}  // namespace feldwerk
