// The headless display: shows nothing, sounds nothing, and has no keys but the key
// script's. Its pump reports at once that no more keys will come, so a program that
// waits for a key after the script ran out ends (display.h) instead of hanging.
//
// Relies on nothing but the standard library; waits on the real clock are plain sleeps.
#include <chrono>
#include <thread>

#include <feldwerk/display.h>

namespace feldwerk {
namespace {

bool headlessAvailable() {
  return true;
}
bool headlessOpen(Framebuffer&, std::string&) {
  return true;
}
void headlessClose() {}
void headlessPresent(Framebuffer& fb) {
  fb.dirty = false;
}
DisplayStatus headlessPump(KeyQueue&, int) {
  return DisplayStatus::NoMoreKeys;
}
void headlessTone(unsigned) {}
DisplayStatus headlessSleep(KeyQueue&, unsigned milliseconds) {
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
  return DisplayStatus::Running;
}

}  // namespace

const DisplayDriver kHeadlessDisplay = {
    "headless",   headlessAvailable, headlessOpen,  headlessClose,       headlessPresent,
    headlessPump, headlessTone,      headlessSleep, /*realClock=*/false,
};

}  // namespace feldwerk
