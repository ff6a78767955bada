// The window display's speaker: a square wave through the sound card.
//
// Internal to the window display (window*.cpp). The sound device is opened at the first
// tone; without one (or when it cannot be opened) every tone is silent and nothing fails.
#pragma once

#include <cstdint>
#include <span>

namespace feldwerk::window_tone {

// Sounds a square wave of hertz from now on; 0 silences it.
void set(unsigned hertz);
// For the window's waits: releases the sound device when the speaker has been silent for
// a second, so that its thread stops waking; the next tone opens it again.
void rest();
// Silences the tone and releases the sound device.
void shutdown();
// Whether the sound device is open (for the tests).
bool deviceOpen();

// The wave itself: fills samples with a square wave of hertz at rate samples per second,
// going on from phase, so that buffer after buffer make one even wave. phase is the
// position in the period in steps of 1/rate of a period (0 <= phase < rate), left where
// the samples end; whole-number steps keep every period exact, however long the tone. The
// first half of each period is +amplitude, the second -amplitude. Silent (zeros, phase
// back to 0) for 0 Hz and for frequencies of half the rate or more, which samples cannot
// carry.
void fillSquareWave(std::span<std::int16_t> samples, unsigned hertz, unsigned rate,
                    std::int16_t amplitude, std::uint32_t& phase);

}  // namespace feldwerk::window_tone
