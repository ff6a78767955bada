// The test screen: character grid, title banner, circles, rectangles, a three-dimensional
// bar and a short animation of pie slices with a beep.
//
// The filled figures take their fill from the last field painted: ShowField leaves solid
// fill in its background colour, so the bar and the slices are filled with colour 0 (Black).
#include <feldwerk/console.h>
#include <feldwerk/graph.h>

#include "demo/demo.h"

namespace feldwerk::demo {

namespace {

// 21 + 4 + 20 characters: the banner fills its 45-character field exactly.
constexpr std::string_view kBanner = "Feldwerk Test-Routine    (c) feldwerk project";
static_assert(kBanner.size() == 45);

void drawGrid(const Screen& s) {
  SetColor(Cyan);
  SetLineStyle(lineDotted, 1, 1);
  for (int i = 1; i <= 25; ++i) Line(0, s.row(i), GetMaxX(), s.row(i));
  Rectangle(0, 0, GetMaxX(), GetMaxY());
  SetLineStyle(lineSolid, 1, 1);  // in force for every later figure
  for (int i = 1; i <= 80; ++i) Line(s.column(i), 0, s.column(i), GetMaxY());
}

void drawFigures(const Screen& s) {
  SetColor(s.colour(Yellow));
  for (int i = 1; i <= 30; ++i) Circle(s.column(12) + i, s.row(14) + i, 40);

  SetColor(s.colour(LightGreen));
  for (int i = 1; i <= 30; i += 2)
    Rectangle(s.column(37) + i, s.row(14) + i, s.column(62) + i, s.row(21) + i);

  SetColor(s.colour(LightBlue));
  Bar3D(s.column(12), s.row(12), s.column(62), s.row(9), 50, true);
}

// Five passes; in each the slice's open wedge narrows from 60 to 30 to 10 degrees, then
// closes, with a 50 Hz tone during the last step.
void animate(const Screen& s) {
  for (int i = 1; i <= 10; i += 2) {
    const std::int16_t x = static_cast<std::int16_t>(s.column(i) + s.column(12));
    const std::int16_t y = static_cast<std::int16_t>(s.row(5));
    SetColor(s.colour(Red));
    PieSlice(x, y, 30, 330, 40);
    WaitMs(100);
    PieSlice(x, y, 15, 345, 40);
    WaitMs(100);
    PieSlice(x, y, 5, 355, 40);
    WaitMs(100);
    ToneOn(50);
    PieSlice(x, y, 0, 361, 40);
    WaitMs(100);
    ToneOff();
    ShowField(static_cast<std::uint16_t>(x + 8), static_cast<std::uint16_t>(y), Black, 13,
              "Was soll das?");
  }
}

}  // namespace

Screen CellSize(bool cga) {
  Screen s;
  s.cellW = static_cast<std::int16_t>((GetMaxX() + 1) / 80);
  s.cellH = GetMaxY() > 200 ? 14 : 8;
  s.cga = cga;
  return s;
}

void DrawTestScreen(const Screen& s, Values& values) {
  if (!s.cga) drawGrid(s);
  SetColor(s.colour(Magenta));

  values = Values{};

  SetTextStyle(fontSans, 0, 2);
  ShowField(s.column(1), s.row(1), Black, 45, kBanner);
  SetTextStyle(fontBitmap, 0, 1);  // the test rows' font

  drawFigures(s);
  animate(s);
  SetColor(s.colour(Cyan));  // the text colour of the test rows
}

}  // namespace feldwerk::demo
