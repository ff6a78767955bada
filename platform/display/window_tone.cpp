// The window display's speaker: a square wave of the asked frequency, generated on SDL's
// audio thread.
//
// The PC speaker is a square wave between two levels; here it is one at a moderate volume,
// mono, at the rate the device prefers. The frequency travels to the audio thread through
// an atomic, so a change of tone takes effect within one buffer (about 10 ms). Frequencies
// at or above half the sample rate cannot be sampled and are silent. The device is opened
// once, at the first tone, and an open that failed is not tried again: a program without a
// sound device stays silent and fast.
//
// The sound libraries SDL tries in turn write their complaints to standard error when a
// machine has no sound device (ALSA: a dozen lines). Those lines say nothing the program's
// user can act on, so standard error is closed while the device is opened.
//
// Relies on SDL2's audio subsystem and on POSIX file descriptors.
#include "platform/display/window_tone.h"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace feldwerk::window_tone {
namespace {

constexpr std::int16_t kAmplitude = 6000;  // of 32767: clearly audible, not harsh
constexpr int kPreferredRate = 48000;
constexpr int kBufferSamples = 512;

enum class DeviceState { Closed, Open, Failed };

std::atomic<unsigned> gHertz{0};
DeviceState gState = DeviceState::Closed;
SDL_AudioDeviceID gDevice = 0;
int gRate = kPreferredRate;
double gPhase = 0;  // position in the current period, 0 <= gPhase < 1; audio thread only

void fillSquareWave(void*, Uint8* stream, int bytes) {
  auto* samples = reinterpret_cast<std::int16_t*>(stream);
  const int count = bytes / static_cast<int>(sizeof(std::int16_t));
  const unsigned hertz = gHertz.load(std::memory_order_relaxed);
  if (hertz == 0 || 2.0 * hertz >= gRate) {
    std::memset(stream, 0, static_cast<std::size_t>(bytes));
    gPhase = 0;
    return;
  }
  const double step = static_cast<double>(hertz) / gRate;
  for (int i = 0; i < count; ++i) {
    samples[i] = gPhase < 0.5 ? kAmplitude : static_cast<std::int16_t>(-kAmplitude);
    gPhase += step;
    if (gPhase >= 1) gPhase -= 1;
  }
}

// Points standard error at /dev/null while it lives.
class QuietStandardError {
 public:
  QuietStandardError() {
    std::fflush(stderr);
    saved_ = dup(STDERR_FILENO);
    const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved_ >= 0 && null >= 0) dup2(null, STDERR_FILENO);
    if (null >= 0) close(null);
  }
  ~QuietStandardError() {
    std::fflush(stderr);
    if (saved_ < 0) return;
    dup2(saved_, STDERR_FILENO);
    close(saved_);
  }
  QuietStandardError(const QuietStandardError&) = delete;
  QuietStandardError& operator=(const QuietStandardError&) = delete;

 private:
  int saved_ = -1;
};

bool openDevice() {
  QuietStandardError quiet;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  SDL_AudioSpec wanted{};
  wanted.freq = kPreferredRate;
  wanted.format = AUDIO_S16SYS;
  wanted.channels = 1;
  wanted.samples = kBufferSamples;
  wanted.callback = fillSquareWave;
  SDL_AudioSpec obtained{};
  // Only the rate may differ; SDL converts the rest for us.
  gDevice = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (gDevice == 0) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  SDL_LockAudioDevice(gDevice);
  gRate = obtained.freq;
  gPhase = 0;
  SDL_UnlockAudioDevice(gDevice);
  SDL_PauseAudioDevice(gDevice, 0);
  return true;
}

}  // namespace

void set(unsigned hertz) {
  gHertz.store(hertz, std::memory_order_relaxed);
  if (hertz == 0 || gState != DeviceState::Closed) return;
  gState = openDevice() ? DeviceState::Open : DeviceState::Failed;
}

void shutdown() {
  gHertz.store(0, std::memory_order_relaxed);
  if (gState == DeviceState::Open) {
    SDL_CloseAudioDevice(gDevice);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    gDevice = 0;
  }
  gState = DeviceState::Closed;
}

}  // namespace feldwerk::window_tone
