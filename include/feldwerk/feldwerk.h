// feldwerk, all of it: the field module and everything it stands on.
//
//   fieldio.h   typed input and output fields (the field module's manual), and CharSet,
//               the value type of the character sets a field takes
//   graph.h     the graphics library: modes, drawing, fonts, driver and font files
//   console.h   the keyboard, the speaker, timed waits
//   display.h   where pixels and keys go and come from; a program's own display
//   settings.h  the platform settings (FELDWERK_*): display, adapter, keys, snapshot, trace
//   keys.h      the key codes: characters, and the scan codes of the extended keys
//   end.h       the end of the program, and a host's own end handler
//   screen_text.h  the screen's texts and the field being edited, for a display that
//               mirrors them (the browser's accessible layer)
//   real6.h     Real6, the 6-byte real, and its arithmetic
//   convert.h   whole numbers and reals to and from text
//   text.h      Text, the value type of texts
//   utf8.h      texts to and from UTF-8
//
// The window display (window.h) is a library of its own, feldwerk::window, as is the
// browser canvas display of the web build (canvas.h), feldwerk::canvas; their headers come
// with this one where the build links them (FELDWERK_HAS_WINDOW, FELDWERK_HAS_CANVAS). A
// program offers them by registering them: RegisterDisplay(kWindowDisplay).
#pragma once

#include <feldwerk/console.h>
#include <feldwerk/convert.h>
#include <feldwerk/display.h>
#include <feldwerk/end.h>
#include <feldwerk/fieldio.h>
#include <feldwerk/graph.h>
#include <feldwerk/keys.h>
#include <feldwerk/real6.h>
#include <feldwerk/screen_text.h>
#include <feldwerk/settings.h>
#include <feldwerk/text.h>
#include <feldwerk/utf8.h>
#ifdef FELDWERK_HAS_WINDOW
#include <feldwerk/window.h>
#endif
#ifdef FELDWERK_HAS_CANVAS
#include <feldwerk/canvas.h>
#endif
