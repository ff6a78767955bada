// The window display's picture: where the screen goes in the window, and the screen shrunk
// for a window smaller than it.
//
// Internal to the window display (window*.cpp). Pure: no SDL, no state.
#pragma once

#include <cstdint>
#include <vector>

#include <feldwerk/framebuffer.h>

namespace feldwerk::window_picture {

struct Size {
  int width = 0;
  int height = 0;
};

// The 4:3 area a screen is shown as: its width by three quarters of it (640 x 480 for the
// VGA, EGA and CGA modes, 720 x 540 for Hercules), as the monitors of the time showed
// every mode.
Size areaOf(const Framebuffer& fb);

// The smallest window the area is shown in: three quarters of the area (480 x 360 for the
// 640-pixel modes), where the 8 x 8 letters are still 6 pixels and can be read.
Size minimumWindowOf(Size area);

// Where the picture goes in a window of window's pixels: centred, the area's proportions
// kept, the rest of the window black. Where the whole area fits, it is the area times the
// largest whole factor that fits (crisp, pixels repeated); in a smaller window it is the
// largest picture of the area's proportions that fits (at least one pixel each way), and
// shrunk is set: the picture is then made by shrink, not scaled by the renderer.
struct Placement {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool shrunk = false;
};
Placement place(Size area, Size window);

// The screen stretched to the area and shrunk to size, as 0xAARRGGBB pixels, rows top to
// bottom (resized to fit): each pixel the average of the screen's colours under it, each
// screen pixel counted by how much of it lies under the pixel (a box filter, exact in
// integers and rounded to nearest), so that thin lines and the strokes of letters stay
// visible as fainter shades instead of dropping out. One direction may grow instead (a CGA
// screen's 200 rows shown on more than 200): its pixels are then repeated, mixed only where
// a screen pixel's edge falls inside a pixel of the picture.
void shrink(const Framebuffer& fb, Size size, std::vector<std::uint32_t>& argb);

}  // namespace feldwerk::window_picture
