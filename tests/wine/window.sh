#!/usr/bin/env bash
# The Windows program's window under Wine, on a virtual X server of its own, driven by
# real key events (xdotool), against the same program run headless with the same keys.
#
# Usage: tests/wine/window.sh WINDOWS-BUILD   (the folder holding run/feldwerk-demo.exe)
#
# Each case runs the program headless under Wine with the case's keys as a key script:
# without the typed keys and without the last key (it stops where it waits for the next
# key, leaving its snapshot) and with all of them. Then it runs in a window and the keys
# are typed; the case passes when the window is titled "feldwerk" and as large as on Linux
# (twice the mode, 4:3), shows the headless snapshot at the first field and before the
# last key, and after the last key (or after the window is closed) the exit code, the
# trace (less its KeyWaiting lines that found no key) and the snapshot equal the headless
# ones, and the exit code is the one the case expects. The window records its session
# (FELDWERK_RECORD), and the recording replayed headless gives the window's trace (less
# the same lines) and snapshot.
#
# Ctrl-Break is typed as Ctrl-Scroll Lock: Windows itself sends Ctrl-Pause on that key's
# scan code, but Wine sends it on Num Lock's (the Pause key's code of the old keyboards).
#
# Relies on tests/window/lib.sh (Xvfb, xdotool, xwd, ImageMagick, the window closer).
# What a failed case left stays in WINDOWS-BUILD/windows-window-tests.
set -euo pipefail

[ $# -eq 1 ] || {
  echo "usage: $0 WINDOWS-BUILD" >&2
  exit 2
}
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tests/window/lib.sh
source "$here/../window/lib.sh"
# shellcheck source=tests/wine/lib.sh
source "$here/lib.sh"
build=$(cd "$1" && pwd)
run_dir=$build/run
[ -f "$run_dir/feldwerk-demo.exe" ] || windows_die "$run_dir/feldwerk-demo.exe is not built"
window_require_tools

work="$build/windows-window-tests"
rm -rf "$work"
mkdir -p "$work"
# The Wine server is left running: other programs of the prefix may use it, and it ends a
# minute after its last program. Each program finds the X server through its own DISPLAY.
trap window_stop EXIT
window_start_x "$work"
window_build_closer "$work"
windows_wine_env
# Wine's first window on an X server it has not used yet sometimes fails: Wine crashes
# (SIGSEGV) or the next window waits forever (seen with Wine 8.0, once in a few runs, never
# on a display Wine has used before). So windows that a key script ends at once come
# first, until one ends as it should (255, Ctrl-Break), before the cases.
for attempt in 1 2 3; do
  code=0
  (cd "$run_dir" && FELDWERK_DISPLAY=window FELDWERK_KEYS='{ctrl-break}' SDL_AUDIODRIVER=dummy \
    FELDWERK_TRACE="$work/first-window-$attempt.trace" timeout -s KILL 30 wine \
    ./feldwerk-demo.exe) </dev/null >/dev/null 2>"$work/first-window-$attempt.stderr" || code=$?
  [ "$code" = 255 ] && break
  echo "windows window tests: Wine's first window on $DISPLAY ended with $code (its trace:" \
    "$work/first-window-$attempt.trace), again" >&2
done
echo "windows window tests on the virtual display $DISPLAY" >&2

declare -A expected_window=([vga]=1280x960 [ega]=1280x960 [cga]=1280x960 [herc]=1440x1080)

# name|adapter|typed keys (xdotool key names)|how it ends ("key K" or "close")|exit code
CASES=(
  "every-row|vga|1 2 3 BackSpace 4 Return minus 9 8 7 6 5 4 3 2 1 Down 7 0 0 0 0 Return 3 period 1 4 Return 2 period 5 E minus 3 Return G r udiaeresis ssharp e BackSpace Return|key x|0"
  "leaving-keys|vga|5 Escape 6 Left 7 Right 8 Up 9 Down a adiaeresis Escape|key space|0"
  "ctrl-break|vga|1 2|key ctrl+Scroll_Lock|255"
  "close-in-field|vga|4 2|close|255"
  "herc|herc|7 Return Escape Escape Escape Escape Escape|key x|0"
)

wine_headless() {
  windows_run_headless "$run_dir" "$1" "$2" "$3" wine ./feldwerk-demo.exe
}

# The key script of xdotool key names (tests/window/lib.sh's, with Ctrl-Scroll Lock).
key_script() {
  local key script=""
  for key in "$@"; do
    if [ "$key" = ctrl+Scroll_Lock ]; then
      script+="{ctrl-break}"
    else
      script+=$(window_key_script "$key")
    fi
  done
  printf '%s' "$script"
}

# Starts the program in a window under Wine; sets WINDOW_DEMO_PID (wine's process) and
# WINDOW_ID, non-zero when no window came.
start_window() {
  local adapter=$1 prefix=$2
  (cd "$run_dir" && exec env FELDWERK_DISPLAY=window FELDWERK_ADAPTER="$adapter" \
    FELDWERK_TRACE="$prefix.trace" FELDWERK_SNAPSHOT="$prefix.png" FELDWERK_RECORD="$prefix.keys" \
    SDL_AUDIODRIVER=dummy wine ./feldwerk-demo.exe) </dev/null >/dev/null 2>"$prefix.stderr" &
  WINDOW_DEMO_PID=$!
  WINDOW_ID=$(timeout 30 xdotool search --sync --onlyvisible --name '^feldwerk$' 2>/dev/null |
    head -1) || true
  if [ -z "$WINDOW_ID" ]; then
    # Not to be found by the next case.
    kill "$WINDOW_DEMO_PID" 2>/dev/null || true
    wait "$WINDOW_DEMO_PID" 2>/dev/null || true
    WINDOW_DEMO_PID=""
    return 1
  fi
  xdotool mousemove --window "$WINDOW_ID" 20 20 windowfocus "$WINDOW_ID" 2>/dev/null
}

passed=0
failed=0
run_case() {
  local name=$1 adapter=$2 keys=$3 ending=$4 expected_code=$5
  local dir="$work/$name" problems=() last_key="" code difference
  mkdir -p "$dir"
  # shellcheck disable=SC2206
  local key_list=($keys)
  [ "${ending%% *}" = key ] && last_key=${ending#key }

  code=$(wine_headless "$adapter" "" "$dir/headless-first")
  [ "$code" = 3 ] || problems+=("headless without typed keys ended with $code, not 3")
  code=$(wine_headless "$adapter" "$(key_script "${key_list[@]}")" "$dir/headless-before-last")
  [ "$code" = 3 ] || problems+=("headless without the last key ended with $code, not 3")
  local headless_end="$dir/headless-before-last"
  if [ -n "$last_key" ]; then
    headless_end="$dir/headless-end"
    code=$(wine_headless "$adapter" "$(key_script "${key_list[@]}" "$last_key")" "$headless_end")
  fi
  local headless_code=$code

  # Should a window still never come (as Wine's first ones above, never Linux's), the
  # start is told and tried once more.
  local started=yes
  if ! start_window "$adapter" "$dir/window"; then
    echo "        $name: no window within 30 s, started again" >&2
    start_window "$adapter" "$dir/window" || started=no
  fi
  if [ "$started" = no ]; then
    problems+=("no window titled feldwerk appeared: $(tail -3 "$dir/window.stderr")")
  else
    local size
    size=$(window_size)
    [ "$size" = "${expected_window[$adapter]}" ] ||
      problems+=("window is $size, not ${expected_window[$adapter]}")
    difference=$(window_wait_picture "$dir/headless-first.png" 30 "$dir/window-first.png")
    [ "$difference" = 0 ] ||
      problems+=("at the first field the window differs from the headless snapshot: $difference pixels")
    window_finish_case 15
    # The session as the window recorded it, replayed headless: the same trace but for
    # the polls that found no key, the same snapshot.
    if [ "$WINDOW_DEMO_CODE" != running ]; then
      code=$(wine_headless "$adapter" "$(cat "$dir/window.keys")" "$dir/replay")
      diff <(window_calls "$dir/window.trace") <(window_calls "$dir/replay.trace") \
        >"$dir/replay.diff" || problems+=("the recording's replay has another trace ($dir/replay.diff)")
      difference=$(window_picture_difference "$dir/window.png" "$dir/replay.png")
      [ "$difference" = 0 ] ||
        problems+=("the recording's replay differs from the window's snapshot: $difference pixels")
    fi
  fi
  if [ ${#problems[@]} -eq 0 ]; then
    echo "ok    $name" >&2
    passed=$((passed + 1))
    rm -rf "$dir"
  else
    echo "FAIL  $name ($adapter)" >&2
    printf '        %s\n' "${problems[@]}" >&2
    failed=$((failed + 1))
  fi
}

for entry in "${CASES[@]}"; do
  IFS='|' read -r name adapter keys ending expected <<<"$entry"
  [ -z "${WINDOW_CASES:-}" ] || [[ " $WINDOW_CASES " == *" $name "* ]] || continue
  run_case "$name" "$adapter" "$keys" "$ending" "$expected"
done

echo "windows window: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
