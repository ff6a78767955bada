#!/usr/bin/env bash
# Measures the processor time the test program uses in a window while a field waits for a
# key: the program's user and system time (from /proc/PID/stat) over a span of seconds,
# as a share of one core. A measurement, not a test: it prints the figure and fails only
# when it cannot measure.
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
build=$(cd "$1" && pwd) || window_die "no build folder $1"
seconds=${2:-10}
run_dir="$build/run"
[ -x "$run_dir/feldwerk-demo" ] || window_die "$run_dir/feldwerk-demo is not built"
window_require_tools

work=$(mktemp -d)
trap 'window_stop; rm -rf "$work"' EXIT
window_start_x "$work"

code=$(window_run_headless "$run_dir" vga "" "$work/headless-first")
[ "$code" = 3 ] || window_die "the headless program did not stop at the first field ($code)"
window_start_demo "$run_dir" vga "$work/window" || window_die "no window appeared"
difference=$(window_wait_picture "$work/headless-first.png" 20 "$work/shot.png")
[ "$difference" = 0 ] || window_die "the window never showed the first field ($difference)"

# Fields 14 and 15 of /proc/PID/stat: user and system time in clock ticks. The process
# name (field 2) has no blanks here.
cpu_ticks() { awk '{print $14 + $15}' "/proc/$WINDOW_DEMO_PID/stat"; }
ticks_per_second=$(getconf CLK_TCK)
before=$(cpu_ticks)
start=$(date +%s.%N)
sleep "$seconds"
after=$(cpu_ticks)
end=$(date +%s.%N)
kill -0 "$WINDOW_DEMO_PID" || window_die "the program ended while it was measured"

awk -v ticks=$((after - before)) -v hz="$ticks_per_second" -v start="$start" -v end="$end" \
  'BEGIN {
     wall = end - start; cpu = ticks / hz
     printf "idle while a field waits: %.2f s of processor time in %.1f s = %.2f%% of one core\n",
            cpu, wall, 100 * cpu / wall
   }'
