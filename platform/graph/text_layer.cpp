// TextLayer: the screen's texts in reading order, the field being edited and the words
// for its end (text_layer.h).
//
// "Covered" is decided by a text box's middle point: the bar of a field covers the text
// drawn in it, and never the label that ends a few pixels to its left; a text drawn over
// an earlier one in the same place (a field repainted) replaces it. A text partly hidden
// under a figure stays, for its letters can still be read.
#include "platform/graph/text_layer.h"

#include <algorithm>
#include <cmath>

#include "platform/keyboard/cp437.h"
#include "platform/keyboard/utf8_codec.h"

namespace feldwerk {
namespace {

bool holdsMiddleOf(const ScreenArea& area, const ScreenArea& box) {
  // Twice the middle, so that no half pixel is lost.
  const int x2 = box.left + box.right, y2 = box.top + box.bottom;
  return x2 >= 2 * area.left && x2 <= 2 * area.right && y2 >= 2 * area.top && y2 <= 2 * area.bottom;
}

std::string utf8Of(std::string_view cp437) {
  std::string out;
  out.reserve(cp437.size());
  for (char c : cp437) {
    char bytes[4];
    const std::size_t n = EncodeUtf8(Cp437ToUnicode(static_cast<std::uint8_t>(c)), bytes);
    out.append(bytes, n);
  }
  return out;
}

// A bound as a person reads it: whole numbers in full, reals in at most seven digits in
// the fields' own exponent notation (1.5E38). Written out here rather than with printf,
// whose floating-point half would be the largest part of this code in the web build.
std::string boundText(FieldKind kind, double bound) {
  if (kind != FieldKind::Real || bound == 0) return std::to_string(std::llround(bound));
  std::string text = bound < 0 ? "-" : "";
  // The magnitude as m * 10^exponent with 1 <= m < 10; seven digits do not feel the
  // rounding of the steps.
  double m = bound < 0 ? -bound : bound;
  int exponent = 0;
  for (; m >= 10; m /= 10) ++exponent;
  for (; m < 1; m *= 10) --exponent;
  long long digits = std::llround(m * 1e6);
  if (digits >= 10000000) {  // 9.9999995 rounded up to 10
    digits /= 10;
    ++exponent;
  }
  std::string d = std::to_string(digits);
  d.erase(d.find_last_not_of('0') + 1);
  text += d.substr(0, 1);
  // Appended piece by piece: "." + d.substr(1) makes GCC 12 warn falsely (-Wrestrict).
  if (d.size() > 1) text.append(1, '.').append(d, 1);
  if (exponent != 0) text.append(1, 'E').append(std::to_string(exponent));
  return text;
}

const char* leftWith(std::uint8_t code) {
  switch (code) {
    case 3:
      return "Esc";
    case 4:
      return "cursor down";
    case 5:
      return "cursor up";
    case 6:
      return "cursor left";
    case 7:
      return "cursor right";
    default:
      return nullptr;
  }
}

}  // namespace

std::string FieldEndWords(const LayerField& field, std::string_view label, std::uint8_t code,
                          std::string_view value) {
  // A field's text may stand with blanks around it ( 1.5E38 has room for a sign).
  while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
  while (!value.empty() && value.back() == ' ') value.remove_suffix(1);
  while (!label.empty() && label.back() == ' ') label.remove_suffix(1);
  std::string words = label.empty() ? std::string() : std::string(label) + ": ";
  const std::string stays =
      "; the value stays " + (value.empty() ? std::string("empty") : std::string(value)) + ".";
  if (code == 9) {
    words += value.empty() ? std::string("an empty text taken.") : std::string(value) + " taken.";
  } else if (code == 1) {
    words += "too small: at least " + boundText(field.kind, field.min) + stays;
  } else if (code == 2) {
    words += "too large: at most " + boundText(field.kind, field.max) + stays;
  } else if (const char* key = leftWith(code)) {
    words += std::string("left with ") + key + stays;
  } else {
    words += "ended with code " + std::to_string(code) + stays;
  }
  return words;
}

void TextLayer::text(ScreenArea box, std::string_view cp437) {
  texts_.erase(std::remove_if(texts_.begin(), texts_.end(),
                              [&](const LayerText& t) { return holdsMiddleOf(box, t.box); }),
               texts_.end());
  texts_.push_back(LayerText{box, utf8Of(cp437)});
  changed_ = true;
}

void TextLayer::painted(ScreenArea area) {
  const auto gone = std::remove_if(texts_.begin(), texts_.end(),
                                   [&](const LayerText& t) { return holdsMiddleOf(area, t.box); });
  if (gone == texts_.end()) return;
  texts_.erase(gone, texts_.end());
  changed_ = true;
}

void TextLayer::clear() {
  texts_.clear();
  field_ = LayerField{};
  label_.clear();
  changed_ = true;
}

void TextLayer::fieldStarted(FieldKind kind, double min, double max) {
  field_ = LayerField{true, false, kind, min, max, ScreenArea{}};
  label_.clear();
  changed_ = true;
}

void TextLayer::fieldBar(ScreenArea bar) {
  if (!field_.open || field_.placed) return;
  field_.placed = true;
  field_.bar = bar;
  label_ = labelFor(bar);
  changed_ = true;
}

void TextLayer::fieldEnded(std::uint8_t code) {
  if (!field_.open) return;
  said_.push_back(FieldEndWords(field_, label_, code, field_.placed ? fieldValue() : ""));
  field_.open = false;
  changed_ = true;
}

const LayerText* TextLayer::inside(const ScreenArea& area) const {
  for (auto t = texts_.rbegin(); t != texts_.rend(); ++t)
    if (holdsMiddleOf(area, t->box)) return &*t;
  return nullptr;
}

std::string TextLayer::labelFor(const ScreenArea& bar) const {
  const int middle2 = bar.top + bar.bottom;
  const LayerText* best = nullptr;
  for (const LayerText& t : texts_) {
    if (t.box.right >= bar.left + (bar.right - bar.left) / 2) continue;   // not to its left
    if (middle2 < 2 * t.box.top || middle2 > 2 * t.box.bottom) continue;  // another row
    if (best == nullptr || t.box.right > best->box.right) best = &t;
  }
  return best != nullptr ? best->text : std::string();
}

std::string TextLayer::fieldLabel() const {
  return field_.open ? label_ : std::string();
}

std::string TextLayer::fieldValue() const {
  if (!field_.placed) return std::string();
  const LayerText* t = inside(field_.bar);
  return t != nullptr ? t->text : std::string();
}

std::vector<const LayerText*> TextLayer::readingOrder() const {
  std::vector<const LayerText*> order;
  order.reserve(texts_.size());
  for (const LayerText& t : texts_)
    if (!(field_.open && field_.placed && holdsMiddleOf(field_.bar, t.box))) order.push_back(&t);
  std::stable_sort(order.begin(), order.end(),
                   [](const LayerText* a, const LayerText* b) { return a->box.top < b->box.top; });
  // Rows: each text whose middle lies within the height of a row's first text joins it;
  // a row reads from left to right.
  for (std::size_t start = 0; start < order.size();) {
    const ScreenArea& first = order[start]->box;
    std::size_t end = start + 1;
    while (end < order.size() && order[end]->box.top + order[end]->box.bottom <= 2 * first.bottom)
      ++end;
    std::stable_sort(
        order.begin() + static_cast<std::ptrdiff_t>(start),
        order.begin() + static_cast<std::ptrdiff_t>(end),
        [](const LayerText* a, const LayerText* b) { return a->box.left < b->box.left; });
    start = end;
  }
  return order;
}

std::size_t TextLayer::fieldPlace(const std::vector<const LayerText*>& order) const {
  const ScreenArea& bar = field_.bar;
  const int middle2 = bar.top + bar.bottom;
  std::size_t place = 0;
  for (const LayerText* t : order) {
    const bool rowAbove = t->box.bottom < bar.top;
    const bool sameRow = middle2 >= 2 * t->box.top && middle2 <= 2 * t->box.bottom;
    if (rowAbove || (sameRow && t->box.left < bar.left)) place++;
  }
  return place;
}

std::vector<std::string> TextLayer::takeAnnouncements() {
  std::vector<std::string> said;
  said.swap(said_);
  return said;
}

bool TextLayer::takeChanged() {
  const bool changed = changed_;
  changed_ = false;
  return changed;
}

}  // namespace feldwerk
