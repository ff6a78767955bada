// The console layer over the display layer: the key queue, the speaker and timed waits,
// each call writing its trace line.
//
// Relies on display.h for the queue and the waits, end.h for the program's ends, and on
// trace.h.
#include <feldwerk/console.h>
#include <feldwerk/display.h>
#include <feldwerk/end.h>

#include "platform/display/display_layer.h"
#include "platform/display/trace.h"

namespace feldwerk {
namespace {

// How long KeyWaiting lets a window wait for an event: long enough that a polling loop
// does not spin the processor, short enough that the poll still answers at once.
constexpr int kKeyWaitingPollMs = 1;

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
    keysCanCome = display::waitForKeys(kKeyWaitingPollMs);
  } else {
    display::present();
  }
  bool waiting = !keys.empty();
  trace::keyWaiting(waiting);
  if (!keysCanCome) endKeysExhausted();
  return waiting;
}

std::uint8_t ReadKeyChar() {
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
  if (entry == kKeyBreak) {
    trace::Line("ReadKeyChar").outWord("ctrl-break");
    EndProgram(EndReason::CtrlBreak);
  }
  auto key = static_cast<std::uint8_t>(entry);
  if (trace::on()) trace::Line("ReadKeyChar").out(key);
  return key;
}

void ToneOn(std::uint16_t hertz) {
  display::tone(hertz);
  if (trace::on()) trace::Line("ToneOn").arg(hertz);
}

void ToneOff() {
  display::tone(0);
  if (trace::on()) trace::Line("ToneOff");
}

void WaitMs(std::uint16_t milliseconds) {
  display::waitMs(milliseconds);
  if (trace::on()) trace::Line("WaitMs").arg(milliseconds);
}

}  // namespace feldwerk
