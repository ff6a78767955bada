// Watching the window's connection to the window system, so that a lost connection (the
// X server gone) ends the program through the end handler as a closed window does, and
// never through the window system library's own exit.
#pragma once

struct SDL_Window;

namespace feldwerk::window_lost {

// Starts watching the connection of window's window system (X11 only: other window
// systems report a lost connection as SDL does). Idempotent.
void watch(SDL_Window* window);
// Whether the connection was lost since the process began: a lost connection cannot come
// back, so SDL's video stays as it was and the window display does not open again.
bool lost();
// The file descriptor of window's connection to the X server, for a wait on it alone; -1
// on other window systems.
int connectionOf(SDL_Window* window);

}  // namespace feldwerk::window_lost
