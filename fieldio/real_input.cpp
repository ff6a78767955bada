// Real input: EditFloat and EditFixed, which evaluate the typed text digit by digit.
//
// Relies on the text editor for typing and on the Real6 operations: each digit d at the
// decimal power k contributes d * Exp(k * Ln 10), integer digits and fraction digits are
// summed separately from left to right, and only the two finished sums are added. Real6
// addition drops the low bits of the smaller operand, so this order decides the last bits
// and is kept fixed. The formed powers are in general not exactly 10^k, so a typed number
// is not the Real6 nearest to its decimal text; the range test compares the formed value.
// Where the formed powers lie is stated in fieldio.h and pinned by the real input tests;
// RealAsTyped gives callers the formed value of a text, for bounds that must hold.
//
// Limits of the real type, and what the fields make of them:
//   - Exp overflows for |k| of 39 and more, and a non-zero digit times the power 10^38
//     overflows the multiplication. A digit that high makes the text out of range:
//     ecTooLarge, or ecTooSmall for a text with "-". A digit below 10^-38 adds zero,
//     since underflow is zero everywhere in the real type.
//   - An exponent text of any length is read by the power it denotes (saturated far
//     beyond the evaluable powers), never wrapped to 16 or 32 bits.
//   - A text that is not a number wins over one that is out of range: 9.9.9E40 keeps the
//     value with ecEnter, as every malformed text does.
#include <cstdint>
#include <string_view>

#include <feldwerk/fieldio.h>
#include <feldwerk/graph.h>
#include <feldwerk/real6.h>
#include <feldwerk/screen_text.h>

namespace feldwerk {
namespace {

// Far beyond every power Exp can form, and small enough that k never overflows 32 bits.
constexpr std::int32_t kExponentSaturation = 1'000'000;

enum class Outcome { Number, NotANumber, OutOfRange };

struct Evaluation {
  Outcome outcome = Outcome::Number;
  Real6 value;
};

struct ExponentRead {
  bool whole = false;  // an optional sign and one or more digits, nothing else
  std::int32_t value = 0;
};

// The exponent text as a whole number, with the syntax of TextToInt for the characters a
// number field takes, but with the magnitude saturated instead of refused.
ExponentRead readExponent(std::string_view text) {
  ExponentRead read;
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) return read;
  std::int32_t magnitude = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return read;
    if (magnitude < kExponentSaturation) magnitude = magnitude * 10 + (c - '0');
  }
  if (magnitude > kExponentSaturation) magnitude = kExponentSaturation;
  read.whole = true;
  read.value = negative ? -magnitude : magnitude;
  return read;
}

// 10^k as Exp(k * Ln 10). Too small to form is zero; too large is reported.
RealResult formedPower(std::int32_t k, Real6 ln10) {
  const RealResult product = Multiply(ToReal6(k), ln10);
  if (!product.ok()) return product;
  const RealResult power = Exp(product.value);
  if (!power.ok() && k < 0) return {kRealZero, RealError::None};
  return power;
}

// Exact negation. Multiplying by -1.0 gives the same value, except that the
// multiplication reports an overflow for magnitudes from 2^126 (about 8.5E37), which are
// still ordinary evaluable numbers. Zero stays the all-zero value.
Real6 negated(Real6 value) {
  if (value.isZero()) return value;
  Real6::Bytes bytes = value.bytes();
  bytes[5] ^= 0x80;
  return Real6::FromBytes(bytes);
}

// Evaluates the typed text without its leading sign. withExponent: split at the first "E"
// (EditFloat); otherwise an "E" is an ordinary, invalid character (EditFixed).
Evaluation evaluate(std::string_view text, bool negative, bool withExponent) {
  std::string_view mantissa = text;
  std::int32_t exponent = 0;
  if (withExponent) {
    const std::size_t e = text.find('E');
    if (e != std::string_view::npos) {
      mantissa = text.substr(0, e);
      const ExponentRead read = readExponent(text.substr(e + 1));
      // E5, 1E, 1E+, 1E5E, 1.2E3.4: not numbers.
      if (mantissa.empty() || !read.whole) return {Outcome::NotANumber, {}};
      exponent = read.value;
    }
  }

  const std::size_t n = mantissa.size();
  // Position (from 1) of the first point of the text, n + 1 when there is none.
  const std::size_t found = text.find('.');
  const std::size_t p = found == std::string_view::npos ? n + 1 : found + 1;
  // The power of the first mantissa character when those before p are integer digits.
  std::int32_t k = static_cast<std::int32_t>(p) - 2 + exponent;

  const RealResult ln10 = Ln(kRealTen);
  bool valid = true;
  bool overflow = !ln10.ok();
  Real6 integerSum;
  Real6 fractionSum;
  // Takes character i (from 1) into sum; false ends the evaluation.
  auto takeDigit = [&](std::size_t i, Real6& sum) {
    const char c = i <= n ? mantissa[i - 1] : '\0';
    if (c < '0' || c > '9') return valid = false;
    if (!overflow) {
      const RealResult power = formedPower(k, ln10.value);
      const RealResult term = power.ok() ? Multiply(ToReal6(c - '0'), power.value) : power;
      const RealResult total = term.ok() ? Add(term.value, sum) : term;
      if (total.ok())
        sum = total.value;
      else
        overflow = true;
    }
    --k;
    return true;
  };

  for (std::size_t i = 1; i < p && takeDigit(i, integerSum); ++i) {
  }
  if (valid)
    for (std::size_t i = p + 1; i <= n && takeDigit(i, fractionSum); ++i) {
    }
  if (!valid) return {Outcome::NotANumber, {}};
  if (overflow) return {Outcome::OutOfRange, {}};

  const RealResult result = Add(integerSum, fractionSum);
  if (!result.ok()) return {Outcome::OutOfRange, {}};
  return {Outcome::Number, negative ? negated(result.value) : result.value};
}

// Evaluates a whole typed text. Only the first character can be a sign; elsewhere "+"
// and "-" are invalid.
Evaluation evaluateTyped(std::string_view text, bool withExponent, bool& negative) {
  negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  return evaluate(text, negative, withExponent);
}

// Runs the field and, after Enter, evaluates and range-tests the typed text.
void readReal(std::uint16_t x, std::uint16_t y, std::uint16_t colour, std::uint16_t width,
              Real6 min, Real6 max, bool withExponent, EditCode& code, Real6& value) {
  Text typed;
  EditString(x, y, colour, width, NumChars, code, typed);
  if (code != ecEnter) return;

  bool negative = false;
  const Evaluation evaluation = evaluateTyped(typed.view(), withExponent, negative);
  switch (evaluation.outcome) {
    case Outcome::NotANumber:
      break;
    case Outcome::OutOfRange:
      code = negative ? ecTooSmall : ecTooLarge;
      break;
    case Outcome::Number:
      if (Less(evaluation.value, min))
        code = ecTooSmall;
      else if (Greater(evaluation.value, max))
        code = ecTooLarge;
      else
        value = evaluation.value;
      break;
  }
}

// The whole of EditFloat (withExponent) and EditFixed: the field, then the value shown on
// the background colour read at the start, in the notation of the field.
void editReal(std::uint16_t x, std::uint16_t y, std::uint16_t colour, std::uint16_t width,
              Real6 min, Real6 max, bool withExponent, EditCode& code, Real6& value) {
  const auto bk = static_cast<std::uint16_t>(GetBkColor());
  NoteFieldStarted(FieldKind::Real, ToDouble(min), ToDouble(max));
  readReal(x, y, colour, width, min, max, withExponent, code, value);
  if (withExponent)
    ShowFloat(x, y, bk, width, value);
  else
    ShowFixed(x, y, bk, width, value);
  NoteFieldEnded(code);
}

}  // namespace

RealResult RealAsTyped(std::string_view text) {
  bool negative = false;
  const Evaluation evaluation = evaluateTyped(text, true, negative);
  switch (evaluation.outcome) {
    case Outcome::Number:
      return {evaluation.value, RealError::None};
    case Outcome::NotANumber:
      return {kRealZero, RealError::InvalidArgument};
    case Outcome::OutOfRange:
      break;
  }
  return {kRealZero, RealError::Overflow};
}

void EditFloat(std::uint16_t x, std::uint16_t y, std::uint16_t colour, std::uint16_t width,
               Real6 min, Real6 max, EditCode& code, Real6& value) {
  editReal(x, y, colour, width, min, max, true, code, value);
}

void EditFixed(std::uint16_t x, std::uint16_t y, std::uint16_t colour, std::uint16_t width,
               Real6 min, Real6 max, EditCode& code, Real6& value) {
  editReal(x, y, colour, width, min, max, false, code, value);
}

}  // namespace feldwerk
