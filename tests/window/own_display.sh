#!/usr/bin/env bash
# The example of a host's own display (examples/own-display), built against an installation
# of BUILD-DIR and run from / with no FELDWERK_DATA on a virtual X server of its own with
# typed keys:
#   - its window appears, as large as its frame around the screen at 3/2 size,
#   - the typed name and age reach the fields (the trace shows the field's answer), and
#     the host prints the answer: "Ada is 36", then "Jörg is 41" typed with its umlaut,
#     which reaches the field as code page 437 (J\x94rg in the trace) and comes back as
#     UTF-8 on standard output,
#   - the host's frame keeps moving while a field waits (two pictures differ),
#   - Ctrl-Break ends the fields through the host's end handler: it says so, writes the
#     snapshot at CloseGraph, shows its goodbye in its window, and ends with 0 on a key.
# The pictures stay in BUILD-DIR/own-display (field.png, goodbye.png) to be looked at.
# Usage: tests/window/own_display.sh BUILD-DIR
set -euo pipefail

[ $# -eq 1 ] || {
  echo "usage: $0 BUILD-DIR" >&2
  exit 2
}
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
# shellcheck source=tests/window/lib.sh
source "$here/lib.sh"
build=$(cd "$1" && pwd) || window_die "no build folder $1"
window_require_tools
command -v import >/dev/null || window_die "import is missing (imagemagick)"

work="$build/own-display"
rm -rf "$work"
mkdir -p "$work"
problems=()

echo "own-display: build against the installed package" >&2
cmake --install "$build" --prefix "$work/install" >/dev/null
cmake -S "$root/examples/own-display" -B "$work/example" -DCMAKE_PREFIX_PATH="$work/install" \
  >/dev/null
cmake --build "$work/example" -j 6 >/dev/null

trap window_stop EXIT
window_start_x "$work"
# From /, with no data folder set: its driver and font files are the built-in copy.
(cd / && exec env -u FELDWERK_DATA \
  FELDWERK_TRACE="$work/trace.txt" FELDWERK_SNAPSHOT="$work/snapshot.png" \
  "$work/example/own-display") >"$work/stdout" 2>"$work/stderr" &
WINDOW_DEMO_PID=$!
WINDOW_ID=$(timeout 10 xdotool search --sync --onlyvisible --pid "$WINDOW_DEMO_PID" \
  --name '^feldwerk in a host$' 2>/dev/null | head -1) || true
[ -n "$WINDOW_ID" ] || window_die "no window appeared: $(tail -3 "$work/stderr")"
xdotool mousemove --window "$WINDOW_ID" 20 20 windowfocus "$WINDOW_ID" 2>/dev/null
sleep 0.3  # the window takes the size of its frame when feldwerk's screen opens
size=$(window_size)
[ "$size" = 1008x808 ] || problems+=("the window is $size, not 1008x808")

# The whole window, as the person sees it.
shoot() { xwd -id "$WINDOW_ID" -silent | convert xwd:- "png24:$1"; }

xdotool type --delay 40 Ada
xdotool key Return
xdotool type --delay 40 36
xdotool key Return
sleep 0.5
shoot "$work/field.png"
sleep 0.5
shoot "$work/field-later.png"
moved=$(compare -metric AE "$work/field.png" "$work/field-later.png" null: 2>&1 || true)
[ "$moved" != 0 ] || problems+=("the host's frame stood still while a field waited")
grep -q 'OutText "Ada is 36"' "$work/trace.txt" ||
  problems+=("the fields did not get the typed keys (no \"Ada is 36\" in the trace)")

# A name with an umlaut: xdotool types it from UTF-8, the host's window system delivers it
# as UTF-8 text.
LC_ALL=C.UTF-8 xdotool type --delay 40 'Jörg'
xdotool key Return
xdotool type --delay 40 41
xdotool key Return
tries=0
until grep -q '^own-display: Jörg is 41$' "$work/stdout" || [ $tries -ge 30 ]; do
  sleep 0.1
  tries=$((tries + 1))
done
grep -q 'OutText "J\\x94rg is 41"' "$work/trace.txt" ||
  problems+=("the name field did not get ö as code 148 (no \"J\\x94rg is 41\" in the trace)")
grep -q '^own-display: Ada is 36$' "$work/stdout" ||
  problems+=("the host did not print \"Ada is 36\": $(head -3 "$work/stdout")")
grep -q '^own-display: Jörg is 41$' "$work/stdout" ||
  problems+=("the host did not print \"Jörg is 41\": $(head -3 "$work/stdout")")

xdotool key ctrl+Pause
tries=0
until grep -q 'fields ended by CTRL-BREAK' "$work/stdout" || [ $tries -ge 50 ]; do
  sleep 0.1
  tries=$((tries + 1))
done
grep -q 'fields ended by CTRL-BREAK' "$work/stdout" ||
  problems+=("Ctrl-Break did not end the fields: $(cat "$work/stdout")")
[ -s "$work/snapshot.png" ] || problems+=("CloseGraph wrote no snapshot")
sleep 0.3
shoot "$work/goodbye.png"
# The goodbye is drawn in the host's green: thousands of its pixels.
green=$(convert "$work/goodbye.png" -format %c histogram:info:- |
  awk '/#78E678/ {gsub(":", "", $1); print $1}')
[ "${green:-0}" -gt 5000 ] || problems+=("no goodbye in the window (${green:-0} green pixels)")

xdotool key space
window_wait_demo 5
[ "$WINDOW_DEMO_CODE" = 0 ] || problems+=("the example ended with $WINDOW_DEMO_CODE, not 0")
[ "$(tail -1 "$work/stdout")" = "own-display: goodbye" ] ||
  problems+=("the example's last word: $(tail -1 "$work/stdout")")
[ ! -s "$work/stderr" ] || problems+=("standard error: $(head -3 "$work/stderr")")

if [ ${#problems[@]} -eq 0 ]; then
  echo "own-display: ok (pictures: $work/field.png, $work/goodbye.png)" >&2
else
  echo "own-display: FAIL" >&2
  printf '        %s\n' "${problems[@]}" >&2
  exit 1
fi
