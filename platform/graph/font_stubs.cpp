// Placeholder definitions so that the tree links while the fonts are written.
// DELETE this file once real definitions exist.
#include "platform/graph/font.h"

namespace feldwerk::font {
const std::uint8_t kBitmap8x8[256][8] = {};
std::int16_t LoadStrokeFont(const std::string&, StrokeFont&) { return -8; }
std::int16_t ParseStrokeFont(std::span<const std::uint8_t>, StrokeFont&) { return -13; }
int StrokeTextWidth(const StrokeFont&, int, std::string_view) { return 0; }
int StrokeTextHeight(const StrokeFont&, int) { return 0; }
void DrawStrokeText(const StrokeFont&, int, int, int, std::string_view, LineSink) {}
}  // namespace feldwerk::font
