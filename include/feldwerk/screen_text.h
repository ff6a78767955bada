// The screen's texts and the field being edited, as reports for a display that mirrors
// them outside the pixels (the browser page's accessible layer over its canvas).
//
// The graphics library reports every text that OutText draws (with the box it covers),
// every area that Bar and Bar3D paint over, and the screen's opening and closing; the
// field module reports each editor's start (its kind and bounds), the bar of the open
// field, and its end (the edit code, once the field shows its value again). These are the
// same calls that the trace records, so no program changes for a listener.
//
// One listener at a time, set by a display while its screen is open; with none (the
// default, and on every display but the browser's) each report costs one test of a
// pointer. A listener is called on the program's thread in the middle of drawing: it must
// not call the graphics library or the console, and it must not throw.
//
// A field editor that runs another (the whole-number and real editors run EditString) is
// one field: only the outermost start and end are reported.
#pragma once

#include <cstdint>
#include <string_view>

namespace feldwerk {

enum class FieldKind : std::uint8_t {
  Whole,  // INTEGER, LONGINT, WORD: min and max are the bounds
  Real,   // fixed-point and exponent notation: min and max are the bounds
  Text,   // min 0, max the number of characters
};

// A rectangle of screen pixels, both corners included.
struct ScreenArea {
  int left = 0, top = 0, right = 0, bottom = 0;
};

struct ScreenTextListener {
  // text (code page 437 bytes, never empty) was drawn in box.
  void (*text)(ScreenArea box, std::string_view text);
  // area was filled (Bar, Bar3D).
  void (*painted)(ScreenArea area);
  // The screen opened or closed: nothing drawn before stays.
  void (*cleared)();
  // An editor started.
  void (*fieldStarted)(FieldKind kind, double min, double max);
  // The open field's bar, before its first key.
  void (*fieldBar)(ScreenArea bar);
  // The editor ended with this edit code (1 to 9) and the field shows its value again.
  void (*fieldEnded)(std::uint8_t code);
};

// Sets the listener (nullptr: none). The table must live while it is set.
void ListenToScreenText(const ScreenTextListener* listener);

// The reports of the field module.
void NoteFieldStarted(FieldKind kind, double min, double max);
void NoteFieldBar(ScreenArea bar);
void NoteFieldEnded(std::uint8_t code);

}  // namespace feldwerk
