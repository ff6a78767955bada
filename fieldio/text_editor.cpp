// EditString: the editing loop behind every input field.
//
// Relies on the key reader for classified keys, on the graphics library for the open
// field's paint (GetBkColor, TextWidth, TextHeight, GetTextSettings and SetFillStyle once
// on entry; Bar, TextWidth, MoveTo, OutText after every accepted key) and on ShowField
// for the closing paint. The metrics are measured once per call; the open field takes
// its cell height from "!", the closing paint from "Y", as the painter always does.
//
// It reports its start, its bar and its end (<feldwerk/screen_text.h>) for a display that
// mirrors the screen; the editors that run it report their own kind and bounds first.
//
// Characters are only appended at the end and removed from the end: there is no cursor
// inside the text, and the left and right keys leave the field. The repaint does not
// erase what an over-wide text drew left of the bar in an earlier paint.
#include <algorithm>

#include <feldwerk/fieldio.h>
#include <feldwerk/graph.h>
#include <feldwerk/screen_text.h>

#include "fieldio/field_geometry.h"
#include "fieldio/key_reader.h"

namespace feldwerk {
namespace {

constexpr bool leavesField(EditCode code) {
  return code == ecEscape || code == ecEnter || code == ecLeft || code == ecRight || code == ecUp ||
         code == ecDown;
}

}  // namespace

void EditString(std::uint16_t x, std::uint16_t y, std::uint16_t colour, std::uint16_t width,
                CharSet allowed, EditCode& code, Text& text) {
  using namespace fieldgeom;
  NoteFieldStarted(FieldKind::Text, 0, width);
  Text edit;
  // The edit text cannot hold more than its capacity, whatever width says.
  const auto limit = static_cast<std::uint16_t>(std::min<std::size_t>(width, Text::kCapacity));
  EditCode current = ecChar;
  const auto bk = static_cast<std::uint16_t>(GetBkColor());
  const auto cw = static_cast<std::uint16_t>(TextWidth("9"));
  const auto chh = static_cast<std::uint16_t>(TextHeight("!"));
  TextSettings settings;
  GetTextSettings(settings);
  SetFillStyle(fillSolid, static_cast<std::int16_t>(colour));
  const std::int16_t offset = verticalOffset(settings.font, settings.charSize);
  const std::int16_t left = coord(x);
  const std::int16_t top = coord(y);
  const std::int16_t right = coord(barRight(x, width, cw));
  const std::int16_t bottom = coord(static_cast<std::uint16_t>(y + chh));
  const std::int16_t textY = coord(textTop(y, offset));
  NoteFieldBar(ScreenArea{std::min(left, right), std::min(top, bottom), std::max(left, right),
                          std::max(top, bottom)});

  std::uint8_t ch = 0;
  for (;;) {
    Bar(left, top, right, bottom);
    const auto editWidth = static_cast<std::uint16_t>(TextWidth(edit));
    MoveTo(coord(textLeft(x, width, cw, editWidth)), textY);
    OutText(edit);

    GetEditKey(ch, allowed, current);
    if (current == ecChar && edit.size() < limit) edit.push_back(static_cast<char>(ch));
    if (current == ecBackspace) edit.pop_back();
    if (leavesField(current)) break;
  }

  if (current == ecEnter) text = edit;
  code = current;
  ShowField(x, y, bk, width, text);
  NoteFieldEnded(code);
}

}  // namespace feldwerk
