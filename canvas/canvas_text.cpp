// The canvas display's text layer: the screen's reports (<feldwerk/screen_text.h>) kept
// in a TextLayer, handed to the page as one JSON text when it changed.
//
// The page puts what it gets into its DOM at the next animation frame (canvas_library.js,
// the layer), so a flood of keys that repaints a field for each costs one JSON text per
// frame, not one per key: the layer is handed over when the page has taken the last one
// in, and always before the program waits or gives the browser its turn, so what the page
// shows when the program rests is the screen as it stands.
//
// The JSON: {"texts": [[left, top, right, bottom, "text"], ...] in reading order,
//            "field": null or {"kind": "whole" | "real" | "text", "min", "max" (of a
//                              whole number, otherwise null),
//                              "bar": [left, top, right, bottom], "label", "value",
//                              "at": how many texts read before it},
//            "said": ["words", ...] since the last one}
#include "canvas/canvas_text.h"

#include <cmath>
#include <string>
#include <vector>
#include <string_view>

#include <feldwerk/screen_text.h>

#include "platform/graph/text_layer.h"

extern "C" {
// canvas_library.js
int feldwerk_canvas_layer_wanted();
void feldwerk_canvas_layer(const char* json, int length);
}

namespace feldwerk::canvas_text {
namespace {

TextLayer gLayer;
bool gChanged = false;
std::string gJson;

const ScreenTextListener kListener = {
    [](ScreenArea box, std::string_view text) { gLayer.text(box, text); },
    [](ScreenArea area) { gLayer.painted(area); },
    [] { gLayer.clear(); },
    [](FieldKind kind, double min, double max) { gLayer.fieldStarted(kind, min, max); },
    [](ScreenArea bar) { gLayer.fieldBar(bar); },
    [](std::uint8_t code) { gLayer.fieldEnded(code); },
};

void quoted(std::string& out, std::string_view text) {
  out += '"';
  for (const char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (u < 0x20) {
      out += "\\u00";
      out += "0123456789abcdef"[u >> 4];
      out += "0123456789abcdef"[u & 15];
    } else {
      out += c;
    }
  }
  out += '"';
}

void area(std::string& out, const ScreenArea& a) {
  out += std::to_string(a.left) + ',' + std::to_string(a.top) + ',' + std::to_string(a.right) +
         ',' + std::to_string(a.bottom);
}

// The bounds of a field: whole numbers (a real's and a text's are not handed over).
std::string bound(const LayerField& f, double value) {
  return f.kind == FieldKind::Whole ? std::to_string(std::llround(value)) : std::string("null");
}

const char* kindName(FieldKind kind) {
  switch (kind) {
    case FieldKind::Whole:
      return "whole";
    case FieldKind::Real:
      return "real";
    case FieldKind::Text:
      break;
  }
  return "text";
}

void toJson(std::string& out) {
  out.clear();
  out += "{\"texts\":[";
  bool first = true;
  const std::vector<const LayerText*> order = gLayer.readingOrder();
  for (const LayerText* t : order) {
    if (!first) out += ',';
    first = false;
    out += '[';
    area(out, t->box);
    out += ',';
    quoted(out, t->text);
    out += ']';
  }
  out += "],\"field\":";
  const LayerField& f = gLayer.field();
  if (f.open && f.placed) {
    out += "{\"kind\":\"";
    out += kindName(f.kind);
    out += "\",\"min\":" + bound(f, f.min) + ",\"max\":" + bound(f, f.max) + ",\"bar\":[";
    area(out, f.bar);
    out += "],\"label\":";
    quoted(out, gLayer.fieldLabel());
    out += ",\"value\":";
    quoted(out, gLayer.fieldValue());
    out += ",\"at\":" + std::to_string(gLayer.fieldPlace(order)) + '}';
  } else {
    out += "null";
  }
  out += ",\"said\":[";
  first = true;
  for (const std::string& words : gLayer.takeAnnouncements()) {
    if (!first) out += ',';
    first = false;
    quoted(out, words);
  }
  out += "]}";
}

}  // namespace

void start() {
  gLayer = TextLayer{};
  gChanged = true;
  ListenToScreenText(&kListener);
}

void stop() {
  handOver(true);
  ListenToScreenText(nullptr);
}

void handOver(bool always) {
  gChanged = gLayer.takeChanged() || gChanged;
  if (!gChanged || (!always && feldwerk_canvas_layer_wanted() == 0)) return;
  gChanged = false;
  toJson(gJson);
  feldwerk_canvas_layer(gJson.data(), static_cast<int>(gJson.size()));
}

}  // namespace feldwerk::canvas_text
