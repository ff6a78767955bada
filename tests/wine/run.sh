#!/usr/bin/env bash
# The Windows program against the Linux one, headless: every session below runs on both
# (build-windows/run/feldwerk-demo.exe under Wine), on every adapter, and their exit codes,
# traces and snapshots must be equal byte for byte (cmp), and standard error too but for
# the CR before each line end on Windows.
#
# Usage: tests/wine/run.sh LINUX-BUILD WINDOWS-BUILD   (the folders holding run/)
# What a failed session left stays in WINDOWS-BUILD/windows-tests.
set -euo pipefail

[ $# -eq 2 ] || {
  echo "usage: $0 LINUX-BUILD WINDOWS-BUILD" >&2
  exit 2
}
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tests/wine/lib.sh
source "$here/lib.sh"
linux=$(cd "$1" && pwd)/run
windows=$(cd "$2" && pwd)/run
[ -x "$linux/feldwerk-demo" ] || windows_die "$linux/feldwerk-demo is not built"
[ -f "$windows/feldwerk-demo.exe" ] || windows_die "$windows/feldwerk-demo.exe is not built"
windows_wine_env
work=$(cd "$2" && pwd)/windows-tests
rm -rf "$work"
mkdir -p "$work"

# name|key script. Each runs on every adapter; "none" ends in the failed graphics start.
SESSIONS=(
  "every-field-esc|{esc}{esc}{esc}{esc}{esc}{esc}x"
  "every-row|123{enter}-2147483647{enter}65535{enter}1.5{enter}-2.5E3{enter}Hallo{enter}x"
  "out-of-range|40000{enter}99999999999{enter}-1{enter}{esc}{esc}{esc}x"
  "exponent-row|{esc}{esc}{esc}0.25{enter}{esc}{esc}x"
  "text-row|{esc}{esc}{esc}{esc}{esc}ab cdefghij{enter}x"
  "cursor-keys|1{up}2{down}3{left}4{right}{up}{down}x"
  "ignored-keys|{f1}{home}{del}{tab} e1{bksp}7{enter}{esc}{esc}{esc}{esc}{esc}x"
  "umlauts|{esc}{esc}{esc}{esc}{esc}äöüß{enter}x"
  "ctrl-break|12{ctrl-break}"
  "keys-run-out|12"
  "bad-script|12{nokey}"
)
ADAPTERS=(vga ega cga herc none)

passed=0
failed=0
for entry in "${SESSIONS[@]}"; do
  IFS='|' read -r name script <<<"$entry"
  for adapter in "${ADAPTERS[@]}"; do
    dir="$work/$name-$adapter"
    mkdir -p "$dir"
    linux_code=$(windows_run_headless "$linux" "$adapter" "$script" "$dir/linux" ./feldwerk-demo)
    windows_code=$(windows_run_headless "$windows" "$adapter" "$script" "$dir/windows" \
      wine ./feldwerk-demo.exe)
    problems=()
    [ "$linux_code" = "$windows_code" ] ||
      problems+=("exit code $windows_code on Windows, $linux_code on Linux")
    # Standard error is a text stream on Windows: its lines end in CR LF there.
    if ! cmp -s "$dir/linux.stderr" <(tr -d '\r' <"$dir/windows.stderr"); then
      problems+=("standard error differs ($dir/linux.stderr, $dir/windows.stderr)")
    fi
    for what in trace png; do
      if [ -e "$dir/linux.$what" ] || [ -e "$dir/windows.$what" ]; then
        cmp -s "$dir/linux.$what" "$dir/windows.$what" ||
          problems+=("the $what files differ ($dir/linux.$what, $dir/windows.$what)")
      fi
    done
    if [ ${#problems[@]} -eq 0 ]; then
      echo "ok    $name $adapter (exit code $linux_code)" >&2
      passed=$((passed + 1))
      rm -rf "$dir"
    else
      echo "FAIL  $name $adapter" >&2
      printf '        %s\n' "${problems[@]}" >&2
      failed=$((failed + 1))
    fi
  done
done

echo "windows headless: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
