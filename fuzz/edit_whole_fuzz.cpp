// Fuzz target: EditInteger, EditLongInt and EditWord on arbitrary key streams, ranges,
// values, positions, colours, fonts and screen modes.
//
// Input: a screen mode, a text style and drawing colour, the position, the highlight
// colour, the editor, minimum, maximum and value (four bytes each, cut to the type),
// whether the stream ends in Enter or Esc, then the keys. The outcome is checked against
// the field module's rules applied to the text the keys typed: the range test on the text's
// real value (TextToReal, fuzzed on its own), then the whole number it spells; the value
// changes only on Enter. Every pixel painted lies in the field; the last paint shows the
// value as it now stands.
#include <cstddef>
#include <cstdint>

#include <feldwerk/convert.h>

#include "fuzz/headless_screen.h"

using namespace feldwerk;
using namespace feldwerk::fuzz;

namespace {

enum class Kind { Integer, LongInt, Word };

struct Field {
  std::uint16_t width;
  std::int32_t min, max, value;  // in the type's range, widened
};

// What the field does with the keys, by the module's manual.
struct Outcome {
  EditCode code;
  std::int32_t value;
};
Outcome expectedOutcome(const TypedField& typed, const Field& f, Kind kind) {
  if (typed.code != ecEnter) return {typed.code, f.value};
  const Real6 real = TextToReal(typed.text).value;  // 0 when it is no number
  EditCode code = ecEnter;
  if (Greater(ToReal6(f.min), real)) code = ecTooSmall;
  if (Less(ToReal6(f.max), real)) code = ecTooLarge;
  if (code != ecEnter) return {code, f.value};
  const IntParse whole = TextToInt(typed.text);
  const std::string_view t = typed.text.view();
  if (whole.errorPos != 0) return {code, t.empty() || t == "+" || t == "-" ? 0 : f.value};
  // A 16-bit field keeps the low 16 bits.
  if (kind == Kind::Integer) return {code, static_cast<std::int16_t>(whole.value)};
  if (kind == Kind::Word) return {code, static_cast<std::uint16_t>(whole.value)};
  return {code, whole.value};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  InputReader in(data, size);
  Framebuffer& fb = screen(in.u8());
  const bool costly = chooseTextStyle(in);
  const Placement at = choosePlacement(in);
  const std::uint16_t colour = in.u16();
  const auto kind = static_cast<Kind>(in.u8() % 3);
  const std::uint32_t min = in.u32(), max = in.u32(), value = in.u32();
  const bool endWithEnter = in.flag();

  Field f{};
  switch (kind) {
    case Kind::Integer:
      f = {6, static_cast<std::int16_t>(min), static_cast<std::int16_t>(max),
           static_cast<std::int16_t>(value)};
      break;
    case Kind::LongInt:
      f = {11, static_cast<std::int32_t>(min), static_cast<std::int32_t>(max),
           static_cast<std::int32_t>(value)};
      break;
    case Kind::Word:
      f = {5, static_cast<std::uint16_t>(min), static_cast<std::uint16_t>(max),
           static_cast<std::uint16_t>(value)};
      break;
  }

  const std::vector<std::int16_t> keys =
      queueKeys(in.rest(), endWithEnter, keysFor(costly, f.width));
  const TypedField typed = typeInto(keys, NumChars, f.width);
  const Outcome expected = expectedOutcome(typed, f, kind);

  const ScreenWatch watch(fb);
  auto code = static_cast<EditCode>(0xEE);
  std::int32_t now = 0;
  const auto bk = static_cast<std::uint16_t>(GetBkColor());
  switch (kind) {
    case Kind::Integer: {
      auto v = static_cast<std::int16_t>(f.value);
      EditInteger(at.x, at.y, colour, static_cast<std::int16_t>(f.min),
                  static_cast<std::int16_t>(f.max), code, v);
      now = v;
      break;
    }
    case Kind::LongInt: {
      std::int32_t v = f.value;
      EditLongInt(at.x, at.y, colour, f.min, f.max, code, v);
      now = v;
      break;
    }
    case Kind::Word: {
      auto v = static_cast<std::uint16_t>(f.value);
      EditWord(at.x, at.y, colour, static_cast<std::uint16_t>(f.min),
               static_cast<std::uint16_t>(f.max), code, v);
      now = v;
      break;
    }
  }

  checkKeysLeft(typed, keys);
  FUZZ_CHECK(code == expected.code && now == expected.value,
             "field %d, range %d..%d, value %d, typed \"%.*s\" with code %d: gave code %d and %d, "
             "expected code %d and %d",
             static_cast<int>(kind), f.min, f.max, f.value, static_cast<int>(typed.text.size()),
             typed.text.data(), typed.code, code, now, expected.code, expected.value);
  const Box box = at.checked ? fieldBox(at, f.width, f.width) : watch.changedRows();
  watch.expectFinalPaint(
      [&] {
        if (kind == Kind::Integer) ShowInteger(at.x, at.y, bk, static_cast<std::int16_t>(now));
        if (kind == Kind::LongInt) ShowLongInt(at.x, at.y, bk, now);
        if (kind == Kind::Word) ShowWord(at.x, at.y, bk, static_cast<std::uint16_t>(now));
      },
      box, "a whole-number field");
  watch.expectChangesWithin(box, "a whole-number field");
  return 0;
}
