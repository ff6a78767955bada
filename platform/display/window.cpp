// The window display, not built yet: it is never available and fails to open, so the
// default falls back to the headless display and FELDWERK_DISPLAY=window fails the
// graphics start with a clear reason.
#include "platform/display/display.h"

namespace feldwerk {
namespace {

bool windowAvailable() {
  return false;
}
bool windowOpen(Framebuffer&, std::string& why) {
  why = "no window display built";
  return false;
}
void windowClose() {}
void windowPresent(Framebuffer&) {}
bool windowPump(KeyQueue&, int) {
  return false;
}
void windowTone(unsigned) {}
void windowSleep(unsigned) {}

}  // namespace

const DisplayDriver kWindowDisplay = {
    "window",      windowAvailable, windowOpen, windowClose,
    windowPresent, windowPump,      windowTone, windowSleep,
};

}  // namespace feldwerk
