// The screen's texts as a reader meets them: a model built from the reports of
// <feldwerk/screen_text.h>, kept as the screen changes, for a display that mirrors the
// screen outside its pixels (the browser page's accessible layer).
//
// A text stays until something is drawn over it: a bar or another text that covers the
// middle of its box, or the screen's opening. Texts come out in reading order, top to
// bottom and, along a row, left to right. While a field is edited the model knows its
// kind, bounds and bar, its label (the nearest text drawn to the left of the bar on the
// same row, as a sighted reader takes it) and its value (the text inside the bar). When
// it ends, the model words what happened, in short English, for a live region.
//
// Pure code: no drawing, no I/O, so it is tested on every build. Texts arrive as code
// page 437 bytes and are kept as UTF-8.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <feldwerk/screen_text.h>

namespace feldwerk {

struct LayerText {
  ScreenArea box;
  std::string text;  // UTF-8
};

struct LayerField {
  bool open = false;    // an editor runs
  bool placed = false;  // its bar is known
  FieldKind kind = FieldKind::Text;
  double min = 0, max = 0;
  ScreenArea bar;
};

class TextLayer {
 public:
  // The reports, as <feldwerk/screen_text.h> gives them.
  void text(ScreenArea box, std::string_view cp437);
  void painted(ScreenArea area);
  void clear();
  void fieldStarted(FieldKind kind, double min, double max);
  void fieldBar(ScreenArea bar);
  void fieldEnded(std::uint8_t code);

  // The texts, in reading order. While a field is edited, what lies inside its bar is
  // its value and not among them.
  std::vector<const LayerText*> readingOrder() const;
  const LayerField& field() const { return field_; }
  // Where the field being edited stands in order (readingOrder()): how many of its
  // texts a reader meets before it.
  std::size_t fieldPlace(const std::vector<const LayerText*>& order) const;
  std::string fieldLabel() const;
  std::string fieldValue() const;
  // The announcements made since the last call, oldest first, each once.
  std::vector<std::string> takeAnnouncements();

  // Whether anything changed since the last call.
  bool takeChanged();

 private:
  const LayerText* inside(const ScreenArea& area) const;
  std::string labelFor(const ScreenArea& bar) const;

  std::vector<LayerText> texts_;  // in the order drawn
  LayerField field_;
  std::string label_;  // the label of the field that runs, as it was when it started
  std::vector<std::string> said_;
  bool changed_ = false;
};

// The words for a field that ended with code (1 to 9): "INTEGER-Eingabe: 4711 taken.",
// "INTEGER-Eingabe: too large: at most 32767; the value stays 0." The label may be empty.
std::string FieldEndWords(const LayerField& field, std::string_view label, std::uint8_t code,
                          std::string_view value);

}  // namespace feldwerk
