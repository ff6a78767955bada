// Real input: what EditFloat and EditFixed make of typed texts (numbers, non-numbers,
// refused numbers, texts beyond the real type's range) and the paint they end with.
//
// Expected values are written the way the fields form them: each digit times the formed
// power Exp(k * Ln 10), integer and fraction digits summed apart, left to right. Each
// value is also checked against its decimal value, to one part in 10^9.
#include <cctype>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "fieldio/real_text.h"
#include "fieldio_harness.h"

namespace feldwerk {
namespace {

using support::toDouble;
using testing::callsNamed;
using testing::FieldTest;
using testing::real6;
using testing::TraceCapture;
using testing::type;

Real6 formed(int k) {
  return Exp(Multiply(ToReal6(k), Ln(kRealTen).value).value).value;
}
Real6 term(int digit, int k) {
  return Multiply(ToReal6(digit), formed(k)).value;
}
Real6 plus(Real6 a, Real6 b) {
  return Add(a, b).value;
}
Real6 minus(Real6 a) {
  return Multiply(a, kRealMinusOne).value;
}
// The exact negative of a positive value, for magnitudes where the multiplication by -1.0
// reports an overflow.
Real6 withSignBit(Real6 a) {
  Real6::Bytes b = a.bytes();
  b[5] |= 0x80;
  return Real6::FromBytes(b);
}

struct Outcome {
  EditCode code = ecEnter;
  std::optional<Real6> value;  // none: the value stays
  double decimal = 0;          // what the stored value is close to
};
Outcome stored(Real6 value, double decimal) {
  return {ecEnter, value, decimal};
}
const Outcome kUnchanged{};
Outcome refused(EditCode code) {
  return {code, std::nullopt, 0};
}

struct RealCase {
  std::string name;
  std::string keys;  // typed before Enter
  Outcome floatField;
  Outcome fixedField;
  Real6 min = RealMin;
  Real6 max = RealMax;
};
// Test names carry the case; a failure names it by its name alone.
void PrintTo(const RealCase& c, std::ostream* os) {
  *os << c.name;
}

const Real6 kBefore = real6(7.25);
constexpr std::uint16_t kWidth = 60;

enum class Editor { Float, Fixed };

class RealInputTest : public FieldTest {
 protected:
  void check(Editor editor, const RealCase& c, const Outcome& expected) {
    SCOPED_TRACE((editor == Editor::Float ? "EditFloat " : "EditFixed ") + c.keys);
    type(c.keys + "{enter}");
    EditCode code = ecChar;
    Real6 value = kBefore;
    TraceCapture capture;
    if (editor == Editor::Float)
      EditFloat(0, 0, 14, kWidth, c.min, c.max, code, value);
    else
      EditFixed(0, 0, 14, kWidth, c.min, c.max, code, value);
    EXPECT_EQ(static_cast<int>(code), static_cast<int>(expected.code));
    EXPECT_EQ(value, expected.value.value_or(kBefore));
    if (expected.value) {
      EXPECT_NEAR(toDouble(value), expected.decimal, std::fabs(expected.decimal) * 1e-9);
    }
    // The field ends showing the value as it now stands.
    const Text shown =
        editor == Editor::Float ? floatText(value, kWidth) : fixedFieldText(value, kWidth);
    const std::vector<std::string> texts = callsNamed(capture.lines(), "OutText");
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.back(), "OutText \"" + std::string(shown.view()) + "\"");
  }
};

class RealInputTableTest : public RealInputTest, public ::testing::WithParamInterface<RealCase> {};

TEST_P(RealInputTableTest, EditFloat) {
  check(Editor::Float, GetParam(), GetParam().floatField);
}
TEST_P(RealInputTableTest, EditFixed) {
  check(Editor::Fixed, GetParam(), GetParam().fixedField);
}

const auto kName = [](const auto& info) { return info.param.name; };

std::vector<RealCase> numbers() {
  const Outcome zero = stored(kRealZero, 0);
  return {
      {"Nothing", "", zero, zero},
      {"LoneMinus", "-", zero, zero},
      {"LonePlus", "+", zero, zero},
      {"LonePoint", ".", zero, zero},
      {"SignAndPoint", "-.", zero, zero},
      // Zero never turns negative: all six bytes zero.
      {"MinusZero", "-0", zero, zero},
      {"FiveWithPoint", "5.", stored(ToReal6(5), 5), stored(ToReal6(5), 5)},
      {"Half", ".5", stored(term(5, -1), 0.5), stored(term(5, -1), 0.5)},
      {"OneAndAHalf", "1.5", stored(plus(ToReal6(1), term(5, -1)), 1.5),
       stored(plus(ToReal6(1), term(5, -1)), 1.5)},
      {"MinusTwoAndAHalf", "-2.5", stored(minus(plus(ToReal6(2), term(5, -1))), -2.5),
       stored(minus(plus(ToReal6(2), term(5, -1))), -2.5)},
      {"Twelve", "12", stored(plus(term(1, 1), ToReal6(2)), 12),
       stored(plus(term(1, 1), ToReal6(2)), 12)},
      {"OneTenth", "0.1", stored(formed(-1), 0.1), stored(formed(-1), 0.1)},
      // Integer and fraction digits are summed apart, each from the left.
      {"IntegerAndFractionSums", "12.34",
       stored(plus(plus(term(1, 1), term(2, 0)), plus(term(3, -1), term(4, -2))), 12.34),
       stored(plus(plus(term(1, 1), term(2, 0)), plus(term(3, -1), term(4, -2))), 12.34)},
      {"ExponentPlus", "1E+5", stored(formed(5), 1E5), kUnchanged},
      {"ExponentMinus", "12E-3", stored(plus(term(1, -2), term(2, -3)), 0.012), kUnchanged},
      {"ExponentMinusZero", "5E-0", stored(ToReal6(5), 5), kUnchanged},
      {"PointBeforeExponent", "1.E1", stored(formed(1), 10), kUnchanged},
      {"FractionTimesTen", ".1E1", stored(ToReal6(1), 1), kUnchanged},
      {"SignedExponentText", "-2E+01", stored(minus(term(2, 1)), -20), kUnchanged},
      // A mantissa of a point alone is zero, whatever the exponent.
      {"PointOnlyMantissa", ".E5", stored(kRealZero, 0), kUnchanged},
  };
}
INSTANTIATE_TEST_SUITE_P(Numbers, RealInputTableTest, ::testing::ValuesIn(numbers()), kName);

// Not numbers: the value stays and the code is ecEnter. EditFloat's exponent part must be
// a whole number and its mantissa must not be empty.
std::vector<RealCase> notNumbers() {
  std::vector<RealCase> cases;
  for (const char* text :
       {"1.2.3", "..",  "1-2",  "--5",   "+-5",     "5-",     "E5",  "E",    "EE",    "-E5", "1E",
        "1E+",   "1E-", "1E5E", "1E--1", "1.2E3.4", "12E3.5", "E.5", "1E1.", "1E+-2", "1E2-"}) {
    std::string name = "Text_";
    for (char c : std::string(text))
      name += std::isdigit(static_cast<unsigned char>(c)) ? c
              : c == '.'                                  ? 'p'
              : c == '+'                                  ? 'P'
              : c == '-'                                  ? 'm'
                                                          : 'E';
    cases.push_back({name, text, kUnchanged, kUnchanged});
  }
  return cases;
}
INSTANTIATE_TEST_SUITE_P(NotNumbers, RealInputTableTest, ::testing::ValuesIn(notNumbers()), kName);

std::vector<RealCase> ranges() {
  const Real6 zero, hundred = ToReal6(100), five = ToReal6(5), minusFive = ToReal6(-5);
  return {
      {"AboveHundred", "101", refused(ecTooLarge), refused(ecTooLarge), zero, hundred},
      {"BelowZero", "-1", refused(ecTooSmall), refused(ecTooSmall), zero, hundred},
      {"Fifty", "50", stored(term(5, 1), 50), stored(term(5, 1), 50), zero, hundred},
      {"LowerBoundIncluded", "-5", stored(minusFive, -5), stored(minusFive, -5), minusFive, five},
      {"UpperBoundIncluded", "5", stored(five, 5), stored(five, 5), minusFive, five},
      {"BelowMinusFive", "-6", refused(ecTooSmall), refused(ecTooSmall), minusFive, five},
      {"JustAboveFive", "5.0001", refused(ecTooLarge), refused(ecTooLarge), minusFive, five},
      {"ExponentAboveFive", "6E0", refused(ecTooLarge), kUnchanged, minusFive, five},
  };
}
INSTANTIATE_TEST_SUITE_P(Ranges, RealInputTableTest, ::testing::ValuesIn(ranges()), kName);

// Beyond the powers the real type can form: a digit at power 38 or above (Exp or the
// multiplication overflows) refuses the text by its sign; a digit below power -38 adds
// zero. Exponent texts are read by the power they denote, however long.
std::vector<RealCase> beyondTheRealType() {
  const std::string ones39 = std::string("1").append(38, '0');  // 1 at power 38
  const std::string nines38 = std::string("9").append(37, '0');
  const std::string tiny = std::string(".").append(38, '0') + "1";   // 1 at power -39
  const std::string small = std::string(".").append(37, '0') + "1";  // 1 at power -38
  const Outcome zero = stored(kRealZero, 0);
  return {
      {"OneE38", "1E38", refused(ecTooLarge), kUnchanged},
      {"MinusOneE38", "-1E38", refused(ecTooSmall), kUnchanged},
      {"ZeroE38", "0E38", zero, kUnchanged},
      {"ZeroE39", "0E39", refused(ecTooLarge), kUnchanged},
      {"OneE39", "1E39", refused(ecTooLarge), kUnchanged},
      {"MinusOneE39", "-1E39", refused(ecTooSmall), kUnchanged},
      {"NineE37", "9E37", stored(term(9, 37), 9E37), kUnchanged},
      // -1.0 times a magnitude from 2^126 would overflow the multiplication.
      {"MinusNineE37", "-9E37", stored(withSignBit(term(9, 37)), -9E37), kUnchanged},
      {"OneEMinus38", "1E-38", stored(formed(-38), 1E-38), kUnchanged},
      {"OneEMinus39", "1E-39", zero, kUnchanged},
      {"TenthEMinus38", "0.1E-38", zero, kUnchanged},
      {"TwoDigitsOneTooSmall", "12E-39", stored(formed(-38), 1E-38), kUnchanged},
      {"ExponentBeyond16Bits", "1E65536", refused(ecTooLarge), kUnchanged},
      {"NegativeExponentBeyond16Bits", "1E-65535", zero, kUnchanged},
      {"ExponentBeyond32Bits", "1E99999999999", refused(ecTooLarge), kUnchanged},
      {"MinusExponentBeyond32Bits", "-1E+4294967297", refused(ecTooSmall), kUnchanged},
      {"TinyBeyond32Bits", "-1E-99999999999", zero, kUnchanged},
      {"FixedDigitAtPower38", ones39, refused(ecTooLarge), refused(ecTooLarge)},
      {"FixedMinusDigitAtPower38", "-" + ones39, refused(ecTooSmall), refused(ecTooSmall)},
      {"FixedDigitsUpToPower37", nines38, stored(term(9, 37), 9E37), stored(term(9, 37), 9E37)},
      {"FixedDigitAtPowerMinus39", tiny, zero, zero},
      {"FixedDigitAtPowerMinus38", small, stored(formed(-38), 1E-38), stored(formed(-38), 1E-38)},
      // A text that is not a number stays one, even when a digit is out of range first.
      {"NotANumberWinsOverOutOfRange", "9.9.9E40", kUnchanged, kUnchanged},
      {"FixedNotANumberWinsOverOutOfRange", ones39 + "0-", kUnchanged, kUnchanged},
  };
}
INSTANTIATE_TEST_SUITE_P(BeyondTheRealType, RealInputTableTest,
                         ::testing::ValuesIn(beyondTheRealType()), kName);

// Steps between two positive Real6 values: consecutive values have consecutive keys.
long long key(Real6 r) {
  const Real6::Bytes& b = r.bytes();
  const long long fraction = static_cast<long long>(b[5] & 0x7F) << 32 |
                             static_cast<long long>(b[4]) << 24 | b[3] << 16 | b[2] << 8 | b[1];
  return static_cast<long long>(b[0]) << 39 | fraction;
}
long long stepsFromNearest(Real6 formed, int k) {
  return key(formed) - key(TextToReal("1E" + std::to_string(k)).value);
}

// One step up from a positive value: the 39 fraction bits count up, carrying into the
// exponent.
Real6 nextAbove(Real6 positive) {
  Real6::Bytes b = positive.bytes();
  for (int i = 1; i <= 4; ++i)
    if (++b[i] != 0) return Real6::FromBytes(b);
  if (++b[5] == 0x80) {
    b[5] = 0;
    ++b[0];
  }
  return Real6::FromBytes(b);
}

// Where the formed powers lie against the Real6 nearest to 10^k, as fieldio.h states it:
// if the number library's last bits change, this says the manual must change with them.
TEST(FormedPowers, LieWhereTheManualSays) {
  EXPECT_EQ(formed(0), kRealOne);
  for (int k = -38; k <= 38; ++k) {
    const long long steps = stepsFromNearest(formed(k), k);
    if (k > 0) {
      EXPECT_GE(steps, 0) << k;
      EXPECT_LE(steps, 85) << k;
    } else if (k < 0) {
      EXPECT_LE(steps, 0) << k;
      EXPECT_GE(steps, -85) << k;
    }
    // The editors form exactly these (at power 38 the power forms, the number does not).
    if (k < 38) {
      EXPECT_EQ(RealAsTyped("1E" + std::to_string(k)).value, formed(k)) << k;
    }
  }
  const std::pair<int, long long> named[] = {
      {1, 1},  {2, 2},  {4, 3},  {5, 8},   {31, 85}, {3, 0},   {6, 0},
      {9, 0},  {12, 0}, {15, 0}, {-1, -1}, {-2, -2}, {-4, -4}, {-28, -85},
      {-3, 0}, {-6, 0}, {-9, 0}, {-12, 0}, {-18, 0}, {-24, 0}, {-36, 0}};
  for (auto [k, steps] : named) EXPECT_EQ(stepsFromNearest(formed(k), k), steps) << k;
  EXPECT_EQ(RealToText(RealAsTyped("10").value, 17, -1, 255).view(), " 1.0000000000E+01");
  EXPECT_EQ(key(nextAbove(ToReal6(100))), key(ToReal6(100)) + 1);
  EXPECT_EQ(key(nextAbove(real6(2 - 0x1p-39))), key(ToReal6(2)));
}

TEST(FormedPowers, RealAsTypedFormsWhatTheEditorsStoreAndRefusesWhatTheyRefuse) {
  const std::pair<const char*, RealError> errors[] = {{"1.2.3", RealError::InvalidArgument},
                                                      {"1E", RealError::InvalidArgument},
                                                      {" 5", RealError::InvalidArgument},
                                                      {"1E39", RealError::Overflow},
                                                      {"-1E38", RealError::Overflow},
                                                      {"", RealError::None},
                                                      {"-0", RealError::None},
                                                      {"-2.5", RealError::None}};
  for (auto [text, error] : errors) EXPECT_EQ(RealAsTyped(text).error, error) << text;
  EXPECT_EQ(RealAsTyped("-0").value, kRealZero);
  EXPECT_EQ(RealAsTyped("-2.5").value, minus(plus(ToReal6(2), term(5, -1))));
}

// A bound equal to a round number with a digit at a power other than 0 refuses that very
// number; the next Real6 beyond it is not enough; the value the field forms for it is.
std::vector<RealCase> roundBounds() {
  const Real6 hundred = ToReal6(100), asTyped = RealAsTyped("100").value;
  const Real6 half = real6(0.5), halfAsTyped = RealAsTyped("0.5").value;
  const Outcome hundredStored = stored(asTyped, 100), halfStored = stored(halfAsTyped, 0.5);
  return {
      {"HundredAgainstAMaximumOf100", "100", refused(ecTooLarge), refused(ecTooLarge), RealMin,
       hundred},
      {"HundredAgainstTheNextReal6Above100", "100", refused(ecTooLarge), refused(ecTooLarge),
       RealMin, nextAbove(hundred)},
      {"HundredAgainstItsFormedValue", "100", hundredStored, hundredStored, RealMin, asTyped},
      {"HundredWithAPointAgainstItsFormedValue", "100.0", hundredStored, hundredStored, RealMin,
       asTyped},
      {"HundredWithAnExponentAgainstItsFormedValue", "1E2", hundredStored, kUnchanged, RealMin,
       asTyped},
      {"JustAboveHundredAgainstItsFormedValue", "100.0000001", refused(ecTooLarge),
       refused(ecTooLarge), RealMin, asTyped},
      {"MinusHundredAgainstAMinimumOfMinus100", "-100", refused(ecTooSmall), refused(ecTooSmall),
       ToReal6(-100), RealMax},
      {"MinusHundredAgainstItsFormedValue", "-100", stored(RealAsTyped("-100").value, -100),
       stored(RealAsTyped("-100").value, -100), RealAsTyped("-100").value, RealMax},
      {"HalfAgainstAMinimumOfHalf", ".5", refused(ecTooSmall), refused(ecTooSmall), half, RealMax},
      {"HalfAgainstItsFormedValue", "0.5", halfStored, halfStored, halfAsTyped, RealMax},
  };
}
INSTANTIATE_TEST_SUITE_P(RoundBounds, RealInputTableTest, ::testing::ValuesIn(roundBounds()),
                         kName);

TEST_F(RealInputTest, LeavingKeysKeepTheValueAndRepaintIt) {
  for (const char* key : {"{esc}", "{down}", "{up}", "{left}", "{right}"}) {
    for (Editor editor : {Editor::Float, Editor::Fixed}) {
      type(std::string("12") + key);
      EditCode code = ecChar;
      Real6 value = kBefore;
      TraceCapture capture;
      if (editor == Editor::Float)
        EditFloat(0, 0, 14, 7, RealMin, RealMax, code, value);
      else
        EditFixed(0, 0, 14, 7, RealMin, RealMax, code, value);
      EXPECT_EQ(value, kBefore) << key;
      EXPECT_NE(code, ecEnter) << key;
      const std::vector<std::string> texts = callsNamed(capture.lines(), "OutText");
      EXPECT_EQ(texts.back(),
                editor == Editor::Float ? "OutText \"7.250E0\"" : "OutText \" 7.2500\"")
          << key;
    }
  }
}

// The field takes at most width characters: the eighth digit is dropped.
TEST_F(RealInputTest, TakesAtMostWidthCharacters) {
  type("12345678{enter}");
  EditCode code = ecChar;
  Real6 value = kBefore;
  EditFixed(0, 0, 14, 7, RealMin, RealMax, code, value);
  EXPECT_EQ(code, ecEnter);
  EXPECT_NEAR(toDouble(value), 1234567, 1e-3);
}

}  // namespace
}  // namespace feldwerk
