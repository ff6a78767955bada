// The console layer: the keyboard, the speaker and timed waits.
//
// Keys come from the display (a window's keyboard, or a key script) through one queue. A
// character key arrives as its code page 437 code; an extended key (cursor keys, function
// keys, Home, ...) as 0 followed by its PC scan code. Ctrl-Break ends the program at the
// next ReadKeyChar with exit code 255.
#pragma once

#include <cstdint>

namespace feldwerk {

// Reads the platform settings, chooses the display and fills the key queue from the key
// script. Called once at program start. A key script that cannot be read ends the program
// here with a message on standard error and exit code 2.
void InitConsole();

// True when a key is waiting, the second half of an extended key included; removes nothing.
bool KeyWaiting();
// Waits for a key, removes it and returns its character; for an extended key 0, and the
// next call returns its scan code at once.
std::uint8_t ReadKeyChar();
// The speaker sounds a square wave of hertz until ToneOff.
void ToneOn(std::uint16_t hertz);
void ToneOff();
// Returns after milliseconds (on the virtual clock at once, advancing it); 0 returns at once.
void WaitMs(std::uint16_t milliseconds);

}  // namespace feldwerk
