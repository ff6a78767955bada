#!/usr/bin/env bash
# Measures the processor time the test program uses in a window while it waits for a key,
# twice: while the first field waits, and at the final wait (after every row has been
# typed through, the program waits for a key before it ends). Each figure is the
# program's user and system time, all its threads (from /proc/PID/stat), over a span of
# seconds, as a share of one core. Then, for comparison, the same for a process that does
# nothing but wake every 16 ms (frame_waker.c): what the machine charges for a frame's
# wake-up alone. A measurement, not a test: it prints the figures and fails only when it
# cannot measure.
#
# Usage: tests/window/idle_cpu.sh BUILD-DIR [SECONDS]   (default 10 seconds)
set -euo pipefail

if [ $# -lt 1 ] || [ $# -gt 2 ]; then
  echo "usage: $0 BUILD-DIR [SECONDS]" >&2
  exit 2
fi
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tests/window/lib.sh
source "$here/lib.sh"
window_use_build "$1"
seconds=${2:-10}

work=$(mktemp -d)
trap 'window_stop; rm -rf "$work"' EXIT
window_start_x "$work"

window_open_at_first_field "$work"

# Fields 14 and 15 of /proc/PID/stat: user and system time in clock ticks, of all the
# process's threads. The process name (field 2) has no blanks here.
cpu_ticks() { awk '{print $14 + $15}' "/proc/$WINDOW_DEMO_PID/stat"; }
ticks_per_second=$(getconf CLK_TCK)

# Prints the share of one core the program used over the next span of seconds.
measure() {
  local what=$1 before after start end
  before=$(cpu_ticks)
  start=$(date +%s.%N)
  sleep "$seconds"
  after=$(cpu_ticks)
  end=$(date +%s.%N)
  kill -0 "$WINDOW_DEMO_PID" || window_die "the program ended while it was measured"
  awk -v what="$what" -v ticks=$((after - before)) -v hz="$ticks_per_second" -v start="$start" \
    -v end="$end" 'BEGIN {
       wall = end - start; cpu = ticks / hz
       printf "idle %s: %.2f s of processor time in %.1f s = %.2f%% of one core\n",
              what, cpu, wall, 100 * cpu / wall
     }'
}

measure "while a field waits"

# Through every row to the final wait (the keys of the window tests' every-row case
# without its last one); the window must show what the headless program shows there.
final_keys=(1 2 3 BackSpace 4 Return minus 9 8 7 6 5 4 3 2 1 Down 7 0 0 0 0 Return 3 period 1 4
  Return 2 period 5 E minus 3 Return G r udiaeresis ssharp e BackSpace Return)
code=$(window_run_headless "$run_dir" vga "$(window_key_script "${final_keys[@]}")" \
  "$work/headless-final")
[ "$code" = 3 ] || window_die "the headless program did not stop at the final wait ($code)"
xdotool key --delay 40 "${final_keys[@]}"
difference=$(window_wait_picture "$work/headless-final.png" 20 "$work/shot.png")
[ "$difference" = 0 ] || window_die "the window never showed the final wait ($difference)"

measure "at the final wait"

# For comparison: a process that does nothing but wake once per frame, as the test program
# waiting in a field does at the least.
cc -O1 -o "$work/frame_waker" "$here/frame_waker.c" || window_die "cannot build frame_waker"
kill "$WINDOW_DEMO_PID"
wait "$WINDOW_DEMO_PID" 2>/dev/null || true
"$work/frame_waker" &
WINDOW_DEMO_PID=$!
sleep 1
measure "for the wake-ups alone (a process that only wakes every 16 ms)"
kill "$WINDOW_DEMO_PID"
wait "$WINDOW_DEMO_PID" 2>/dev/null || true
WINDOW_DEMO_PID=""
