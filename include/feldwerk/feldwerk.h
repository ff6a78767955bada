// feldwerk, all of it: the field module and everything it stands on.
//
//   fieldio.h   typed input and output fields (the field module's manual)
//   graph.h     the graphics library: modes, drawing, fonts, driver and font files
//   console.h   the keyboard, the speaker, timed waits
//   display.h   where pixels and keys go and come from; a program's own display
//   keys.h      the key codes: characters, and the scan codes of the extended keys
//   end.h       the end of the program, and a host's own end handler
//   real6.h     Real6, the 6-byte real, and its arithmetic
//   convert.h   whole numbers and reals to and from text
//   text.h      Text and CharSet, the value types of texts and character sets
//
// The window display (window.h) is a library of its own, feldwerk::window, as is the
// browser canvas display of the web build (canvas.h), feldwerk::canvas.
#pragma once

#include <feldwerk/console.h>
#include <feldwerk/convert.h>
#include <feldwerk/display.h>
#include <feldwerk/end.h>
#include <feldwerk/fieldio.h>
#include <feldwerk/graph.h>
#include <feldwerk/keys.h>
#include <feldwerk/real6.h>
#include <feldwerk/text.h>
