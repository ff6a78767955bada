/* The least a program can spend while it waits and wakes once per display frame: sleeps
 * in poll() for 16 ms, again and again, doing nothing else. idle_cpu.sh measures it beside
 * the test program, so that the test program's figure can be read against what the machine
 * charges for the wake-ups alone.
 *
 * Usage: frame_waker (runs until killed). Relies on POSIX poll(). */
#include <poll.h>
#include <stddef.h>

int main(void) {
  for (;;) poll(NULL, 0, 16);
}
