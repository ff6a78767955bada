// The graphics library: a software rasteriser over an 8-bit palette-index framebuffer,
// with a built-in 8 x 8 bitmap font, stroked fonts and adapter driver files loaded at
// run time, shown through a display (a window, a headless one, or a host's own; see
// <feldwerk/display.h>).
//
// Coordinates are pixels, origin top left, x to the right, y downwards; everything is
// clipped at the screen edges, and any 16-bit coordinate or radius may be passed: the
// pixels that land on the screen are those of the unclipped figure. Corners and end points
// are inclusive. Colours are indices of the 16-colour palette, 0 to 15, named below
// (Colour: Black, Blue, ..., Yellow, White). A drawing colour above the mode's highest
// colour (negative ones included) is drawn in the highest, so a two-colour mode draws every
// colour above 0 in its one foreground colour.
//
// Modes (driver number, mode number: size, colours), from the driver files:
//   CGA 1       0 to 3: 320 x 200, 4 colours (four palettes); 4: 640 x 200, 2 colours
//   EGA 3       0: 640 x 200, 16 colours; 1: 640 x 350, 16 colours
//   VGA 9       0: 640 x 200; 1: 640 x 350; 2: 640 x 480; all 16 colours
//   Hercules 7  0: 720 x 348, 2 colours
// Detection gives CGA 4, EGA 1, VGA 2, Hercules 0. Any driver can be started on any adapter
// that detection finds; with no adapter every start fails with -2.
//
// Defaults after InitGraph: the whole screen as drawing area, cleared to the background 0;
// drawing colour and solid fill colour the mode's highest colour; solid lines of thickness
// 1; font 0, horizontal, size 1, justified left and top; current position (0, 0).
//
// Failures are recorded, not returned: GraphResult tells the code of the last one and
// GraphFailureText describes it. A refused call changes nothing else unless it says so
// below (InitGraph's driver, the font fallback).
//
// Outside graphics mode (before the first InitGraph, after CloseGraph, and after a start
// that had to end the running mode, see InitGraph) there is no screen, and the state is
// that of a 16-colour mode's defaults: GetMaxX and GetMaxY are 0; the highest colour is
// 15 (SetColor maps as in a 16-colour mode, SetFillStyle takes colours 0 to 15); drawing
// colour 15, solid fill in 15, solid lines of thickness 1; font 0, horizontal, size 1,
// justified left and top; current position (0, 0). CloseGraph restores exactly this,
// whatever the mode and the settings were, and a stroked font is loaded afresh when it is
// chosen again. Settings and measuring work on this state as in graphics mode (TextWidth
// and TextHeight measure the font GetTextSettings reports, a stroked font included, looked
// for under the last InitGraph's path); the drawing operations draw nothing and record -1.
// InitGraph starts every mode with its own defaults (below), whatever was set outside.
//
// Every operation writes its line to the call trace (FELDWERK_TRACE, <feldwerk/settings.h>)
// as it returns, its arguments as passed, then "->" and the result and by-reference outputs:
// "InitGraph 1 4 \"\" -> 1 4", "Bar 8 56 136 64", "GetTextSettings -> 0 0 1 0 2".
// InitGraphLibrary and GraphFailureText are not traced.
#pragma once

#include <cstdint>
#include <string_view>

namespace feldwerk {

// Codes of GraphResult.
enum GraphError : std::int16_t {
  graphOk = 0,
  graphNotInitialized = -1,  // a drawing operation outside graphics mode (nothing drawn)
  graphNoAdapter = -2,       // detection found no adapter, or no display is reachable
  graphDriverNotFound = -3,  // the driver file is missing
  graphDriverInvalid = -4,   // the driver file is malformed
  graphNoDriverMemory = -5,
  graphFontNotFound = -8,
  graphNoFontMemory = -9,
  graphModeInvalid = -10,  // the driver file does not offer the mode
  graphInvalidArgument = -11,
  graphFontInvalid = -13,        // the font file is malformed
  graphFontNumberInvalid = -14,  // font number above 4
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

// The colours of the standard 16-colour palette, for SetColor and SetFillStyle, and as the
// colours of fields (<feldwerk/fieldio.h>): SetColor(White), EditInteger(x, y, Yellow, ...).
enum Colour : std::int16_t {
  Black = 0,
  Blue = 1,
  Green = 2,
  Cyan = 3,
  Red = 4,
  Magenta = 5,
  Brown = 6,
  LightGrey = 7,
  DarkGrey = 8,
  LightBlue = 9,
  LightGreen = 10,
  LightCyan = 11,
  LightRed = 12,
  LightMagenta = 13,
  Yellow = 14,
  White = 15,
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

// driver := the adapter's driver number, mode := its default mode; driver := -2 (and
// GraphResult -2) when no adapter is found, mode then unchanged.
// The adapter is what the platform setting FELDWERK_ADAPTER says (<feldwerk/settings.h>).
void DetectGraph(std::int16_t& driver, std::int16_t& mode);
// Loads the driver file of driver (CGA.DRV, EGAVGA.DRV, HERC.DRV) from path, opens the
// display and switches to mode with the defaults above; driver 0 detects first and sets
// driver and mode. Stroked fonts are later looked for in the same way. A path given is the
// only folder looked in; with path empty, the files are looked for in the current
// directory, then in the folder the setting FELDWERK_DATA names, then (on Windows) in the
// program's own folder, then in share/feldwerk/ beside the program's folder
// (<program>/../share/feldwerk), then (not on Windows) in the installed
// library's data folder, and last in the copy built into the program where it links one
// (feldwerk::data; feldwerk::feldwerk and pkg-config feldwerk do). The first place that
// holds the name decides: what stands there is read, or refused, and the search goes no
// further. GraphFailureText of a missing file names every folder looked in ("..., nor
// built in" when the built-in copy was tried too); one of something that is no regular
// file says what it is ("driver file \"./EGAVGA.DRV\" is a FIFO (named pipe), not a regular
// file"). Files are opened without waiting, so no FIFO or device makes InitGraph hang.
// On failure driver receives the negative error code, which GraphResult also reports: -2
// no adapter or the display cannot open, -3 the driver file is missing, no regular file or
// unreadable, -4 it is larger than 16 KiB, malformed or describes another driver, -5 no
// memory for the file or the screen, -10 the file does not offer the mode, -15 the driver
// number is not 1, 3, 7 or 9. A start refused for its driver, file or mode leaves a mode
// that was running as it was; one refused later (-5 for the screen, or -2 for a display
// that cannot open) has already ended it, as CloseGraph does.
void InitGraph(std::int16_t& driver, std::int16_t& mode, std::string_view path);
// The code of the last failure, 0 if none; reading it resets it to 0.
std::int16_t GraphResult();
// A sentence naming the last failure, with the file it concerns where there is one, for a
// message to the user ("driver file \"./EGAVGA.DRV\" not found": every path in double
// quotes, its bytes outside 32..126 escaped as \xNN, so none reaches a terminal raw); empty
// after a successful InitGraph until the next failure. Valid until the next call of the
// library.
std::string_view GraphFailureText();
// Leaves graphics mode: releases driver and fonts, closes the display (which writes the
// snapshot, if one is asked for) and returns every setting to the state outside graphics
// mode (above). GraphResult and GraphFailureText keep the last failure. Outside graphics
// mode it does nothing.
void CloseGraph();

// The largest x and y of the screen; 0 outside graphics mode.
std::int16_t GetMaxX();
std::int16_t GetMaxY();

// The colour of lines, outlines and text from now on.
void SetColor(std::int16_t colour);
// The background colour: always 0 (the library has no way to change it).
std::int16_t GetBkColor();
// style 0 solid, 1 dotted (two pixels on, two off), 2 centre line, 3 dashed, 4 pattern:
// the 16 bits of pattern, the top bit first, repeated along the line from its first end
// point (pattern counts only for style 4). thickness 1 normal, 3 three pixels wide. Any
// other style or thickness changes nothing and records -11. The style applies to Line,
// Rectangle, the radii of PieSlice and the edges of Bar3D; circles, arcs and stroked text
// are always solid and one pixel wide.
void SetLineStyle(std::int16_t style, std::int16_t pattern, std::int16_t thickness);

// Bresenham line in the drawing colour and line style; where the ideal line passes
// exactly between two pixels, the one farther from (x1, y1) is taken.
void Line(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2);
// Its four sides as lines: top and bottom from x1 to x2, left and right from y1 to y2.
void Rectangle(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2);
// The vertical radius is scaled by the mode's aspect ratio so the circle looks round on
// a 4:3 screen: radius * 4 * height / (3 * width), rounded (VGA 640 x 480 1, EGA 0.729,
// CGA 640 x 200 0.417, Hercules 0.644). Radius 0 is one pixel; a negative radius draws
// nothing and records -11.
void Circle(std::int16_t x, std::int16_t y, std::int16_t radius);
// Sector from start to end angle (degrees, counter-clockwise, 0 pointing right), filled
// with the fill style and outlined in the drawing colour: the arc and the two radii. Radii
// as for Circle; the point at angle a lies at (x + r cos a, y - ry sin a). The sweep is
// (end - start) mod 360, so 330 to 30 sweeps 60 degrees through 0; when end - start is
// 360 or more (0 to 361) the slice is the whole disc, outlined by the full circle and the
// radius at the start angle. A negative radius draws nothing and records -11.
void PieSlice(std::int16_t x, std::int16_t y, std::int16_t startAngle, std::int16_t endAngle,
              std::int16_t radius);
// Corners sorted first; front face filled with the fill style and outlined in the line
// style; depth drawn to the right and upwards: the receding edges rise by 3/4 of depth
// (scaled by the aspect ratio like a circle's vertical radius) and the back edge closes
// the side. The top (its two receding edges and its back edge) only when top is true, so
// bars without top can be stacked. A negative depth draws the edges to the left and down.
void Bar3D(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2, std::int16_t depth,
           bool top);
// pattern 0 fills with the background, 1 solid, 2 to 11 are 8 x 8 textures aligned to the
// screen (lines, slashes, grids, checks, dots) in colour on the background. A pattern
// outside 0 to 11 or a colour outside 0 to the mode's highest changes nothing and records
// -11 (outside graphics mode the highest is taken as 15).
void SetFillStyle(std::int16_t pattern, std::int16_t colour);
// Filled rectangle (corners in any order), no outline.
void Bar(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2);

// font 0..4 (see FontNumber), direction 0 horizontal or 1 upwards (turned a quarter
// counter-clockwise about the text's top left corner), size a magnification: any size
// above 10 is accepted and kept as 10 (GetTextSettings reports 10); size 0 is kept in the
// settings and measured and drawn as 1. A stroked font is loaded from its file, looked for
// as InitGraph's driver file is, on first use and kept until CloseGraph; one that cannot be
// used gives font 0 at size 1 with the requested direction, and GraphResult tells why: -8
// file missing, no regular file or unreadable, -9 no memory, -13 file too large or
// malformed, -14 font number not 0 to 4. Another direction or a negative size changes
// nothing and records -11.
void SetTextStyle(std::int16_t font, std::int16_t direction, std::int16_t size);
void GetTextSettings(TextSettings& settings);
// Width of text in the current font and size: 8 * size per character in font 0.
std::int16_t TextWidth(std::string_view text);
// Height of the current font and size, whatever the text: 8 * size in font 0.
std::int16_t TextHeight(std::string_view text);
void MoveTo(std::int16_t x, std::int16_t y);
// Draws text (code page 437) in the drawing colour with its top left corner at the
// current position, then moves the current position right by its width (upwards for
// direction 1). Only the glyphs' pixels are drawn; the rest stays as it was.
void OutText(std::string_view text);

}  // namespace feldwerk
