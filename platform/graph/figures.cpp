// The drawing operations of graph.h: Line, Rectangle, Circle, PieSlice, Bar and Bar3D.
//
// Each checks that a mode is active, hands the figure to the rasteriser with the current
// pen and fill, and marks the screen changed. Outside graphics mode nothing is drawn and
// GraphResult reports -1. Circles and arcs are one pixel wide and solid; straight lines
// (a slice's radii and a bar's edges included) follow the line style.
#include <algorithm>
#include <string>

#include <feldwerk/graph.h>

#include "platform/graph/graph_state.h"
#include "platform/graph/raster.h"
#include "platform/graph/screen_text.h"
#include "platform/output/trace.h"

namespace feldwerk {
namespace {

using graph::state;

// The screen to draw on, or nullptr (and -1 recorded) outside graphics mode.
Framebuffer* screen(const char* operation) {
  graph::State& s = state();
  if (!s.active) {
    graph::fail(graphNotInitialized, std::string(operation) + ": graphics mode is not active");
    return nullptr;
  }
  s.fb.dirty = true;
  return &s.fb;
}

bool validRadius(std::int16_t radius, const char* operation) {
  if (radius >= 0) return true;
  graph::fail(graphInvalidArgument, std::string(operation) + ": the radius is negative");
  return false;
}

void outline(Framebuffer& fb, int x1, int y1, int x2, int y2, const raster::Pen& pen) {
  raster::line(fb, x1, y1, x2, y1, pen);
  raster::line(fb, x1, y2, x2, y2, pen);
  raster::line(fb, x1, y1, x1, y2, pen);
  raster::line(fb, x2, y1, x2, y2, pen);
}

ScreenArea area(int x1, int y1, int x2, int y2) {
  return ScreenArea{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
}

}  // namespace

void Line(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2) {
  if (Framebuffer* fb = screen("Line")) raster::line(*fb, x1, y1, x2, y2, state().pen);
  if (trace::on()) trace::Line("Line").arg(x1).arg(y1).arg(x2).arg(y2);
}

void Rectangle(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2) {
  if (Framebuffer* fb = screen("Rectangle")) outline(*fb, x1, y1, x2, y2, state().pen);
  if (trace::on()) trace::Line("Rectangle").arg(x1).arg(y1).arg(x2).arg(y2);
}

void Circle(std::int16_t x, std::int16_t y, std::int16_t radius) {
  if (validRadius(radius, "Circle")) {
    if (Framebuffer* fb = screen("Circle")) {
      const int ry = raster::verticalRadius(radius, fb->aspectNum, fb->aspectDen);
      raster::ellipse(*fb, x, y, radius, ry, state().pen.colour);
    }
  }
  if (trace::on()) trace::Line("Circle").arg(x).arg(y).arg(radius);
}

void PieSlice(std::int16_t x, std::int16_t y, std::int16_t startAngle, std::int16_t endAngle,
              std::int16_t radius) {
  if (validRadius(radius, "PieSlice")) {
    if (Framebuffer* fb = screen("PieSlice")) {
      const graph::State& s = state();
      const int ry = raster::verticalRadius(radius, fb->aspectNum, fb->aspectDen);
      raster::sector(*fb, x, y, startAngle, endAngle, radius, ry, s.fill, s.pen);
    }
  }
  if (trace::on()) trace::Line("PieSlice").arg(x).arg(y).arg(startAngle).arg(endAngle).arg(radius);
}

void Bar(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2) {
  if (Framebuffer* fb = screen("Bar")) {
    raster::fillRect(*fb, x1, y1, x2, y2, state().fill);
    if (screen_text::listening()) screen_text::painted(area(x1, y1, x2, y2));
  }
  if (trace::on()) trace::Line("Bar").arg(x1).arg(y1).arg(x2).arg(y2);
}

void Bar3D(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2, std::int16_t depth,
           bool top) {
  if (Framebuffer* fb = screen("Bar3D")) {
    const graph::State& s = state();
    const int left = std::min(x1, x2), right = std::max(x1, x2);
    const int upper = std::min(y1, y2), lower = std::max(y1, y2);
    raster::fillRect(*fb, left, upper, right, lower, s.fill);
    if (screen_text::listening()) screen_text::painted(area(left, upper, right, lower));
    outline(*fb, left, upper, right, lower, s.pen);
    if (depth != 0) {
      // The receding edges rise at 3/4 of the depth, scaled like a circle's vertical radius
      // so the bar keeps its look on every mode.
      const int d = depth;
      const int rise = d > 0 ? raster::verticalRadius(d, 3 * fb->aspectNum, 4 * fb->aspectDen)
                             : -raster::verticalRadius(-d, 3 * fb->aspectNum, 4 * fb->aspectDen);
      raster::line(*fb, right, lower, right + d, lower - rise, s.pen);
      raster::line(*fb, right + d, lower - rise, right + d, upper - rise, s.pen);
      if (top) {
        raster::line(*fb, right, upper, right + d, upper - rise, s.pen);
        raster::line(*fb, left, upper, left + d, upper - rise, s.pen);
        raster::line(*fb, left + d, upper - rise, right + d, upper - rise, s.pen);
      }
    }
  }
  if (trace::on()) trace::Line("Bar3D").arg(x1).arg(y1).arg(x2).arg(y2).arg(depth).arg(top);
}

}  // namespace feldwerk
