// The demo program's parts and the state they share for the whole run.
//
// The program runs one fixed sequence: start-up and the test screen (demo_screen.cpp),
// the six test rows and the closing texts (demo_rows.cpp), the final wait and shutdown
// (main.cpp). Every position on the screen is a multiple of the character cell.
#pragma once

#include <cstdint>

#include <feldwerk/fieldio.h>
#include <feldwerk/graph.h>

namespace feldwerk::demo {

// The character cell and the CGA case, fixed once graphics mode is on.
struct Screen {
  std::int16_t cellW = 8;   // (GetMaxX + 1) div 80
  std::int16_t cellH = 14;  // 14 on screens taller than 201 lines, else 8
  bool cga = false;         // two-colour CGA mode: every drawing colour is White (15)

  std::uint16_t column(int c) const { return static_cast<std::uint16_t>(c * cellW); }
  std::uint16_t row(int r) const { return static_cast<std::uint16_t>(r * cellH); }
  // A decoration colour, or White in the CGA case.
  std::int16_t colour(Colour c) const { return cga ? White : c; }
};

// The values under test, edited by the rows.
struct Values {
  EditCode status = ecChar;
  std::int16_t intVal = 27;
  std::int32_t longVal = 7;
  std::uint16_t wordVal = 1988;
  Real6 realVal;  // shared by the fixed-point row and the exponent row
  Text strVal = "Vorgabe";
};

Screen CellSize(bool cga);
// Grid, banner, circles, rectangles, three-dimensional bar and the animation; sets the
// starting values and leaves the drawing colour of the test rows in force.
void DrawTestScreen(const Screen& screen, Values& values);
// The six rows, each edited once, then the four closing lines.
void RunTestRows(const Screen& screen, Values& values);

}  // namespace feldwerk::demo
