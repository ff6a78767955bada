#!/usr/bin/env bash
# Memory check of the test program: runs build/run/feldwerk-demo on the headless display
# under valgrind's memcheck, once per session below, and fails on any memory error, any
# leak (definite, indirect or possible) or an exit code other than the session's.
#
#   tests/valgrind/run.sh [BUILD_DIR]     (default: build)
#
# The sessions go through every test row, with values typed, refused and left by Esc and
# the cursor keys, in each adapter's mode, and through the program's other ends (Ctrl-Break,
# a key script that runs out). Each writes a snapshot and a trace, so the PNG writer and
# the trace writer run under the check as well. Valgrind's log of a failed session is
# printed; the logs stay in BUILD_DIR/valgrind/.
set -euo pipefail

build=${1:-build}
program="$build/run/feldwerk-demo"
if [ ! -x "$program" ]; then
  echo "valgrind: $program is missing: build the project first" >&2
  exit 1
fi
if ! command -v valgrind >/dev/null; then
  echo "valgrind: valgrind is not installed (scripts/bootstrap installs it)" >&2
  exit 1
fi
out="$(cd "$build" && pwd)/valgrind"
rm -rf "$out"
mkdir -p "$out"

# name | adapter | key script | expected exit code
sessions=(
  "typed-vga|vga|123{enter}-4567890{enter}65535{enter}3.25{enter}1.5E3{enter}Hallo{enter}x|0"
  "left-cga|cga|{esc}{up}{down}{left}{right}{esc}x|0"
  "refused-herc|herc|40000{enter}-2147483648{enter}-1{enter}1.2.3{enter}9E99{enter}ab{bksp}cdefghij{esc}x|0"
  "backspace-ega|ega|12{bksp}{bksp}{bksp}7{enter}{f1}{del}9{enter}{home}1{enter}.5{enter}E5{enter}{tab}Z{enter}x|0"
  "ctrl-break|vga|12{ctrl-break}|255"
  "keys-exhausted|vga|12{enter}|3"
)

failed=0
for session in "${sessions[@]}"; do
  IFS='|' read -r name adapter keys expected <<<"$session"
  log="$out/$name.log"
  set +e
  (cd "$build/run" &&
    FELDWERK_DISPLAY=headless FELDWERK_ADAPTER="$adapter" FELDWERK_KEYS="$keys" \
      FELDWERK_SNAPSHOT="$out/$name.png" FELDWERK_TRACE="$out/$name.trace" \
      valgrind --error-exitcode=1 --leak-check=full --show-leak-kinds=definite,indirect,possible \
      --errors-for-leak-kinds=definite,indirect,possible --track-origins=yes \
      --log-file="$log" ./feldwerk-demo >"$out/$name.out" 2>&1)
  status=$?
  set -e
  problem=""
  if [ "$status" -ne "$expected" ]; then
    problem="exit code $status, expected $expected"
  elif ! grep -q "ERROR SUMMARY: 0 errors" "$log"; then
    problem="valgrind reports errors"
  elif [ ! -s "$out/$name.png" ]; then
    problem="no snapshot written"
  elif [ "$expected" -eq 0 ] && ! grep -q '^SetTextStyle 2 0 4$' "$out/$name.trace"; then
    problem="the program did not reach its closing texts"
  fi
  if [ -n "$problem" ]; then
    echo "valgrind: $name: $problem" >&2
    cat "$log" >&2
    failed=1
  else
    echo "valgrind: $name: no errors, no leaks ($(grep -o 'total heap usage: .*' "$log"))" >&2
  fi
done
exit "$failed"
