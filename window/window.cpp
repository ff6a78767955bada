// The window display: the screen in a desktop window, its keyboard, the speaker and the
// clock, through SDL2.
//
// The picture: the screen is shown as a 4:3 area (the mode's width by three quarters of it:
// 640 x 480 for VGA, EGA and CGA, 720 x 540 for Hercules), as the monitors of the time
// showed every mode (window_picture.h). The window opens at that area times the largest
// whole factor that fits the desktop (on a desktop smaller than the area, as large as fits).
// Resized, it shows the whole area centred in it, in its proportions, the rest black, and
// never cut: where the area fits, times the largest whole factor that fits, its pixels
// repeated (the framebuffer in a texture of its own size that the renderer stretches, not
// smoothed: a whole factor across, a whole or uneven one down, CGA's 200 rows becoming
// 480); in a smaller window shrunk to the largest size that fits and smoothed, each pixel
// the average of the screen's pixels under it, computed here into a texture of the
// picture's size. The window may not be made smaller than three quarters of the area,
// where the 8 x 8 letters are 6 pixels high (a window system that ignores the minimum
// still gets the whole picture, however small).
//
// Presenting: a changed picture is shown at once when the last one was shown at least one
// display refresh ago, else as soon as that time is up, by whichever call comes next:
// present, pump and sleepMs all show a picture that is due. While the program waits for a
// key the picture therefore appears within one refresh, and a program that repaints
// faster than the display shows no more frames than it can.
//
// Waiting: sleepMs and pump block in the window system's event wait (SDL_WaitEventTimeout,
// which on X11 and Wayland sleeps in poll() on the connection, on Windows in the thread's
// wait for its window messages), bounded by the time left and by the next picture due; on
// X11, once nothing has come and nothing was drawn for a second, a timed wait polls the
// connection itself and wakes SDL only when something arrives (quietWait); pump returns as soon as a key has come, sleepMs when its
// time is up. Nothing runs while nothing happens, and a key is taken in the moment the
// window system delivers it. How long a poll may wait is the caller's choice: KeyWaiting
// lets each poll that finds nothing wait longer, up to a frame (console.cpp). Keys go into
// the queue as they come (window_keyboard.cpp), during sleeps too. Closing the window is
// reported (DisplayStatus::Closed) by the pump or sleep that sees it, which returns at once;
// the display layer then ends the program. A lost connection to the window system is
// reported the same way (DisplayStatus::Lost, window_lost.cpp).
//
// Availability: only a real window system counts. SDL is asked for X11 (when DISPLAY is
// set) or Wayland (when WAYLAND_DISPLAY is set), and on Windows for Windows' own driver,
// so that it cannot fall back to one of its invisible video drivers; with SDL_VIDEODRIVER
// set, that choice is taken, and an invisible driver still does not count. SDL's own signal
// handlers are left out: Ctrl-C in the terminal ends the program as it would without a window.
//
// Relies on SDL2 (video and events here, the clipboard in window_keyboard.cpp, audio in
// window_tone.cpp) and on nothing of the display layer but what any program's display may
// use (display.h). One thread calls everything.
#include <SDL.h>
#ifndef _WIN32
#include <poll.h>
#endif

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include <feldwerk/window.h>

#include "window/window_keyboard.h"
#include "window/window_lost.h"
#include "window/window_picture.h"
#include "window/window_tone.h"

namespace feldwerk {
namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kTitle = "feldwerk";
// Refresh rate assumed when the desktop does not tell one (or tells an unlikely one).
constexpr int kDefaultRefreshHz = 60;

struct WindowState {
  bool videoUp = false;
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  Framebuffer* screen = nullptr;
  // The texture's size: the framebuffer's, or the shrunk picture's (textureShrunk).
  int textureWidth = 0;
  int textureHeight = 0;
  bool textureShrunk = false;
  std::vector<std::uint32_t> argb;  // the picture in the texture's pixel format
  Clock::duration refresh{};
  Clock::time_point lastShown{};
  bool shownOnce = false;
  bool redraw = false;  // the window lost its contents (exposed, resized)
  bool closed = false;  // the window was closed; reported until it is opened again
  WindowKeyboard keyboard;
  // The window system's connection (X11; -1 elsewhere); whether SDL has taken in
  // everything since the picture was last drawn; and when an event last came or the
  // picture was drawn (quietWait).
  int connection = -1;
  bool drained = false;
  Clock::time_point lastActivity{};
};

WindowState gState;

bool isVisibleVideoDriver(const char* name) {
  if (name == nullptr) return false;
  const std::string driver(name);
  return driver != "offscreen" && driver != "dummy" && driver != "evdev";
}

// The video drivers to try when the user chose none: those a window system is announced
// for (on Windows, its own). Empty when there is none.
std::string announcedVideoDrivers() {
#ifdef _WIN32
  return "windows";  // a Windows program always has its desktop (Wine's, too)
#else
  std::string drivers;
  auto announced = [](const char* variable) {
    const char* value = std::getenv(variable);
    return value != nullptr && *value != '\0';
  };
  if (announced("DISPLAY")) drivers = "x11";
  if (announced("WAYLAND_DISPLAY")) drivers += drivers.empty() ? "wayland" : ",wayland";
  return drivers;
#endif
}

// Where the window system was looked for, for a message: the variables that announce it.
std::string whereAsked() {
  std::string where;
  for (const char* variable : {"SDL_VIDEODRIVER", "DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* value = std::getenv(variable);
    if (value == nullptr || *value == '\0') continue;
    if (!where.empty()) where += ", ";
    where += std::string(variable) + "=" + value;
  }
  return where;
}

bool startVideo(std::string& why) {
  if (gState.videoUp) return true;
  const char* chosen = std::getenv("SDL_VIDEODRIVER");
  if (chosen == nullptr || *chosen == '\0') {
    const std::string drivers = announcedVideoDrivers();
    if (drivers.empty()) {
      why = "no window system is reachable (neither DISPLAY nor WAYLAND_DISPLAY is set)";
      return false;
    }
    SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
  }
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    why = "no window system is reachable at " + whereAsked() + " (SDL: " + SDL_GetError() + ")";
    return false;
  }
  if (!isVisibleVideoDriver(SDL_GetCurrentVideoDriver())) {
    why = std::string("no window system is reachable (SDL's video driver \"") +
          SDL_GetCurrentVideoDriver() + "\" shows no window)";
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return false;
  }
  gState.videoUp = true;
  return true;
}

void stopVideo() {
  if (!gState.videoUp) return;
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  gState.videoUp = false;
}

Clock::duration refreshInterval(SDL_Window* window) {
  SDL_DisplayMode mode{};
  int hertz = kDefaultRefreshHz;
  if (SDL_GetWindowDisplayMode(window, &mode) == 0 && mode.refresh_rate >= 24 &&
      mode.refresh_rate <= 1000)
    hertz = mode.refresh_rate;
  return std::chrono::duration_cast<Clock::duration>(std::chrono::seconds(1)) / hertz;
}

bool makeTexture(int width, int height, std::string& why) {
  if (gState.texture != nullptr) SDL_DestroyTexture(gState.texture);
  gState.texture = SDL_CreateTexture(gState.renderer, SDL_PIXELFORMAT_ARGB8888,
                                     SDL_TEXTUREACCESS_STREAMING, width, height);
  if (gState.texture == nullptr) {
    why = std::string("the window's picture cannot be made: ") + SDL_GetError();
    return false;
  }
  SDL_SetTextureScaleMode(gState.texture, SDL_ScaleModeNearest);
  gState.textureWidth = width;
  gState.textureHeight = height;
  gState.argb.assign(static_cast<std::size_t>(width) * height, 0xFF000000u);
  return true;
}

// Puts the picture of fb into the texture: the framebuffer's own pixels, or (placed.shrunk)
// the picture shrunk to its place. A texture of another size is made first. False when
// no texture can be made; the last picture then stays.
bool upload(const Framebuffer& fb, const window_picture::Placement& placed) {
  const int width = placed.shrunk ? placed.width : fb.width;
  const int height = placed.shrunk ? placed.height : fb.height;
  if (width != gState.textureWidth || height != gState.textureHeight) {
    std::string why;
    if (!makeTexture(width, height, why)) return false;
  }
  gState.textureShrunk = placed.shrunk;
  if (placed.shrunk) {
    window_picture::shrink(fb, {width, height}, gState.argb);
  } else {
    std::array<std::uint32_t, 16> colours;
    for (std::size_t i = 0; i < colours.size(); ++i) {
      const Rgb& c = fb.palette[i];
      colours[i] = 0xFF000000u | std::uint32_t{c.r} << 16 | std::uint32_t{c.g} << 8 | c.b;
    }
    gState.argb.resize(static_cast<std::size_t>(width) * height);
    const std::size_t count = std::min(gState.argb.size(), fb.pixels.size());
    for (std::size_t i = 0; i < count; ++i) gState.argb[i] = colours[fb.pixels[i] & 15];
  }
  SDL_UpdateTexture(gState.texture, nullptr, gState.argb.data(),
                    width * static_cast<int>(sizeof(std::uint32_t)));
  return true;
}

void show(Clock::time_point now) {
  Framebuffer& fb = *gState.screen;
  window_picture::Size window;
  if (SDL_GetRendererOutputSize(gState.renderer, &window.width, &window.height) != 0)
    SDL_GetWindowSize(gState.window, &window.width, &window.height);
  const window_picture::Placement placed =
      window_picture::place(window_picture::areaOf(fb), window);
  // A shrunk picture is made for its size: another size (the window resized) makes it anew.
  const bool stale = placed.shrunk != gState.textureShrunk ||
                     (placed.shrunk && (placed.width != gState.textureWidth ||
                                        placed.height != gState.textureHeight));
  if ((fb.dirty || stale) && upload(fb, placed)) fb.dirty = false;
  SDL_SetRenderDrawColor(gState.renderer, 0, 0, 0, 255);
  SDL_RenderClear(gState.renderer);
  const SDL_Rect where{placed.x, placed.y, placed.width, placed.height};
  SDL_RenderCopy(gState.renderer, gState.texture, nullptr, &where);
  SDL_RenderPresent(gState.renderer);
  gState.drained = false;  // drawing may read events off the connection into Xlib's queue
  gState.lastActivity = now;
  gState.lastShown = now;
  gState.shownOnce = true;
  gState.redraw = false;
}

bool showPending() {
  return gState.screen != nullptr && (gState.screen->dirty || gState.redraw);
}

Clock::time_point nextShowDue() {
  return gState.shownOnce ? gState.lastShown + gState.refresh : Clock::time_point::min();
}

void showIfDue() {
  if (!showPending() || window_lost::lost()) return;
  const Clock::time_point now = Clock::now();
  if (now >= nextShowDue()) show(now);
}

void takeEvent(const SDL_Event& event, KeyQueue& keys) {
  switch (event.type) {
    case SDL_QUIT:
      gState.closed = true;
      break;
    case SDL_WINDOWEVENT:
      switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          gState.closed = true;
          break;
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESTORED:
          gState.redraw = true;
          break;
        default:
          break;
      }
      break;
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
      // The texture's contents may be gone: upload the picture again.
      if (gState.screen != nullptr) gState.screen->dirty = true;
      break;
    case SDL_KEYDOWN:
      gState.keyboard.keyDown(event.key, keys);
      break;
    case SDL_TEXTINPUT:
      gState.keyboard.text(event.text.text, keys);
      break;
    default:
      break;
  }
}

// How long after the last event or picture a wait may watch the connection alone: well past
// the answer of an input method that takes keys over a connection of its own (D-Bus), which
// only SDL's own pumping sees.
constexpr auto kQuietAfter = std::chrono::seconds(1);

// Whether a timed wait may watch the connection alone: SDL has taken in everything since
// the last picture (drawing may read events off the connection into Xlib's queue, where a
// poll does not see them), and nothing has happened for a while.
bool mayWaitQuietly(int waitMs) {
  return waitMs > 0 && gState.connection >= 0 && gState.drained &&
         Clock::now() - gState.lastActivity >= kQuietAfter;
}

// A timed wait on the connection alone; true when something arrived (or the connection
// broke) before waitMs were up. SDL's own wait reads the empty connection a dozen times at
// every wake-up, which is most of what an idle program costs; this reads nothing until the
// poll says there is something.
// Windows has no such connection (connectionOf gives -1), so this is never called there.
bool quietWait(int waitMs) {
#ifdef _WIN32
  (void)waitMs;
  return true;
#else
  pollfd connection{gState.connection, POLLIN, 0};
  return poll(&connection, 1, waitMs) != 0;
#endif
}

// Waits up to waitMs (0: not at all, < 0: as long as needed) for an event, then takes in
// every pending one.
void takeEvents(KeyQueue& keys, int waitMs) {
  if (waitMs != 0) window_tone::rest();
  if (mayWaitQuietly(waitMs)) {
    if (!quietWait(waitMs)) return;
    waitMs = 0;
  }
  SDL_Event event;
  bool got = waitMs == 0 ? SDL_PollEvent(&event) != 0 : SDL_WaitEventTimeout(&event, waitMs) != 0;
  if (got) gState.lastActivity = Clock::now();
  while (got) {
    takeEvent(event, keys);
    got = SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1;
  }
  // SDL took in everything pending when it last looked, and its queue is now empty.
  gState.drained = true;
  gState.keyboard.endOfEvents(keys);
}

DisplayStatus status() {
  if (window_lost::lost()) return DisplayStatus::Lost;
  return gState.closed ? DisplayStatus::Closed : DisplayStatus::Running;
}

// Whole milliseconds to wait until deadline, bounded by the next picture due; rounded up so
// that a wait never ends just before its time and spins.
int millisecondsUntil(Clock::time_point deadline, Clock::time_point now) {
  if (showPending()) deadline = std::min(deadline, nextShowDue());
  if (deadline <= now) return 0;
  if (deadline == Clock::time_point::max()) return -1;
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - now).count();
  return static_cast<int>(std::min<decltype(left)>(left, 1'000'000));
}

// The events the window has no use for, dropped by SDL as they come: the mouse, touches,
// key releases, and an input method's composition while it is being made (SDL_TEXTEDITING),
// which is not typed; its finished text comes once, as SDL_TEXTINPUT.
void ignoreUnusedEvents() {
  for (Uint32 type : {SDL_MOUSEMOTION, SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP, SDL_MOUSEWHEEL,
                      SDL_KEYUP, SDL_TEXTEDITING, SDL_FINGERMOTION, SDL_FINGERDOWN, SDL_FINGERUP})
    SDL_EventState(type, SDL_IGNORE);
}

// ---------------------------------------------------------------------------------------
// The driver's table.

bool windowAvailable() {
  std::string why;
  return !window_lost::lost() && startVideo(why);
}

void windowClose();

bool windowOpen(Framebuffer& fb, std::string& why) {
  if (gState.window != nullptr) windowClose();
  if (window_lost::lost()) {
    why = "the connection to the window system was lost earlier in this program";
    return false;
  }
  if (!startVideo(why)) return false;

  const window_picture::Size area = window_picture::areaOf(fb);
  const window_picture::Size smallest = window_picture::minimumWindowOf(area);
  SDL_Rect desktop{0, 0, area.width, area.height};
  if (SDL_GetDisplayUsableBounds(0, &desktop) != 0) SDL_GetDisplayBounds(0, &desktop);
  // The usable area already leaves out the desktop's panels; the window manager's frame
  // may reach past it by a border's width, which it places as it sees fit (a 1280 x 1024
  // desktop gets 1280 x 960, twice the picture, rather than the picture once).
  const window_picture::Placement fits = window_picture::place(area, {desktop.w, desktop.h});
  const int width = std::max(fits.width, smallest.width);
  const int height = std::max(fits.height, smallest.height);

  gState.window = SDL_CreateWindow(kTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                                   height, SDL_WINDOW_RESIZABLE);
  if (gState.window != nullptr) {
    gState.renderer = SDL_CreateRenderer(gState.window, -1, SDL_RENDERER_ACCELERATED);
    if (gState.renderer == nullptr)
      gState.renderer = SDL_CreateRenderer(gState.window, -1, SDL_RENDERER_SOFTWARE);
  }
  if (gState.renderer == nullptr) {
    why = std::string("the window cannot be opened: ") + SDL_GetError();
    windowClose();
    return false;
  }
  // After the renderer: an OpenGL renderer makes the window system's window anew, which
  // drops a minimum set before (on X11 the size hints).
  SDL_SetWindowMinimumSize(gState.window, smallest.width, smallest.height);
  if (!makeTexture(fb.width, fb.height, why)) {
    windowClose();
    return false;
  }
  window_lost::watch(gState.window);
  gState.connection = window_lost::connectionOf(gState.window);
  gState.drained = false;
  ignoreUnusedEvents();
  SDL_StartTextInput();
  gState.screen = &fb;
  gState.refresh = refreshInterval(gState.window);
  gState.shownOnce = false;
  gState.keyboard = WindowKeyboard();
  gState.closed = false;
  fb.dirty = true;
  show(Clock::now());
  return true;
}

void windowClose() {
  window_tone::shutdown();
  if (window_lost::lost()) {
    // Every call on the dead connection would fail: leave SDL's video as it is.
    gState = WindowState();
    return;
  }
  if (gState.texture != nullptr) SDL_DestroyTexture(gState.texture);
  if (gState.renderer != nullptr) SDL_DestroyRenderer(gState.renderer);
  if (gState.window != nullptr) SDL_DestroyWindow(gState.window);
  gState.texture = nullptr;
  gState.renderer = nullptr;
  gState.window = nullptr;
  gState.connection = -1;
  gState.screen = nullptr;
  stopVideo();
}

void windowPresent(Framebuffer& fb) {
  gState.screen = &fb;
  showIfDue();
}

DisplayStatus windowPump(KeyQueue& keys, int timeoutMs) {
  showIfDue();
  Clock::time_point now = Clock::now();
  const Clock::time_point deadline =
      timeoutMs < 0 ? Clock::time_point::max() : now + std::chrono::milliseconds(timeoutMs);
  // Events are taken in at least once; with keys already queued, or the window closed or
  // lost, there is nothing to wait for. Other events (the window exposed, resized) do not
  // end the wait.
  for (;;) {
    const bool wait = keys.empty() && status() == DisplayStatus::Running;
    takeEvents(keys, wait ? millisecondsUntil(deadline, now) : 0);
    showIfDue();
    now = Clock::now();
    if (!keys.empty() || status() != DisplayStatus::Running || now >= deadline) return status();
  }
}

void windowTone(unsigned hertz) {
  window_tone::set(hertz);
}

DisplayStatus windowSleep(KeyQueue& keys, unsigned milliseconds) {
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
  showIfDue();
  for (Clock::time_point now = Clock::now(); now < deadline && status() == DisplayStatus::Running;
       now = Clock::now()) {
    takeEvents(keys, millisecondsUntil(deadline, now));
    showIfDue();
  }
  return status();
}

}  // namespace

const DisplayDriver kWindowDisplay = {
    "window",   windowAvailable, windowOpen,  windowClose,        windowPresent,
    windowPump, windowTone,      windowSleep, /*realClock=*/true,
};

}  // namespace feldwerk
