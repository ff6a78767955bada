/* Measures how long a window takes to repaint after a key: presses keys as a real keyboard
 * would (the XTEST extension), one at a time with a pause between them, and times each
 * press until the window's contents change (the DAMAGE extension reports the first drawing
 * into the window after the press). The time runs from the moment the key event is sent
 * to the server until the server reports the window drawn into, so it holds the whole
 * path: the server's delivery, the program's wait for events, its handling of the key,
 * its drawing and the picture's way to the screen.
 *
 * The keys alternate between the names given (xdotool's names, e.g. "1" and "BackSpace",
 * which type a digit into a field and take it out again, so every press repaints). The
 * pause before each press varies between 150 and 350 ms, so that the program has settled
 * into waiting each time and the presses fall at every point of its wait.
 *
 * Usage: key_latency WINDOW-ID COUNT KEY... (DISPLAY names the server). Prints one line
 * per press ("press N KEY: M.MMM ms"), then "repaint after a key: median X ms, 90th
 * percentile Y ms, largest Z ms (N presses)". Exits 1 when a press brings no repaint
 * within a second.
 * Relies on Xlib with the XTEST and DAMAGE extensions. */
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/select.h>
#include <time.h>

static double nowMs(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
}

static int compareDoubles(const void* a, const void* b) {
  double x = *(const double*)a, y = *(const double*)b;
  return (x > y) - (x < y);
}

/* Waits until the window is drawn into or until deadline (a nowMs time); takes in every
 * event meanwhile. Returns the time the drawing was reported, or a negative number. */
static double waitForDamage(Display* display, int damageEvent, Damage damage, double deadline) {
  int fd = ConnectionNumber(display);
  for (;;) {
    while (XPending(display) > 0) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type == damageEvent + XDamageNotify) {
        double when = nowMs();
        XDamageSubtract(display, damage, None, None);
        XFlush(display);
        return when;
      }
    }
    double left = deadline - nowMs();
    if (left <= 0) return -1;
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(fd, &readable);
    struct timeval timeout = {(time_t)(left / 1000), (suseconds_t)((long)left % 1000 * 1000)};
    select(fd + 1, &readable, NULL, NULL, &timeout);
  }
}

int main(int argc, char** argv) {
  if (argc < 4) {
    fprintf(stderr, "usage: key_latency WINDOW-ID COUNT KEY...\n");
    return 2;
  }
  char* end = NULL;
  Window window = (Window)strtoul(argv[1], &end, 0);
  if (end == argv[1] || *end != '\0' || window == 0) {
    fprintf(stderr, "key_latency: not a window id: %s\n", argv[1]);
    return 2;
  }
  int count = atoi(argv[2]);
  if (count < 1) {
    fprintf(stderr, "key_latency: not a count of presses: %s\n", argv[2]);
    return 2;
  }
  int keyCount = argc - 3;
  Display* display = XOpenDisplay(NULL);
  if (display == NULL) {
    fprintf(stderr, "key_latency: cannot open the display\n");
    return 1;
  }
  int damageEvent, damageError, xtestEvent, xtestError, major, minor;
  if (!XDamageQueryExtension(display, &damageEvent, &damageError) ||
      !XTestQueryExtension(display, &xtestEvent, &xtestError, &major, &minor)) {
    fprintf(stderr, "key_latency: the server lacks the DAMAGE or XTEST extension\n");
    return 1;
  }
  KeyCode* codes = calloc((size_t)keyCount, sizeof *codes);
  double* latencies = calloc((size_t)count, sizeof *latencies);
  if (codes == NULL || latencies == NULL) return 1;
  for (int k = 0; k < keyCount; ++k) {
    KeySym symbol = XStringToKeysym(argv[3 + k]);
    codes[k] = symbol == NoSymbol ? 0 : XKeysymToKeycode(display, symbol);
    if (codes[k] == 0) {
      fprintf(stderr, "key_latency: no key for %s\n", argv[3 + k]);
      return 2;
    }
  }
  Damage damage = XDamageCreate(display, window, XDamageReportNonEmpty);
  XSync(display, False);
  srand(14);

  for (int i = 0; i < count; ++i) {
    /* The pause; drawings that come meanwhile are not the key's. */
    double pause = 150 + rand() % 201;
    waitForDamage(display, damageEvent, damage, nowMs() + pause);
    XDamageSubtract(display, damage, None, None);
    XSync(display, False);
    while (XPending(display) > 0) {
      XEvent event;
      XNextEvent(display, &event);
    }

    int k = i % keyCount;
    double sent = nowMs();
    XTestFakeKeyEvent(display, codes[k], True, CurrentTime);
    XFlush(display);
    double drawn = waitForDamage(display, damageEvent, damage, sent + 1000);
    XTestFakeKeyEvent(display, codes[k], False, CurrentTime);
    XFlush(display);
    if (drawn < 0) {
      fprintf(stderr, "key_latency: press %d (%s) brought no repaint within 1 s\n", i + 1,
              argv[3 + k]);
      return 1;
    }
    latencies[i] = drawn - sent;
    printf("press %d %s: %.3f ms\n", i + 1, argv[3 + k], latencies[i]);
  }

  qsort(latencies, (size_t)count, sizeof *latencies, compareDoubles);
  printf(
      "repaint after a key: median %.2f ms, 90th percentile %.2f ms, largest %.2f ms (%d "
      "presses)\n",
      latencies[count / 2], latencies[(count * 9) / 10 < count ? (count * 9) / 10 : count - 1],
      latencies[count - 1], count);
  XDamageDestroy(display, damage);
  XCloseDisplay(display);
  return 0;
}
