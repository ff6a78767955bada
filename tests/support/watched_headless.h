// The headless display with a watch on its screen, for the tests (tests/) and the fuzz
// targets (fuzz/): it behaves as the headless display does (no keys but the queued ones,
// nothing shown), and it records the framebuffer it is given while a screen is open, so
// the caller can look at the pixels as they are drawn, and on request the picture a close
// leaves, in the colours a snapshot would have.
//
// Relies on the public display header only. Needs no test framework; one thread.
#pragma once

#include <string>
#include <vector>

#include <feldwerk/display.h>
#include <feldwerk/framebuffer.h>

namespace feldwerk::support {

struct WatchedScreen {
  Framebuffer* open = nullptr;  // the screen's framebuffer while one is open
  unsigned opens = 0;           // how many screens were opened: a new one has new pixels
  // Whether a close keeps the picture (closedRgb); copying it costs a pass over the screen.
  bool keepPictureOnClose = false;
  int closedWidth = 0, closedHeight = 0;
  std::vector<Rgb> closedRgb;  // rows top to bottom, as the last close left them
};

inline WatchedScreen& watchedScreen() {
  static WatchedScreen screen;
  return screen;
}

inline const DisplayDriver& watchedHeadlessDisplay() {
  static const DisplayDriver driver = [] {
    DisplayDriver d = kHeadlessDisplay;
    d.name = "headless, watched";
    d.open = [](Framebuffer& fb, std::string& why) {
      WatchedScreen& w = watchedScreen();
      w.open = &fb;
      ++w.opens;
      return kHeadlessDisplay.open(fb, why);
    };
    d.close = [] {
      WatchedScreen& w = watchedScreen();
      if (w.keepPictureOnClose && w.open != nullptr) {
        const Framebuffer& fb = *w.open;
        w.closedWidth = fb.width;
        w.closedHeight = fb.height;
        w.closedRgb.clear();
        w.closedRgb.reserve(fb.pixels.size());
        for (int y = 0; y < fb.height; ++y)
          for (int x = 0; x < fb.width; ++x) w.closedRgb.push_back(fb.rgb(x, y));
      }
      w.open = nullptr;
      kHeadlessDisplay.close();
    };
    return d;
  }();
  return driver;
}

}  // namespace feldwerk::support
