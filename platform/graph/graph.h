// The graphics library: a software rasteriser over an 8-bit palette-index framebuffer,
// with a built-in 8 x 8 bitmap font, stroked fonts and adapter driver files loaded at
// run time, shown through a display (a window or a headless one, see display/).
//
// Coordinates are pixels, origin top left, x to the right, y downwards; everything is
// clipped at the screen edges. Colours are indices of the 16-colour palette:
//   0 black  1 blue  2 green  3 cyan  4 red  5 magenta  6 brown  7 light grey
//   8 dark grey  9 light blue  10 light green  11 light cyan  12 light red
//   13 light magenta  14 yellow  15 white
// A two-colour mode draws every colour above 0 in its one foreground colour.
//
// Defaults after InitGraph: the whole screen as drawing area; background 0; drawing colour
// and solid fill colour the mode's highest colour; solid lines of thickness 1; font 0,
// horizontal, size 1, justified left and top; current position (0, 0).
//
// Failures are recorded, not returned: GraphResult tells the code of the last one.
#pragma once

#include <cstdint>
#include <string_view>

namespace feldwerk {

// Codes of GraphResult.
enum GraphError : std::int16_t {
  graphOk = 0,
  graphNotInitialized = -1,     // a drawing operation outside graphics mode (nothing drawn)
  graphNoAdapter = -2,          // detection found no adapter, or no display is reachable
  graphDriverNotFound = -3,     // the driver file is missing
  graphDriverInvalid = -4,      // the driver file is malformed
  graphNoDriverMemory = -5,
  graphFontNotFound = -8,
  graphNoFontMemory = -9,
  graphModeInvalid = -10,       // the driver file does not offer the mode
  graphInvalidArgument = -11,
  graphFontInvalid = -13,       // the font file is malformed
  graphFontNumberInvalid = -14, // font number above 4
  graphDriverNumberInvalid = -15,
};

// Adapter driver numbers.
enum GraphDriverNumber : std::int16_t {
  driverDetect = 0,
  driverCga = 1,
  driverEga = 3,
  driverHercules = 7,
  driverVga = 9,
};

enum LineStyle : std::int16_t { lineSolid = 0, lineDotted = 1 };
enum FillPattern : std::int16_t { fillEmpty = 0, fillSolid = 1 };
enum FontNumber : std::int16_t {
  fontBitmap = 0,   // built-in 8 x 8
  fontTriplex = 1,  // TRIP.FNT
  fontSmall = 2,    // LITT.FNT
  fontSans = 3,     // SANS.FNT
  fontGothic = 4,   // GOTH.FNT
};
enum HorizontalJustify : std::int16_t { justifyLeft = 0, justifyCenterX = 1, justifyRight = 2 };
enum VerticalJustify : std::int16_t { justifyBottom = 0, justifyCenterY = 1, justifyTop = 2 };

struct TextSettings {
  std::int16_t font = 0;
  std::int16_t direction = 0;
  std::int16_t charSize = 1;
  std::int16_t horizontal = justifyLeft;
  std::int16_t vertical = justifyTop;
};

// Resets the library's state (no graphics mode, no error). Called once at program start,
// before any other operation here.
void InitGraphLibrary();

// driver := the adapter's driver number, mode := its default mode; driver := -2 when no
// adapter is found.
void DetectGraph(std::int16_t& driver, std::int16_t& mode);
// Loads the driver file of driver (CGA.DRV, EGAVGA.DRV, HERC.DRV) from path (empty: the
// current directory), opens the display and switches to mode with the defaults above. On
// failure driver receives the negative error code, which GraphResult also reports.
void InitGraph(std::int16_t& driver, std::int16_t& mode, std::string_view path);
// The code of the last failure, 0 if none; reading it resets it to 0.
std::int16_t GraphResult();
// A sentence naming the last failure of InitGraph or of a font load, with the file it
// concerns, for a message to the user ("driver file ./EGAVGA.DRV not found").
std::string_view GraphFailureText();
// Leaves graphics mode: releases driver and fonts and closes the display.
void CloseGraph();

std::int16_t GetMaxX();
std::int16_t GetMaxY();

void SetColor(std::int16_t colour);
std::int16_t GetBkColor();
void SetLineStyle(std::int16_t style, std::int16_t pattern, std::int16_t thickness);

void Line(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2);
void Rectangle(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2);
// The vertical radius is scaled by the mode's aspect ratio so the circle looks round on
// a 4:3 screen.
void Circle(std::int16_t x, std::int16_t y, std::int16_t radius);
// Sector from start to end angle (degrees, counter-clockwise, 0 pointing right), filled
// with the fill style and outlined in the drawing colour.
void PieSlice(std::int16_t x, std::int16_t y, std::int16_t startAngle, std::int16_t endAngle,
              std::int16_t radius);
// Corners sorted first; front face filled and outlined; depth drawn to the right and
// upwards, its top edge only when top is true.
void Bar3D(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2, std::int16_t depth,
           bool top);
// pattern 1 is solid. A pattern above 11 or a colour above the mode's highest colour
// changes nothing and records -11.
void SetFillStyle(std::int16_t pattern, std::int16_t colour);
// Filled rectangle, no outline.
void Bar(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2);

// font 0..4 (see FontNumber), direction 0 horizontal, size a magnification. A stroked
// font is loaded from its file on first use; one that cannot be used gives font 0 at
// size 1 with the requested direction, and GraphResult tells why.
void SetTextStyle(std::int16_t font, std::int16_t direction, std::int16_t size);
void GetTextSettings(TextSettings& settings);
std::int16_t TextWidth(std::string_view text);
std::int16_t TextHeight(std::string_view text);
void MoveTo(std::int16_t x, std::int16_t y);
// Draws text (code page 437) in the drawing colour with its top left corner at the
// current position, then moves the current position right by its width.
void OutText(std::string_view text);

}  // namespace feldwerk
