// Fuzz target: EditString on arbitrary key streams, character sets, widths, positions,
// colours, fonts and screen modes.
//
// Input: a screen mode, a text style and drawing colour, the position, the width, the
// highlight colour, whether the stream ends in Enter or Esc, the 32 bytes of the allowed
// set, the caller's text (a length byte and its characters, at most 24 of them in a
// costly style), then the keys. Checks: the
// field is left at the first leaving key with its code, the caller's text changes only on
// Enter and then to what the keys typed, never more characters than the width; every
// pixel painted lies in the field; the last paint shows the caller's text.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "fuzz/headless_screen.h"

using namespace feldwerk;
using namespace feldwerk::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  InputReader in(data, size);
  Framebuffer& fb = screen(in.u8());
  const bool costly = chooseTextStyle(in);
  const Placement at = choosePlacement(in);
  const std::uint16_t rawWidth = in.u16();
  const std::uint16_t width = at.checked ? rawWidth % 280 : rawWidth;
  const std::uint16_t colour = in.u16();  // any: a refused one leaves the fill in force
  const bool endWithEnter = in.flag();
  CharSet allowed;
  const std::string_view members = in.bytes(32);
  for (std::size_t i = 0; i < members.size(); ++i)
    for (int bit = 0; bit < 8; ++bit)
      if (static_cast<std::uint8_t>(members[i]) >> bit & 1)
        allowed.insert(static_cast<std::uint8_t>(i * 8 + bit));
  // In a costly style (chooseTextStyle) the caller's text is cut to its first 24
  // characters: every paint of the field draws it, and longer is no different there.
  const std::string_view callersText = in.bytes(in.u8());
  Text text(costly ? callersText.substr(0, 24) : callersText);
  const Text callers = text;

  const std::size_t limit = std::min<std::size_t>(width, Text::kCapacity);
  const std::vector<std::int16_t> keys =
      queueKeys(in.rest(), endWithEnter, keysFor(costly, std::max(limit, callers.size())));
  const TypedField typed = typeInto(keys, allowed, limit);

  const ScreenWatch watch(fb);
  auto code = static_cast<EditCode>(0xEE);
  EditString(at.x, at.y, colour, width, allowed, code, text);

  checkKeysLeft(typed, keys);
  FUZZ_CHECK(code == typed.code, "left with code %d, the keys say %d", code, typed.code);
  if (code == ecEnter) {
    FUZZ_CHECK(text == typed.text, "Enter gave a text of %zu characters, the keys typed %zu",
               text.size(), typed.text.size());
    FUZZ_CHECK(text.size() <= limit, "%zu characters in a field of width %u", text.size(), width);
  } else {
    FUZZ_CHECK(text == callers, "left with code %d, but the caller's text changed", code);
  }
  const Box box =
      at.checked ? fieldBox(at, width, std::max(limit, callers.size())) : watch.changedRows();
  watch.expectFinalPaint(
      [&] { ShowField(at.x, at.y, static_cast<std::uint16_t>(GetBkColor()), width, text); }, box,
      "EditString");
  watch.expectChangesWithin(box, "EditString");
  return 0;
}
