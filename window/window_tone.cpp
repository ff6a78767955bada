// The window display's speaker: a square wave of the asked frequency, generated on SDL's
// audio thread.
//
// The PC speaker is a square wave between two levels; here it is one at a moderate volume,
// mono, at the rate the device prefers. The frequency travels to the audio thread through
// an atomic, so a change of tone takes effect within one buffer (about 10 ms). Frequencies
// at or above half the sample rate cannot be sampled and are silent. The device is opened
// at the first tone, and an open that failed is not tried again until the window closes:
// a program without a sound device stays silent and fast. An open device keeps SDL's audio
// thread waking for every buffer, silence or not (a hundred times a second), so the
// window's waits close it once the speaker has been silent for a second (rest); the next
// tone opens it again, at the cost of one open. Pauses between the tones of a melody or
// an animation are far shorter.
//
// The sound libraries SDL tries in turn write their complaints to standard error when a
// machine has no sound device (ALSA: a dozen lines). Those lines say nothing the program's
// user can act on, so standard error points at /dev/null while the device is opened.
//
// Relies on SDL2's audio subsystem and on the C runtime's file descriptors (POSIX's, and
// MinGW's on Windows).
#include "window/window_tone.h"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>

namespace feldwerk::window_tone {
namespace {

constexpr std::int16_t kAmplitude = 6000;  // of 32767: clearly audible, not harsh
constexpr int kPreferredRate = 48000;
constexpr int kBufferSamples = 512;
constexpr auto kRestAfter = std::chrono::seconds(1);

enum class DeviceState { Closed, Open, Failed };

// The speaker. hertz is shared with the audio thread; rate and phase belong to the audio
// thread while the device runs (set under SDL's audio lock when it opens); the rest to the
// program's thread.
struct ToneState {
  std::atomic<unsigned> hertz{0};
  DeviceState state = DeviceState::Closed;
  SDL_AudioDeviceID device = 0;
  unsigned rate = kPreferredRate;
  std::uint32_t phase = 0;                              // see fillSquareWave
  std::chrono::steady_clock::time_point silentSince{};  // the last change to silence
};

ToneState gTone;

void audioCallback(void* userdata, Uint8* stream, int bytes) {
  ToneState& tone = *static_cast<ToneState*>(userdata);
  const std::span<std::int16_t> samples(reinterpret_cast<std::int16_t*>(stream),
                                        static_cast<std::size_t>(bytes) / sizeof(std::int16_t));
  fillSquareWave(samples, tone.hertz.load(std::memory_order_relaxed), tone.rate, kAmplitude,
                 tone.phase);
}

// Points standard error at the null device (/dev/null, on Windows NUL) while it lives.
class QuietStandardError {
 public:
  QuietStandardError() {
    std::fflush(stderr);
    saved_ = dup(STDERR_FILENO);
#ifdef _WIN32
    const int null = open("NUL", O_WRONLY);
#else
    const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
#endif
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
  wanted.callback = audioCallback;
  wanted.userdata = &gTone;
  SDL_AudioSpec obtained{};
  // Only the rate may differ; SDL converts the rest for us.
  gTone.device =
      SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (gTone.device == 0) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  SDL_LockAudioDevice(gTone.device);
  gTone.rate = obtained.freq > 0 ? static_cast<unsigned>(obtained.freq) : kPreferredRate;
  gTone.phase = 0;
  SDL_UnlockAudioDevice(gTone.device);
  SDL_PauseAudioDevice(gTone.device, 0);
  return true;
}

void closeDevice() {
  SDL_CloseAudioDevice(gTone.device);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  gTone.device = 0;
}

}  // namespace

void fillSquareWave(std::span<std::int16_t> samples, unsigned hertz, unsigned rate,
                    std::int16_t amplitude, std::uint32_t& phase) {
  if (hertz == 0 || 2ull * hertz >= rate) {
    std::fill(samples.begin(), samples.end(), std::int16_t{0});
    phase = 0;
    return;
  }
  const auto low = static_cast<std::int16_t>(-amplitude);
  for (std::int16_t& sample : samples) {
    sample = 2ull * phase < rate ? amplitude : low;
    phase += hertz;
    if (phase >= rate) phase -= rate;
  }
}

void set(unsigned hertz) {
  const unsigned before = gTone.hertz.exchange(hertz, std::memory_order_relaxed);
  if (hertz == 0) {
    if (before != 0) gTone.silentSince = std::chrono::steady_clock::now();
    return;
  }
  if (gTone.state != DeviceState::Closed) return;
  gTone.state = openDevice() ? DeviceState::Open : DeviceState::Failed;
}

void rest() {
  if (gTone.state != DeviceState::Open || gTone.hertz.load(std::memory_order_relaxed) != 0) return;
  if (std::chrono::steady_clock::now() - gTone.silentSince < kRestAfter) return;
  closeDevice();
  gTone.state = DeviceState::Closed;
}

void shutdown() {
  gTone.hertz.store(0, std::memory_order_relaxed);
  if (gTone.state == DeviceState::Open) closeDevice();
  gTone.state = DeviceState::Closed;
}

bool deviceOpen() {
  return gTone.state == DeviceState::Open;
}

}  // namespace feldwerk::window_tone
