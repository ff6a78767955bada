// The window's connection to the X server, watched through Xlib's IO error handlers.
//
// When the connection breaks, Xlib calls the IO error handler and then the IO error exit
// handler, whose default ends the process with exit code 1. Both handlers here only note
// the loss and return: Xlib then fails the call that found the loss, and every later one
// on that connection at once; SDL returns to the window display, whose pump and sleepMs
// report DisplayStatus::Lost, and the display layer ends the program through the end
// handler (snapshot, "the connection to the window system was lost", exit code 255 by
// default), outside any Xlib call. So a host's end handler may throw as for a closed
// window.
//
// SDL may open connections of its own besides the window's; their exit handlers stay
// Xlib's, so a loss found on one of them ends the program right in the IO error handler,
// as with an older Xlib (below).
//
// The limits: the exit handler exists in Xlib from version 1.7 on. With an older Xlib the
// IO error handler must not return into Xlib (it would end the process), so it ends the
// program through the end handler right there, inside Xlib's call: the default handler
// then exits normally, and a host's handler that throws unwinds through Xlib's frames and
// must not use the connection again. Either way the lost connection's resources are not
// freed (they are the process's until it ends), and the window display cannot be opened
// again in that process.
//
// Xlib is found in the process (SDL loads it), not linked: a program on Wayland, or one
// whose SDL has no X11, watches nothing and needs no Xlib. The handler is the process's
// one IO error handler; the one it replaces is kept for nothing else.
//
// On Windows there is nothing to watch: the window belongs to the program's own thread,
// with no connection to a server that could break. The window closing (Closed, exit code
// 255 by default) is the only way it goes away; lost() stays false and connectionOf gives
// -1, so the window's waits are always SDL's own.
#include "window/window_lost.h"

#include <SDL.h>
#include <SDL_syswm.h>

#if defined(SDL_VIDEO_DRIVER_X11) && __has_include(<X11/Xlib.h>)
#include <X11/Xlib.h>
#include <dlfcn.h>

#include <feldwerk/end.h>
#define FELDWERK_WATCH_X11 1
#endif

namespace feldwerk::window_lost {
namespace {

// What is known of the connection: set by watch and by the IO error handler, which Xlib
// calls on the program's thread, inside the call that found the loss.
struct LostState {
  bool lost = false;
#ifdef FELDWERK_WATCH_X11
  bool watching = false;
  bool exitHandled = false;    // Xlib has the exit handler: the IO error handler may return
  Display* watched = nullptr;  // the window's connection, whose exit handler is ours
#endif
};

LostState gConnection;

#ifdef FELDWERK_WATCH_X11
using SetIOErrorHandler = XIOErrorHandler (*)(XIOErrorHandler);
using SetIOErrorExitHandler = void (*)(Display*, XIOErrorExitHandler, void*);

void wakeTheWait() {
  // SDL's wait for events would otherwise go on waiting on the dead connection.
  SDL_Event event{};
  event.type = SDL_QUIT;
  SDL_PushEvent(&event);
}

int onIOError(Display* display) {
  if (!gConnection.lost) wakeTheWait();
  gConnection.lost = true;
  // Another connection of SDL's (one it opened for itself) still has Xlib's exit handler,
  // which would end the process with exit code 1 once this returns: end it here instead.
  if (!gConnection.exitHandled || display != gConnection.watched)
    EndProgram(EndReason::WindowSystemLost, "the connection to the window system was lost");
  return 0;
}

void onIOErrorExit(Display*, void*) {}
#endif

}  // namespace

void watch(SDL_Window* window) {
#ifdef FELDWERK_WATCH_X11
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (gConnection.watching || !SDL_GetWindowWMInfo(window, &info) ||
      info.subsystem != SDL_SYSWM_X11)
    return;
  void* xlib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
  if (xlib == nullptr) return;
  auto setHandler = reinterpret_cast<SetIOErrorHandler>(dlsym(xlib, "XSetIOErrorHandler"));
  auto setExitHandler =
      reinterpret_cast<SetIOErrorExitHandler>(dlsym(xlib, "XSetIOErrorExitHandler"));
  dlclose(xlib);  // SDL keeps Xlib loaded
  if (setHandler == nullptr) return;
  if (setExitHandler != nullptr) {
    setExitHandler(info.info.x11.display, onIOErrorExit, nullptr);
    gConnection.watched = info.info.x11.display;
    gConnection.exitHandled = true;
  }
  setHandler(onIOError);
  gConnection.watching = true;
#else
  (void)window;
#endif
}

bool lost() {
  return gConnection.lost;
}

int connectionOf(SDL_Window* window) {
#ifdef FELDWERK_WATCH_X11
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11)
    return ConnectionNumber(info.info.x11.display);
#else
  (void)window;
#endif
  return -1;
}

}  // namespace feldwerk::window_lost
