// The whole-number fields: show and edit 16-bit signed, 32-bit signed and 16-bit unsigned
// values in fields as wide as each type's longest decimal text.
//
// Relies on the text editor for typing, on the number conversions for IntToText,
// TextToReal and TextToInt, and on the exact conversion of 32-bit values to Real6 and
// the exact Real6 comparison for the range test. The range test runs on the real value
// of the text, so a number that does not fit the type (40000 in a 16-bit field) never
// reaches the integer conversion; every 16- and 32-bit value converts to Real6 exactly,
// so the test is exact at the limits.
//
// A text within the range that is no whole number (12.5, 1E3, 5-) keeps the caller's
// value: only a whole number, an empty text or a lone sign (both read as 0) is stored.
// One body serves the three types (a template over the type, its width taken from its
// limits); the public functions only name the type.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <string_view>

#include <feldwerk/convert.h>
#include <feldwerk/fieldio.h>
#include <feldwerk/graph.h>
#include <feldwerk/real6.h>
#include <feldwerk/screen_text.h>

namespace feldwerk {
namespace {

// The decimal length of value: its digits, and "-" for a negative value.
constexpr std::uint16_t decimalLength(std::int64_t value) {
  std::uint16_t length = value < 0 ? 2 : 1;
  for (; value <= -10 || value >= 10; value /= 10) ++length;
  return length;
}

// Field width and number text capacity of a type: the length of its longest text.
template <typename Whole>
constexpr std::uint16_t kWidth = std::max(decimalLength(std::numeric_limits<Whole>::min()),
                                          decimalLength(std::numeric_limits<Whole>::max()));
static_assert(kWidth<std::int16_t> == 6);   // -32768
static_assert(kWidth<std::int32_t> == 11);  // -2147483648
static_assert(kWidth<std::uint16_t> == 5);  // 65535

template <typename Whole>
void showWhole(std::uint16_t x, std::uint16_t y, std::uint16_t bkColor, Whole value) {
  ShowField(x, y, bkColor, kWidth<Whole>,
            IntToText(value, 0, static_cast<std::uint8_t>(kWidth<Whole>)));
}

constexpr bool readsAsZero(std::string_view text) {
  return text.empty() || text == "+" || text == "-";
}

// Runs the field and, after Enter, tests the typed text against min and max. Returns
// true and sets accepted when a value is to be stored.
bool readWhole(std::uint16_t x, std::uint16_t y, std::uint16_t colour, std::uint16_t width,
               std::int32_t min, std::int32_t max, EditCode& code, std::int32_t& accepted) {
  Text typed;
  EditString(x, y, colour, width, NumChars, code, typed);
  if (code != ecEnter) return false;

  // A text TextToReal rejects delivers 0, which is then what the range test sees.
  const Real6 real = TextToReal(typed).value;
  if (Greater(ToReal6(min), real)) code = ecTooSmall;
  if (Less(ToReal6(max), real)) code = ecTooLarge;
  if (code != ecEnter) return false;

  const IntParse whole = TextToInt(typed);
  if (whole.errorPos == 0) {
    accepted = whole.value;
    return true;
  }
  if (readsAsZero(typed)) {
    accepted = 0;
    return true;
  }
  return false;
}

// The edit of every whole-number type. The background colour is read before the field
// runs, as its closing paint needs it. Every value of the three types is a 32-bit signed
// value; one that passed the range test fits the type.
template <typename Whole>
void editWhole(std::uint16_t x, std::uint16_t y, std::uint16_t colour, Whole min, Whole max,
               EditCode& code, Whole& value) {
  const auto bk = static_cast<std::uint16_t>(GetBkColor());
  NoteFieldStarted(FieldKind::Whole, min, max);
  std::int32_t accepted = 0;
  if (readWhole(x, y, colour, kWidth<Whole>, min, max, code, accepted))
    value = static_cast<Whole>(accepted);
  showWhole(x, y, bk, value);
  NoteFieldEnded(code);
}

}  // namespace

void ShowInteger(std::uint16_t x, std::uint16_t y, std::uint16_t bkColor, std::int16_t value) {
  showWhole(x, y, bkColor, value);
}

void ShowLongInt(std::uint16_t x, std::uint16_t y, std::uint16_t bkColor, std::int32_t value) {
  showWhole(x, y, bkColor, value);
}

void ShowWord(std::uint16_t x, std::uint16_t y, std::uint16_t bkColor, std::uint16_t value) {
  showWhole(x, y, bkColor, value);
}

void EditInteger(std::uint16_t x, std::uint16_t y, std::uint16_t colour, std::int16_t min,
                 std::int16_t max, EditCode& code, std::int16_t& value) {
  editWhole(x, y, colour, min, max, code, value);
}

void EditLongInt(std::uint16_t x, std::uint16_t y, std::uint16_t colour, std::int32_t min,
                 std::int32_t max, EditCode& code, std::int32_t& value) {
  editWhole(x, y, colour, min, max, code, value);
}

void EditWord(std::uint16_t x, std::uint16_t y, std::uint16_t colour, std::uint16_t min,
              std::uint16_t max, EditCode& code, std::uint16_t& value) {
  editWhole(x, y, colour, min, max, code, value);
}

}  // namespace feldwerk
