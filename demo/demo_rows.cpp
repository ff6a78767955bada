// The six test rows, one per field type, and the four closing lines.
//
// Each row: input label, the editor (the only wait for the user), output label, the
// value as it now stands, and the edit code in the status field. The program never looks
// at the code: every way out of a field leads to the next row.
#include <feldwerk/graph.h>

#include "demo/demo.h"

namespace feldwerk::demo {

namespace {

constexpr std::uint16_t kLabelBk = White;
constexpr std::uint16_t kHighlight = Yellow;
constexpr std::uint16_t kOutputBk = Yellow;
constexpr std::uint16_t kStatusBk = Red;

// What every row has around its editor and its output.
template <class Edit, class Show>
void testRow(const Screen& s, Values& v, int r, std::string_view inputLabel,
             std::string_view outputLabel, Edit edit, Show show) {
  const std::uint16_t y = s.row(r);
  ShowField(s.column(1), y, kLabelBk, 15, inputLabel);
  edit(s.column(18), y);
  ShowField(s.column(31), y, kLabelBk, 15, outputLabel);
  show(s.column(50), y);
  ShowField(s.column(64), y, kLabelBk, 6, "Status");
  ShowInteger(s.column(73), y, kStatusBk,
              static_cast<std::int16_t>(static_cast<std::uint16_t>(v.status)));
}

}  // namespace

void RunTestRows(const Screen& s, Values& v) {
  testRow(
      s, v, 4, "INTEGER-Eingabe", "INTEGER-Ausgabe",
      [&](auto x, auto y) { EditInteger(x, y, kHighlight, IntMin, IntMax, v.status, v.intVal); },
      [&](auto x, auto y) { ShowInteger(x, y, kOutputBk, v.intVal); });
  testRow(
      s, v, 5, "LONGINT-Eingabe", "LONGINT-Ausgabe",
      [&](auto x, auto y) { EditLongInt(x, y, kHighlight, LongMin, LongMax, v.status, v.longVal); },
      [&](auto x, auto y) { ShowLongInt(x, y, kOutputBk, v.longVal); });
  testRow(
      s, v, 6, "WORD-Eingabe   ", "WORD-Ausgabe   ",
      [&](auto x, auto y) { EditWord(x, y, kHighlight, WordMin, WordMax, v.status, v.wordVal); },
      [&](auto x, auto y) { ShowWord(x, y, kOutputBk, v.wordVal); });
  testRow(
      s, v, 7, "Fixkom.-Eingabe", "Fixkom.-Ausgabe",
      [&](auto x, auto y) {
        EditFixed(x, y, kHighlight, 7, RealMin, RealMax, v.status, v.realVal);
      },
      [&](auto x, auto y) { ShowFixed(x, y, kOutputBk, 10, v.realVal); });
  testRow(
      s, v, 8, "Float.-Eingabe ", "Float.-Ausgabe ",
      [&](auto x, auto y) {
        EditFloat(x, y, kHighlight, 7, RealMin, RealMax, v.status, v.realVal);
      },
      [&](auto x, auto y) { ShowFloat(x, y, kOutputBk, 10, v.realVal); });
  testRow(
      s, v, 9, "STRING-Eingabe ", "STRING-Ausgabe ",
      [&](auto x, auto y) { EditString(x, y, kHighlight, 7, TextChars, v.status, v.strVal); },
      [&](auto x, auto y) { ShowField(x, y, kOutputBk, 7, v.strVal); });

  // Closing texts, in the same colours in the CGA case.
  SetTextStyle(fontTriplex, 0, 2);
  SetColor(White);
  ShowField(s.column(6), s.row(18), Green, 36, "Klar, was gemischte Text-Ein/Ausgabe");
  SetColor(Magenta);
  ShowField(s.column(12), s.row(21), LightGreen, 22, "im Grafikmodus ist ?!!");
  SetTextStyle(fontSmall, 0, 4);
  // Both lines are one character longer than their fields.
  ShowField(s.column(1), s.row(24), Black, 62,
            "P.S.: Das Unterlaengen tw. zu lang sind, habe ich auch gesehen!");
  ShowField(s.column(50), s.row(24), Black, 34, "Soll sich doch wer anderer spielen!");
}

}  // namespace feldwerk::demo
