// ShowField: the one place where the module turns text into pixels.
//
// Relies on the graphics library for measuring (TextWidth, TextHeight, GetTextSettings)
// and drawing (SetFillStyle, Bar, MoveTo, OutText), in exactly that published order. The
// metrics are measured on every call, so a change of font or size between calls takes
// effect at once. Nothing is checked: a refused fill colour leaves the previous fill in
// force, and a text wider than its field is drawn past the field's left edge.
#include <feldwerk/fieldio.h>
#include <feldwerk/graph.h>

#include "fieldio/field_geometry.h"

namespace feldwerk {

void ShowField(std::uint16_t x, std::uint16_t y, std::uint16_t bkColor, std::uint16_t width,
               Text text) {
  using namespace fieldgeom;
  const auto cw = static_cast<std::uint16_t>(TextWidth("9"));
  const auto chh = static_cast<std::uint16_t>(TextHeight("Y"));
  SetFillStyle(fillSolid, static_cast<std::int16_t>(bkColor));
  TextSettings settings;
  GetTextSettings(settings);
  const std::int16_t offset = verticalOffset(settings.font, settings.charSize);
  Bar(coord(x), coord(y), coord(barRight(x, width, cw)),
      coord(static_cast<std::uint16_t>(y + chh)));
  const auto textWidth = static_cast<std::uint16_t>(TextWidth(text));
  MoveTo(coord(textLeft(x, width, cw, textWidth)), coord(textTop(y, offset)));
  OutText(text);
}

}  // namespace feldwerk
