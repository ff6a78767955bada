// Stand-in displays for the tests of the display registry and the settings (tests/) and
// the settings fuzz target (fuzz/): tables that show nothing, sound nothing and have no
// keys, one that can never run here and one that always can (a stand-in for the window).
//
// Relies on the public display header only. Needs no test framework.
#pragma once

#include <string>

#include <feldwerk/display.h>

namespace feldwerk::support {

// A display named name that is available here or not; opening it succeeds exactly when it
// is available. Its clock is the real one, as a window's.
constexpr DisplayDriver StandInDisplay(const char* name, bool available) {
  return {
      name,
      available ? +[] { return true; } : +[] { return false; },
      available ? +[](Framebuffer&, std::string&) { return true; }
                : +[](Framebuffer&, std::string&) { return false; },
      [] {},
      [](Framebuffer&) {},
      [](KeyQueue&, int) { return DisplayStatus::NoMoreKeys; },
      [](unsigned) {},
      [](KeyQueue&, unsigned) { return DisplayStatus::Running; },
      /*realClock=*/true,
  };
}

}  // namespace feldwerk::support
