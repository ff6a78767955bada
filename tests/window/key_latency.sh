#!/usr/bin/env bash
# Measures the time from a key to the field's repaint in a window: the test program waits
# in its first field, and key_latency.c presses "1" and BackSpace in turn (each press
# repaints the field), a pause of 150 to 350 ms before each, timing each press until the
# window is drawn into. A measurement, not a test: it prints the figures and fails only
# when it cannot measure.
#
# Usage: tests/window/key_latency.sh BUILD-DIR [PRESSES]   (default 100 presses)
# KEY_LATENCY_VERBOSE=1 prints every press.
set -euo pipefail

if [ $# -lt 1 ] || [ $# -gt 2 ]; then
  echo "usage: $0 BUILD-DIR [PRESSES]" >&2
  exit 2
fi
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tests/window/lib.sh
source "$here/lib.sh"
window_use_build "$1"
presses=${2:-100}

work=$(mktemp -d)
trap 'window_stop; rm -rf "$work"' EXIT
cc -O1 -o "$work/key_latency" "$here/key_latency.c" -lX11 -lXtst -lXdamage ||
  window_die "cannot build the latency helper (libxtst-dev, libxdamage-dev)"
window_start_x "$work"

window_open_at_first_field "$work"

"$work/key_latency" "$WINDOW_ID" "$presses" 1 BackSpace >"$work/latency.txt" ||
  window_die "the latency helper failed: $(tail -2 "$work/latency.txt")"
if [ -n "${KEY_LATENCY_VERBOSE:-}" ]; then cat "$work/latency.txt"; else tail -1 "$work/latency.txt"; fi
