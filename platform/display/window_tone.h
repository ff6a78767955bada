// The window display's speaker: a square wave through the sound card.
//
// Internal to the window display (window*.cpp). The sound device is opened at the first
// tone; without one (or when it cannot be opened) every tone is silent and nothing fails.
#pragma once

namespace feldwerk::window_tone {

// Sounds a square wave of hertz from now on; 0 silences it.
void set(unsigned hertz);
// Silences the tone and releases the sound device.
void shutdown();

}  // namespace feldwerk::window_tone
