// The console layer over the display layer: the key queue, the speaker and timed waits,
// each call writing its trace line.
//
// Relies on display.h for the queue and the waits, end.h for the program's ends, and on
// trace.h and recording.h, which learn of every key read.
#include <algorithm>

#include <feldwerk/console.h>
#include <feldwerk/display.h>
#include <feldwerk/end.h>
#include <feldwerk/settings.h>

#include "platform/display/display_layer.h"
#include "platform/output/recording.h"
#include "platform/output/trace.h"

namespace feldwerk {
namespace {

// How long a KeyWaiting that finds no key lets the display wait for one. A program polls
// KeyWaiting in a loop while nobody types; the display returns as soon as a key arrives,
// so a longer wait costs no time to the key, and only spares the processor the wake-ups.
// The first poll waits 1 ms, each further poll in a row that finds nothing twice as long as
// the last, up to one frame of a 60 Hz display (at which a waiting program wakes some 60
// times a second). The frame bounds how late a program that polls and now and then draws
// (a clock) gets back control, and anything the window system's wait does not watch (an
// input method answering over a connection of its own) is seen within it. Anything else
// between two polls starts again at 1 ms: a console call of another kind, or drawing on
// the screen, so a program that polls between frames of its own drawing keeps its pace.
constexpr int kFirstPollMs = 1;
constexpr int kLongestPollMs = 16;

int gNextPollMs = kFirstPollMs;

// The wait for this poll; the next one waits twice as long, unless the program did
// something else meanwhile (restartPolls).
int nextPollMs() {
  if (display::screenChanged()) gNextPollMs = kFirstPollMs;
  const int wait = gNextPollMs;
  gNextPollMs = std::min(2 * wait, kLongestPollMs);
  return wait;
}

void restartPolls() {
  gNextPollMs = kFirstPollMs;
}

[[noreturn]] void endKeysExhausted() {
  EndProgram(EndReason::KeysExhausted, display::noKeyCause());
}

}  // namespace

void InitConsole() {
  display::init();
}

bool KeyWaiting() {
  KeyQueue& keys = display::keys();
  bool keysCanCome = true;
  if (keys.empty()) {
    keysCanCome = display::waitForKeys(nextPollMs());
  } else {
    display::present();
  }
  bool waiting = !keys.empty();
  if (waiting) {
    restartPolls();
    recording::keySeen(keys);
  }
  trace::keyWaiting(waiting);
  if (!keysCanCome) endKeysExhausted();
  return waiting;
}

std::uint8_t ReadKeyChar() {
  restartPolls();
  KeyQueue& keys = display::keys();
  if (keys.empty()) {
    if (!display::waitForKeys(-1)) {
      trace::Line("ReadKeyChar").outWord("exhausted");
      endKeysExhausted();
    }
  } else {
    display::present();
  }
  std::int16_t entry = keys.pop();
  recording::keyRead(entry, keys);
  if (entry == kKeyBreak) {
    trace::Line("ReadKeyChar").outWord("ctrl-break");
    EndProgram(EndReason::CtrlBreak);
  }
  auto key = static_cast<std::uint8_t>(entry);
  if (trace::on()) trace::Line("ReadKeyChar").out(key);
  return key;
}

void ToneOn(std::uint16_t hertz) {
  restartPolls();
  display::tone(hertz);
  if (trace::on()) trace::Line("ToneOn").arg(hertz);
}

void ToneOff() {
  restartPolls();
  display::tone(0);
  if (trace::on()) trace::Line("ToneOff");
}

void WaitMs(std::uint16_t milliseconds) {
  restartPolls();
  display::waitMs(milliseconds);
  if (trace::on()) trace::Line("WaitMs").arg(milliseconds);
}

}  // namespace feldwerk
