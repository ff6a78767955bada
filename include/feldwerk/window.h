// The window display: the screen in a desktop window (SDL2), keys from the keyboard as a PC
// keyboard delivers them, the tone as a square wave. Library feldwerk::window.
//
// A program offers it with one line before InitConsole:
//
//   RegisterDisplay(kWindowDisplay);
//
// It is then the default display wherever a window system is reachable (X11 through
// DISPLAY, Wayland through WAYLAND_DISPLAY, SDL_VIDEODRIVER choosing one of them; on
// Windows the desktop, which a Windows program always has), and FELDWERK_DISPLAY=window
// chooses it explicitly. Linking feldwerk::window (CMake) or the
// pkg-config file of a build with the window defines FELDWERK_HAS_WINDOW, so a program that
// is built both with and without the window can say #ifdef FELDWERK_HAS_WINDOW. The window is
// titled "feldwerk" and shows the screen as a 4:3 picture, scaled by the largest whole factor
// that fits the desktop. Resized, it shows the whole picture centred in its proportions, by the
// largest whole factor that fits, or shrunk and smoothed in a window smaller than the picture;
// it cannot be made smaller than three quarters of the picture (480 x 360 for the 640-pixel
// modes). Closing it ends the program (EndReason::WindowClosed, <feldwerk/end.h>: by default
// exit code 255).
#pragma once

#include <feldwerk/display.h>

namespace feldwerk {

extern const DisplayDriver kWindowDisplay;

}  // namespace feldwerk
