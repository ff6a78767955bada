// The display layer's core, as the graphics library and the console layer see it: the open
// screen, the key queue and the clock. Internal to the platform; a program chooses and
// configures its display through <feldwerk/display.h>.
#pragma once

#include <cstdint>
#include <string>

#include <feldwerk/display.h>
#include <feldwerk/settings.h>

namespace feldwerk::display {

// The screen, from InitGraph to CloseGraph.
bool open(Framebuffer& fb, std::string& why);
void close();  // writes the snapshot if asked for, silences the tone, closes the display
bool isOpen();
// Shows the screen if it changed (the display itself limits this to once per refresh).
void present();
// Whether the screen was drawn on since the display last showed it.
bool screenChanged();

// Keys: the queue, filled by the key script and by pump.
KeyQueue& keys();
// Called when the queue is empty: presents the screen and lets the display take in events
// until a key is queued or timeoutMs is up (timeoutMs < 0: as long as needed). Returns
// false when no key can ever come (the key script ran out on a headless display, or no
// screen is open); the caller then writes its trace line and ends the program
// (EndReason::KeysExhausted). A display that reports its window closed or lost ends the
// program here.
bool waitForKeys(int timeoutMs);
// Why no key can come once waitForKeys said so, as the end's message: "key script
// exhausted" with a screen open; on the headless display with no key script at all, what
// would give the program keys (FELDWERK_KEYS, or FELDWERK_DISPLAY= one of the registered
// displays); with no screen "no screen is open, so no key can come (...)", on every display.
std::string noKeyCause();

// Sounds a square wave of hertz (0: silence) while a screen is open; close() silences it,
// and without a screen nothing sounds.
void tone(unsigned hertz);
// A wait of the console layer: presents the screen, then waits in real time or, on the
// virtual clock, advances the clock and returns at once.
void waitMs(unsigned milliseconds);
// Milliseconds on the clock since the layer started: on the virtual clock the sum of the
// waits, on the real clock the time that has passed.
std::uint64_t clockMs();

// Writes the snapshot if one is asked for and a screen is open (the default end handler's
// first step; display::close does it too).
void writeSnapshotIfAsked();

}  // namespace feldwerk::display
