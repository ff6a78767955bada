// The console layer: the keyboard, the speaker and timed waits.
//
// Keys come from the display (a window's keyboard, or a key script) through one queue. A
// character key arrives as its code page 437 code; an extended key (cursor keys, function
// keys, Home, ...) as 0 followed by its PC scan code. Ctrl-Break is an entry of the queue
// like any key, behind the keys typed before it; the ReadKeyChar that reaches it ends the
// program (EndReason::CtrlBreak, end.h: by default snapshot and trace written, exit code
// 255).
//
// A program that waits for a key that can never come ends (EndReason::KeysExhausted,
// end.h: by default the cause on standard error and exit code 3) instead of hanging: on
// the headless display when the key script has run out ("key script exhausted"), and on
// every display when no screen is open and the key script has no keys left ("no screen is
// open, so no key can come ..."): keys come from a display only while a screen is open.
// Keys left in the key script are read with or without a screen. KeyWaiting counts as
// waiting here, as it cannot tell a key that is merely late from one that never comes. A
// host's end handler may throw instead (end.h): the exception passes out of ReadKeyChar,
// KeyWaiting or WaitMs.
//
// Trace lines (FELDWERK_TRACE, <feldwerk/settings.h>): "KeyWaiting -> true",
// "KeyWaiting -> false xN" for N false results in a row, "ReadKeyChar -> 72", "ToneOn 50",
// "ToneOff", "WaitMs 100". The two ReadKeyChar calls that end the program write
// "ReadKeyChar -> ctrl-break" and "ReadKeyChar -> exhausted"; a KeyWaiting that ends it
// writes its false result first.
#pragma once

#include <cstdint>

namespace feldwerk {

// Reads the platform settings, chooses the display, starts the trace and fills the key
// queue from the key script (display::init, <feldwerk/settings.h>). Called once at program
// start; writes no trace line of its own. After display::configure it keeps the settings
// given there and reads no environment. A setting that cannot be used (an unknown value,
// a key script that cannot be read, a trace file that cannot be opened) ends the program
// here (EndReason::BadSetting: by default a message on standard error and exit code 2).
void InitConsole();

// True when a key is waiting, the second half of an extended key and a Ctrl-Break
// included; removes nothing. With the queue empty a window waits for a key first, but
// returns the moment one comes: 1 ms at the first call, each further call in a row that
// finds none twice as long, up to 16 ms (one frame of a 60 Hz display), and 1 ms again once
// the program does anything else (draws, reads a key, waits, sounds). So a polling loop
// neither spins the processor nor misses its own next frame.
bool KeyWaiting();
// Waits for a key as long as needed (showing the screen first), removes it and returns its
// character; for an extended key 0, and the next call returns its scan code at once.
std::uint8_t ReadKeyChar();
// The speaker sounds a square wave of hertz until ToneOff.
void ToneOn(std::uint16_t hertz);
void ToneOff();
// Returns after milliseconds (on the virtual clock at once, advancing it); 0 returns at once.
void WaitMs(std::uint16_t milliseconds);

}  // namespace feldwerk
