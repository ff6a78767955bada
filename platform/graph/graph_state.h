// The graphics library's state (internal), shared by the files that implement graph.h:
// graph.cpp (modes, errors, settings), figures.cpp (drawing) and graph_text.cpp (text).
//
// One thread calls the library, so the state is one plain object. Drawing colours are kept
// as they are drawn (already mapped to the mode); the caller's values go only to the trace.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <feldwerk/framebuffer.h>
#include <feldwerk/graph.h>

#include "platform/graph/font.h"
#include "platform/graph/raster.h"

namespace feldwerk::graph {

inline constexpr int kFontCount = 5;  // 0 built in, 1 to 4 stroked

struct State {
  bool active = false;  // between a successful InitGraph and CloseGraph
  std::int16_t result = graphOk;
  std::string failure;  // GraphFailureText
  std::string path;     // InitGraph's path: where font files are looked for (data_files.h)

  Framebuffer fb;
  std::int16_t driver = 0;
  std::int16_t mode = 0;
  std::uint8_t maxColour = 15;

  raster::Pen pen;  // drawing colour, line pattern, thickness
  std::int16_t lineStyle = lineSolid;
  std::int16_t fillPattern = fillSolid;
  std::uint8_t fillColour = 15;
  raster::Fill fill;  // fillPattern and fillColour, ready to draw

  TextSettings text;
  int cpX = 0, cpY = 0;
  std::unique_ptr<font::StrokeFont> fonts[kFontCount];  // loaded on first use
};

State& state();

// Records a failure for GraphResult and GraphFailureText.
void fail(std::int16_t code, std::string why);
// The colour a drawing colour is shown in: one above the mode's highest is the highest.
std::uint8_t modeColour(std::int16_t colour);

}  // namespace feldwerk::graph
