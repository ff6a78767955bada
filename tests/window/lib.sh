# shellcheck shell=bash
# Helpers of the window tests, sourced by this folder's scripts and by tests/wine/window.sh
# (the Windows window): a virtual X server of their own, the test program in a window and
# headless, keys typed with xdotool, and the window's picture against a headless snapshot.
#
# Relies on Xvfb (xvfb), xdotool, xwd (x11-apps), ImageMagick's convert, compare and
# identify (imagemagick), and a C compiler with the X11 headers (gcc, libx11-dev) for the
# window-closing helper.

# Set by window_start_x: the display and the server's process.
WINDOW_X_PID=""
# Set by window_start_demo: the test program's process, its window.
WINDOW_DEMO_PID=""
WINDOW_ID=""

window_die() {
  echo "window tests: $*" >&2
  exit 2
}

window_require_tools() {
  local tool
  for tool in Xvfb xdotool xwd convert compare identify cc; do
    command -v "$tool" >/dev/null || window_die "$tool is missing (scripts/bootstrap installs it)"
  done
}

# Takes in the build folder BUILD-DIR of the demo program: sets build (its absolute path)
# and run_dir (where the program and its data files are), and checks the program and the
# tools.
window_use_build() {
  build=$(cd "$1" && pwd) || window_die "no build folder $1"
  run_dir="$build/run"
  [ -x "$run_dir/feldwerk-demo" ] || window_die "$run_dir/feldwerk-demo is not built"
  window_require_tools
}

# Starts a virtual X server on a free display number, chosen by the server itself, with a
# screen of SIZE (WIDTHxHEIGHT, 1600x1200 when not given). Exports DISPLAY. -noreset: by default the server resets whenever its
# last client leaves and refuses connections meanwhile, which would fail a program that
# opens its window right after closing the last one.
window_start_x() {
  local work=$1 size=${2:-1600x1200} number_file="$1/display-number"
  : >"$number_file"
  Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp -noreset 3>"$number_file" \
    >"$work/xvfb.log" 2>&1 &
  WINDOW_X_PID=$!
  local tries=0
  while [ ! -s "$number_file" ]; do
    kill -0 "$WINDOW_X_PID" 2>/dev/null || window_die "Xvfb did not start: $(tail -3 "$work/xvfb.log")"
    tries=$((tries + 1))
    [ $tries -lt 100 ] || window_die "Xvfb gave no display number within 10 s"
    sleep 0.1
  done
  DISPLAY=":$(head -1 "$number_file")"
  export DISPLAY
}

window_stop() {
  if [ -n "$WINDOW_DEMO_PID" ] && kill -0 "$WINDOW_DEMO_PID" 2>/dev/null; then
    kill "$WINDOW_DEMO_PID" 2>/dev/null || true
    wait "$WINDOW_DEMO_PID" 2>/dev/null || true
  fi
  WINDOW_DEMO_PID=""
  if [ -n "$WINDOW_X_PID" ]; then
    kill "$WINDOW_X_PID" 2>/dev/null || true
    wait "$WINDOW_X_PID" 2>/dev/null || true
  fi
  WINDOW_X_PID=""
}

# Builds the helper that asks a window to close, as a window manager does when the user
# clicks its close button (the virtual server has no window manager).
window_build_closer() {
  local work=$1 here
  here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
  cc -O1 -o "$work/close_window" "$here/close_window.c" -lX11 ||
    window_die "cannot build the window-closing helper"
}

# The key script (FELDWERK_KEYS) of xdotool key names: the same keys, typed by the script.
window_key_script() {
  local key script=""
  for key in "$@"; do
    case "$key" in
      [0-9A-Za-z]) script+="$key" ;;
      Return) script+="{enter}" ;;
      BackSpace) script+="{bksp}" ;;
      Escape) script+="{esc}" ;;
      Tab) script+="{tab}" ;;
      Up | Down | Left | Right | F[1-9] | F10) script+="{${key,,}}" ;;
      space) script+=" " ;;
      period) script+="." ;;
      minus) script+="-" ;;
      plus) script+="+" ;;
      adiaeresis) script+="ä" ;;
      odiaeresis) script+="ö" ;;
      udiaeresis) script+="ü" ;;
      ssharp) script+="ß" ;;
      ctrl+Pause) script+="{ctrl-break}" ;;
      # A paste types the clipboard's text: the caller says what that types
      # (WINDOW_PASTED_KEYS, a key script).
      ctrl+v | shift+Insert) script+="${WINDOW_PASTED_KEYS:?the keys a paste types are not set}" ;;
      *) window_die "no key script for xdotool key $key" ;;
    esac
  done
  printf '%s' "$script"
}

# Runs the test program headless with a key script: leaves trace and snapshot under prefix
# (prefix.trace, prefix.png) and prints the exit code.
window_run_headless() {
  local run_dir=$1 adapter=$2 script=$3 prefix=$4 code=0
  (cd "$run_dir" && FELDWERK_DISPLAY=headless FELDWERK_ADAPTER=$adapter FELDWERK_KEYS=$script \
    FELDWERK_TRACE="$prefix.trace" FELDWERK_SNAPSHOT="$prefix.png" ./feldwerk-demo) \
    >/dev/null 2>"$prefix.stderr" || code=$?
  echo "$code"
}

# Starts the test program in a window (trace and snapshot under prefix, an optional key
# script) and waits for its window to show. Sets WINDOW_DEMO_PID and WINDOW_ID; returns
# non-zero when no window came.
window_start_demo() {
  local run_dir=$1 adapter=$2 prefix=$3 script=${4:-}
  (cd "$run_dir" && exec env FELDWERK_DISPLAY=window FELDWERK_ADAPTER="$adapter" \
    FELDWERK_KEYS="$script" FELDWERK_TRACE="$prefix.trace" FELDWERK_SNAPSHOT="$prefix.png" \
    SDL_AUDIODRIVER=dummy ./feldwerk-demo) >/dev/null 2>"$prefix.stderr" &
  WINDOW_DEMO_PID=$!
  WINDOW_ID=$(timeout 10 xdotool search --sync --onlyvisible --pid "$WINDOW_DEMO_PID" \
    --name '^feldwerk$' 2>/dev/null | head -1) || true
  [ -n "$WINDOW_ID" ] || return 1
  # No window manager: the keyboard goes to the input focus (or the window under the pointer).
  xdotool mousemove --window "$WINDOW_ID" 20 20 windowfocus "$WINDOW_ID" 2>/dev/null
}

# Waits up to seconds for the test program to end. Sets WINDOW_DEMO_CODE to its exit code,
# or to "running" when it has not ended (not to be called in a subshell: only this shell
# can wait for its child).
export WINDOW_DEMO_CODE=""
window_wait_demo() {
  local seconds=$1 waited=0
  WINDOW_DEMO_CODE=running
  while kill -0 "$WINDOW_DEMO_PID" 2>/dev/null; do
    [ "$waited" -lt $((seconds * 10)) ] || return 0
    sleep 0.1
    waited=$((waited + 1))
  done
  WINDOW_DEMO_CODE=0
  wait "$WINDOW_DEMO_PID" || WINDOW_DEMO_CODE=$?
  WINDOW_DEMO_PID=""
}

# The window's inside, WIDTHxHEIGHT.
window_size() {
  xdotool getwindowgeometry "$WINDOW_ID" | awk '/Geometry:/ {print $2}'
}

# The window's picture, sampled down to width x height (one pixel from the middle of each
# block the window shows it as), as a PNG.
window_screenshot() {
  local width=$1 height=$2 file=$3
  xwd -id "$WINDOW_ID" -silent 2>/dev/null | convert xwd:- -sample "${width}x${height}!" "png24:$file"
}

# How many pixels two pictures differ in ("size" when their sizes differ).
window_picture_difference() {
  local a=$1 b=$2 size_a size_b
  size_a=$(identify -format '%wx%h' "$a" 2>/dev/null) || size_a=none-a
  size_b=$(identify -format '%wx%h' "$b" 2>/dev/null) || size_b=none-b
  if [ "$size_a" != "$size_b" ]; then
    echo "size ($size_a against $size_b)"
    return
  fi
  compare -metric AE "$a" "$b" null: 2>&1 || true
}

# Waits up to seconds until the window shows the picture of the PNG expected (as large as
# the mode). Prints the last difference ("0" when it came).
window_wait_picture() {
  local expected=$1 seconds=$2 shot=$3 size difference="no screenshot" tries=0
  size=$(identify -format '%w %h' "$expected") || {
    echo "no expected picture"
    return
  }
  while [ $tries -lt $((seconds * 4)) ]; do
    # shellcheck disable=SC2086
    if window_screenshot $size "$shot"; then
      difference=$(window_picture_difference "$expected" "$shot")
      [ "$difference" = 0 ] && break
    fi
    sleep 0.25
    tries=$((tries + 1))
  done
  echo "$difference"
}

# Starts the test program in a VGA window and waits until it shows its first field, as
# the headless program does (files under the folder work); ends the script when it
# cannot. For the measuring scripts, which start from that field.
window_open_at_first_field() {
  local work=$1 code difference
  code=$(window_run_headless "$run_dir" vga "" "$work/headless-first")
  [ "$code" = 3 ] || window_die "the headless program did not stop at the first field ($code)"
  window_start_demo "$run_dir" vga "$work/window" || window_die "no window appeared"
  difference=$(window_wait_picture "$work/headless-first.png" 20 "$work/shot.png")
  [ "$difference" = 0 ] || window_die "the window never showed the first field ($difference)"
}

# A trace without its KeyWaiting lines that report no key: how often a program polled
# before a key came depends on when it was typed, everything else must not.
window_calls() {
  grep -Ev '^KeyWaiting -> false( x[0-9]+)?$' "$1" || true
}

# The end of a case whose window is open at its first field: types the keys of key_list,
# compares the window with the headless snapshot before the last key, gives the last key
# (or closes the window when there is none) and waits up to SECONDS for the program to end,
# then compares its exit code, trace and snapshot with the headless run's. Reads and adds
# to the caller's variables (bash's locals are seen by the functions they call): dir,
# work, key_list, last_key, headless_end, headless_code, expected_code, problems.
window_finish_case() {
  local seconds=$1 difference code
  [ ${#key_list[@]} -eq 0 ] || xdotool key --delay 40 "${key_list[@]}"
  difference=$(window_wait_picture "$dir/headless-before-last.png" 20 \
    "$dir/window-before-last.png")
  [ "$difference" = 0 ] ||
    problems+=("before the last key the window differs from the headless snapshot: $difference pixels")
  if [ -n "$last_key" ]; then
    xdotool key "$last_key"
  else
    "$work/close_window" "$WINDOW_ID"
  fi
  window_wait_demo "$seconds"
  code=$WINDOW_DEMO_CODE
  if [ "$code" = running ]; then
    problems+=("the program did not end within $seconds s of the last key")
    kill "$WINDOW_DEMO_PID" 2>/dev/null || true
    return
  fi
  [ -z "$last_key" ] || [ "$code" = "$headless_code" ] ||
    problems+=("window exit code $code, headless $headless_code")
  [ "$code" = "$expected_code" ] || problems+=("exit code $code, expected $expected_code")
  if ! diff <(window_calls "$headless_end.trace") <(window_calls "$dir/window.trace") \
    >"$dir/trace.diff"; then
    problems+=("the traces differ (first lines of $dir/trace.diff: $(head -4 "$dir/trace.diff" | tr '\n' ' '))")
  fi
  difference=$(window_picture_difference "$headless_end.png" "$dir/window.png")
  [ "$difference" = 0 ] ||
    problems+=("the window's snapshot differs from the headless one: $difference pixels")
}
