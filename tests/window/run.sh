#!/usr/bin/env bash
# The window tests: the test program in a real window on a virtual X server of its own,
# driven by real key events (xdotool), against the headless program given the same keys.
#
# Usage: tests/window/run.sh BUILD-DIR   (the folder holding run/feldwerk-demo)
# BUILD-DIR is an optimised build: under the address sanitizer the GL driver that SDL
# loads and unloads leaves allocations that the leak check counts against the program.
#
# For each case the headless program runs with the case's keys as a key script: without
# the typed keys and without the last key (each time it stops where it waits for the next
# key, leaving its snapshot) and with all of them (leaving exit code, trace and snapshot).
# Then the program runs in a window, with the case's own key script if it has one, and the
# keys are typed; the case passes when
#   - the window is titled "feldwerk" and shows the mode at twice its width, in 4:3
#     proportions (on this 1600 x 1200 screen every mode fits twice: 1280 x 960 for the
#     640-pixel modes, 1440 x 1080 for Hercules),
#   - the window shows the headless snapshot (sampled down to the mode's size) where the
#     program waits for the first typed key (unless the keys are typed during the
#     animation), and again where it waits for the last one,
#   - (resized cases) the window asks for a minimum size of three quarters of the picture;
#     resized to 700 x 400 and to 300 x 200 (the virtual server has no window manager to
#     hold the minimum) it shows the whole screen, shrunk, centred and letterboxed: the
#     picture fills exactly the 4:3 place expected, and sampled down to 64 x 48 it matches
#     the headless snapshot sampled alike (a screen cut by 10 pixels at its edges differs by
#     7 %, the shrunk one by 1 to 2 %); back at its size the window shows the snapshot again,
#   - (paste cases) Ctrl+V and Shift+Insert type the clipboard's text, set with xclip, as
#     its characters typed would (the key script of the headless run types them),
#   - after the last key (or after closing the window) the exit code, the trace (less its
#     KeyWaiting lines that found no key) and the snapshot equal the headless ones, and
#     the exit code is the one the case expects.
# Then the in-process window tests (tests/window/window_display_test) run on the same server:
# every key's code, keys during waits, Ctrl-Break during a read, the tone. A session typed
# in the window with FELDWERK_RECORD is replayed headless from its recording. Last, on a
# server of its own, the server is killed while the program waits in a field.
#
# WINDOW_CASES="NAME ..." runs only the cases named (and the in-process tests).
# What a failed case left (screenshots, traces, snapshots) stays in BUILD-DIR/window-tests.
# Exits non-zero when any check fails or the tools are missing.
set -euo pipefail

[ $# -eq 1 ] || {
  echo "usage: $0 BUILD-DIR" >&2
  exit 2
}
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tests/window/lib.sh
source "$here/lib.sh"

window_use_build "$1"

work="$build/window-tests"
rm -rf "$work"
mkdir -p "$work"
trap window_stop EXIT
window_start_x "$work"
window_build_closer "$work"
echo "window tests on the virtual display $DISPLAY" >&2

passed=0
failed=0

# The window sizes expected, per adapter.
declare -A expected_window=([vga]=1280x960 [ega]=1280x960 [cga]=1280x960 [herc]=1440x1080)

# One case: name, adapter, keys of a key script (FELDWERK_KEYS, in xdotool key names; they
# come before the typed ones), when the keys are typed (at-field: once the program waits
# for the first typed key; at-field-resized: the same, after the resizing checks above;
# during-animation: as soon as the window shows), the typed keys
# (xdotool key names), how it ends ("key K": the last key K; "close": the window is
# closed), and the exit code expected.
CASES=(
  "every-row|vga||at-field|1 2 3 BackSpace 4 Return minus 9 8 7 6 5 4 3 2 1 Down 7 0 0 0 0 Return 3 period 1 4 Return 2 period 5 E minus 3 Return G r udiaeresis ssharp e BackSpace Return|key x|0"
  "leaving-keys|vga||at-field|5 Escape 6 Left 7 Right 8 Up 9 Down a adiaeresis Escape|key space|0"
  "umlauts-in-text|vga||at-field|Return Return Return Return Return adiaeresis odiaeresis udiaeresis ssharp A Z Return|key x|0"
  "ctrl-break|vga||at-field|1 2|key ctrl+Pause|255"
  "resized|vga||at-field-resized|4 2 Return|key ctrl+Pause|255"
  "paste|vga||at-field|ctrl+v Return Escape Escape Escape Escape shift+Insert Return|key x|0"
  "close-in-field|vga||at-field|4 2|close|255"
  "typed-during-animation|vga||during-animation|1 2 Return|close|255"
  "script-then-typed|vga|1 2 Return 3|at-field|4 Return 5 Return|key ctrl+Pause|255"
  "ega|ega||at-field|7 Return Escape Escape Escape Escape Escape|key x|0"
  "cga|cga||at-field|7 Return Escape Escape Escape Escape Escape|key x|0"
  "herc|herc||at-field|7 Return Escape Escape Escape Escape Escape|key x|0"
)

# The clipboard of the paste case and the keys pasting it types: "4711 Grüße€" and a line
# end; the € has no code page 437 code and the line end is a control character, so both are
# dropped as typed ones are. The INTEGER row takes the digits, the text row everything but
# the blank.
clipboard=$'4711 Grüße€\n'
export WINDOW_PASTED_KEYS='4711 Grüße'
command -v xclip >/dev/null || window_die "xclip is missing (scripts/bootstrap installs it)"
command -v xprop >/dev/null || window_die "xprop is missing (scripts/bootstrap installs x11-utils)"
# xclip serves the clipboard from the background until the server ends or another program
# takes the clipboard.
printf '%s' "$clipboard" | xclip -selection clipboard >/dev/null 2>&1 ||
  window_die "xclip cannot set the clipboard"

# Where the shrunk picture lies in each window size of the resized cases (a 640 x 480
# picture): the side that limits it filled, the other centred.
RESIZED=("700x400=533x400+83+0" "300x200=267x200+16+0")

# The resizing checks of a case whose window shows its first field (headless: that field's
# snapshot; back: the window's size to return to). Adds to the caller's problems.
check_resized() {
  local headless=$1 back=$2 entry size placed shot trim tries difference
  local hints
  hints=$(xprop -id "$WINDOW_ID" WM_NORMAL_HINTS)
  [[ $hints == *"program specified minimum size: 480 by 360"* ]] ||
    problems+=("the window asks for no minimum size of 480 x 360: $(echo "$hints" | tr -s '\n\t' '  ')")
  # The screen must reach its edges for the place of the picture to show in the window.
  trim=$(convert "$headless" -format '%@' info:)
  [ "$trim" = 640x480+0+0 ] || problems+=("the headless screen does not reach its edges ($trim)")
  convert "$headless" -filter box -resize '64x48!' "$dir/headless-coarse.png"
  for entry in "${RESIZED[@]}"; do
    size=${entry%%=*}
    placed=${entry#*=}
    shot="$dir/window-$size.png"
    xdotool windowsize "$WINDOW_ID" "${size%x*}" "${size#*x}"
    trim=none
    for ((tries = 0; tries < 40; tries++)); do
      if xwd -id "$WINDOW_ID" -silent 2>/dev/null | convert xwd:- "png24:$shot" 2>/dev/null &&
        [ "$(identify -format '%wx%h' "$shot")" = "$size" ]; then
        trim=$(convert "$shot" -format '%@' info:)
        [ "$trim" != "$placed" ] || break
      fi
      sleep 0.25
    done
    if [ "$trim" != "$placed" ]; then
      problems+=("resized to $size the picture lies at $trim, not at $placed")
      continue
    fi
    convert "$shot" -crop "$placed" +repage -filter box -resize '64x48!' "$dir/window-$size-coarse.png"
    # compare exits non-zero when the pictures differ at all: the figure decides.
    difference=$({ compare -metric RMSE "$dir/headless-coarse.png" \
      "$dir/window-$size-coarse.png" null: 2>&1 || true; } | sed -n 's/.*(\(.*\))/\1/p')
    awk -v d="${difference:-1}" 'BEGIN { exit !(d < 0.04) }' ||
      problems+=("resized to $size the picture differs from the whole screen by ${difference:-?} (RMSE)")
  done
  xdotool windowsize "$WINDOW_ID" "${back%x*}" "${back#*x}"
  for ((tries = 0; tries < 20; tries++)); do
    [ "$(window_size)" = "$back" ] && break
    sleep 0.25
  done
}

# The verdict on one case: its name, its adapter, its folder (removed when it passed) and
# the problems found, none for a pass.
report_case() {
  local name=$1 adapter=$2 dir=$3
  shift 3
  if [ $# -eq 0 ]; then
    echo "ok    $name" >&2
    passed=$((passed + 1))
    rm -rf "$dir"
  else
    echo "FAIL  $name ($adapter)" >&2
    printf '        %s\n' "$@" >&2
    failed=$((failed + 1))
  fi
}

run_case() {
  local name=$1 adapter=$2 scripted=$3 when=$4 keys=$5 ending=$6 expected_code=$7
  local dir="$work/$name" problems=()
  mkdir -p "$dir"
  # shellcheck disable=SC2206
  local script_list=($scripted) key_list=($keys) last_key="" code script
  [ "${ending%% *}" = key ] && last_key=${ending#key }
  script=$(window_key_script "${script_list[@]}")

  # The headless program: at the first typed key, before the last key, after it.
  code=$(window_run_headless "$run_dir" "$adapter" "$script" "$dir/headless-first")
  [ "$code" = 3 ] || problems+=("headless without typed keys ended with $code, not 3 (waiting for a key)")
  code=$(window_run_headless "$run_dir" "$adapter" \
    "$(window_key_script "${script_list[@]}" "${key_list[@]}")" "$dir/headless-before-last")
  [ "$code" = 3 ] || problems+=("headless without the last key ended with $code, not 3")
  local headless_end="$dir/headless-before-last"
  if [ -n "$last_key" ]; then
    headless_end="$dir/headless-end"
    code=$(window_run_headless "$run_dir" "$adapter" \
      "$(window_key_script "${script_list[@]}" "${key_list[@]}" "$last_key")" "$headless_end")
  fi
  local headless_code=$code

  # The window.
  if ! window_start_demo "$run_dir" "$adapter" "$dir/window" "$script"; then
    problems+=("no window titled feldwerk appeared: $(tail -3 "$dir/window.stderr")")
  else
    local size
    size=$(window_size)
    [ "$size" = "${expected_window[$adapter]}" ] ||
      problems+=("window is $size, not ${expected_window[$adapter]}")
    local title
    title=$(xdotool getwindowname "$WINDOW_ID")
    [ "$title" = feldwerk ] || problems+=("window title is \"$title\"")

    local difference
    if [ "$when" = at-field ] || [ "$when" = at-field-resized ]; then
      difference=$(window_wait_picture "$dir/headless-first.png" 20 "$dir/window-first.png")
      [ "$difference" = 0 ] ||
        problems+=("at the first field the window differs from the headless snapshot: $difference pixels")
    fi
    [ "$when" != at-field-resized ] || check_resized "$dir/headless-first.png" "$size"

    window_finish_case 10
  fi

  report_case "$name" "$adapter" "$dir" "${problems[@]}"
}

for entry in "${CASES[@]}"; do
  IFS='|' read -r name adapter scripted when keys ending expected <<<"$entry"
  [ -z "${WINDOW_CASES:-}" ] || [[ " $WINDOW_CASES " == *" $name "* ]] || continue
  run_case "$name" "$adapter" "$scripted" "$when" "$keys" "$ending" "$expected"
done

# The in-process tests of the window display, on the same server.
window_test="$build/tests/window/window_display_test"
if [ -x "$window_test" ]; then
  if (cd "$run_dir" && FELDWERK_WINDOW_TESTS=1 SDL_AUDIODRIVER=dummy "$window_test" \
    >"$work/window_display_test.log" 2>&1); then
    echo "ok    window_display_test" >&2
    passed=$((passed + 1))
  else
    echo "FAIL  window_display_test (log: $work/window_display_test.log)" >&2
    grep -E 'Failure|Which is|FAILED' "$work/window_display_test.log" | head -20 | sed 's/^/        /' >&2
    failed=$((failed + 1))
  fi
else
  echo "FAIL  window_display_test is not built ($window_test)" >&2
  failed=$((failed + 1))
fi

# A session typed in the window and recorded (FELDWERK_RECORD), then replayed headless from
# the recording alone: the recording holds every key typed, and the replay ends with the
# window's exit code, its trace but for the KeyWaiting calls that found no key, and its
# snapshot. Row by row: a refused number; Backspace and F1, which no field takes; a cursor
# key leaving a field; a real; a cursor key; text with Backspace; the final key.
run_recorded_case() {
  local name=recorded-session dir="$work/recorded-session" problems=() code difference
  local key_list=(9 9 9 9 9 Return 1 2 BackSpace 3 F1 Return 7 Left 1 period 5 Return Down
                  G r udiaeresis BackSpace e Return x)
  mkdir -p "$dir"
  code=$(window_run_headless "$run_dir" vga "" "$dir/headless-first")
  [ "$code" = 3 ] || problems+=("headless without keys ended with $code, not 3 (waiting for a key)")
  export FELDWERK_RECORD="$dir/session.keys"
  window_start_demo "$run_dir" vga "$dir/window" || problems+=("no window titled feldwerk appeared")
  unset FELDWERK_RECORD
  if [ ${#problems[@]} -eq 0 ]; then
    difference=$(window_wait_picture "$dir/headless-first.png" 20 "$dir/window-first.png")
    [ "$difference" = 0 ] || problems+=("the window never showed the first field: $difference")
    xdotool key --delay 40 "${key_list[@]}"
    window_wait_demo 10
    code=$WINDOW_DEMO_CODE
    [ "$code" = 0 ] || problems+=("the window's program ended with $code, not 0")
    [ "$code" != running ] || kill "$WINDOW_DEMO_PID" 2>/dev/null || true
  fi
  if [ ${#problems[@]} -eq 0 ]; then
    local recorded expected
    recorded=$(cat "$dir/session.keys")
    expected=$(window_key_script "${key_list[@]}")
    [ "$recorded" = "$expected" ] || problems+=("recorded "$recorded", typed "$expected"")
    code=$(window_run_headless "$run_dir" vga "$recorded" "$dir/replay")
    [ "$code" = 0 ] || problems+=("the replay ended with $code, not 0: $(cat "$dir/replay.stderr")")
    diff <(window_calls "$dir/window.trace") <(window_calls "$dir/replay.trace") >"$dir/trace.diff" ||
      problems+=("the traces differ (first lines of $dir/trace.diff: $(head -4 "$dir/trace.diff" | tr '\n' ' '))")
    difference=$(window_picture_difference "$dir/window.png" "$dir/replay.png")
    [ "$difference" = 0 ] || problems+=("the replay's snapshot differs from the window's: $difference pixels")
  fi
  report_case "$name" vga "$dir" "${problems[@]}"
}
if [ -z "${WINDOW_CASES:-}" ] || [[ " $WINDOW_CASES " == *" recorded-session "* ]]; then
  run_recorded_case
fi

# The window's size on a desktop of 1280 x 1024: twice the picture (1280 x 960) fits, so
# the window takes it. On a server of its own, before the last case ends the server.
run_desktop_case() {
  local name=desktop-1280x1024 dir="$work/desktop-1280x1024" problems=() size
  mkdir -p "$dir"
  window_stop
  window_start_x "$dir" 1280x1024
  if ! window_start_demo "$run_dir" vga "$dir/window"; then
    problems+=("no window titled feldwerk appeared: $(tail -3 "$dir/window.stderr")")
  else
    size=$(window_size)
    [ "$size" = 1280x960 ] || problems+=("the window is $size, not 1280x960")
  fi
  window_stop
  report_case "$name" vga "$dir" "${problems[@]}"
}
if [ -z "${WINDOW_CASES:-}" ] || [[ " $WINDOW_CASES " == *" desktop-1280x1024 "* ]]; then
  run_desktop_case
fi

# The window system lost while the program waits in a field: the X server is killed, so
# this case comes last and on a server of its own. The program ends as for a closed
# window (exit code 255, the snapshot of the screen it showed), with one line on standard
# error, never with Xlib's own exit (code 1).
run_lost_case() {
  local name=lost-in-field dir="$work/lost-in-field" problems=() code difference
  local key_list=(4 2)
  mkdir -p "$dir"
  code=$(window_run_headless "$run_dir" vga "$(window_key_script "${key_list[@]}")" "$dir/headless")
  [ "$code" = 3 ] || problems+=("headless ended with $code, not 3 (waiting for a key)")
  window_stop
  window_start_x "$dir"
  if ! window_start_demo "$run_dir" vga "$dir/window"; then
    problems+=("no window titled feldwerk appeared: $(tail -3 "$dir/window.stderr")")
  else
    xdotool key --delay 40 "${key_list[@]}"
    difference=$(window_wait_picture "$dir/headless.png" 20 "$dir/window-before.png")
    [ "$difference" = 0 ] ||
      problems+=("before the server went the window differs from the headless snapshot: $difference pixels")
    kill "$WINDOW_X_PID"
    wait "$WINDOW_X_PID" 2>/dev/null || true
    WINDOW_X_PID=""
    window_wait_demo 10
    code=$WINDOW_DEMO_CODE
    if [ "$code" = running ]; then
      problems+=("the program did not end within 10 s of the server's end")
      kill "$WINDOW_DEMO_PID" 2>/dev/null || true
    else
      [ "$code" = 255 ] || problems+=("exit code $code, expected 255")
      local said
      said=$(cat "$dir/window.stderr")
      [ "$said" = "feldwerk: the connection to the window system was lost" ] ||
        problems+=("standard error said: $said")
      difference=$(window_picture_difference "$dir/headless.png" "$dir/window.png")
      [ "$difference" = 0 ] ||
        problems+=("the window's snapshot differs from the headless one: $difference pixels")
    fi
  fi
  report_case "$name" vga "$dir" "${problems[@]}"
}
if [ -z "${WINDOW_CASES:-}" ] || [[ " $WINDOW_CASES " == *" lost-in-field "* ]]; then
  run_lost_case
fi

echo "window: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
