// The browser canvas display: the screen in the page's <canvas id="screen">, keys from the
// page's keyboard as a PC keyboard delivers them, the tone as a Web Audio square wave.
// Library feldwerk::canvas, built only by the web build (emscripten).
//
// A program offers it with one line before InitConsole, RegisterDisplay(kCanvasDisplay);
// it is then the default display wherever the page has the canvas, and
// FELDWERK_DISPLAY=canvas chooses it explicitly. Linking feldwerk::canvas defines
// FELDWERK_HAS_CANVAS. The canvas gets the mode's own pixels and is scaled to a 4:3
// picture by the largest whole factor that fits the page (in a page narrower than the
// mode, by the fraction that fits). The program's blocking calls (ReadKeyChar,
// KeyWaiting, WaitMs) give the browser its turn while they wait, and while it eats queued
// keys at least every 50 ms; the program must be linked with ASYNCIFY for that
// (web/CMakeLists.txt, feldwerk_web_page, has the settings). The page shell web/page.html
// turns the page's address into settings and shows how the program ended.
#pragma once

#include <feldwerk/display.h>

namespace feldwerk {

extern const DisplayDriver kCanvasDisplay;

}  // namespace feldwerk
