#!/usr/bin/env bash
# The screen tests as a user of the installed package writes them (tests/package/screen/):
#   - update mode (FELDWERK_UPDATE=1 ctest) stores the snapshot and the trace, and the test
#     then passes
#   - a changed label fails the test with a report whose three pictures exist, and whose
#     difference picture marks exactly the pixels in which the two snapshots differ
#   - a key script that does not exist, a stored snapshot that cannot be read and a screen
#     of another size each fail with a clear message, and leave the stored files as they were
#   - the installed feldwerk-screen-test by hand, without CMake, on a program built with
#     pkg-config
# Usage: tests/package/screen_test.sh PREFIX WORK (an installation; a folder to work in)
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
prefix=$1
work=$2
rm -rf "$work"
mkdir -p "$work"
project="$work/project"
cp -r tests/package/screen "$project"
build="$work/build"

fail() {
  echo "screen tests: $*" >&2
  exit 1
}
configure() {
  cmake -S "$project" -B "$build" -DCMAKE_PREFIX_PATH="$prefix" "$@" >/dev/null
  cmake --build "$build" >/dev/null
}
# Runs ctest; its output in $work/ctest.log, its verdict as the exit code.
run_ctest() {
  (cd "$build" && ctest --output-on-failure "$@") >"$work/ctest.log" 2>&1
}

echo "screen tests: a missing stored snapshot fails and says how to make it" >&2
configure -DLABEL="Amount:" -DADAPTER=vga -DKEYS=session.keys
! run_ctest || fail "the test passed without a stored snapshot"
grep -q "there is no stored snapshot .*make it with: FELDWERK_UPDATE=1 ctest -R '\^labelled\$'" \
  "$work/ctest.log" || fail "no command that makes the snapshot: $(cat "$work/ctest.log")"
[ ! -e "$project/stored" ] || fail "a failed test stored files"

echo "screen tests: update mode stores the files, then the test passes" >&2
FELDWERK_UPDATE=1 run_ctest || fail "update mode failed: $(cat "$work/ctest.log")"
[ -s "$project/stored/labelled.png" ] && [ -s "$project/stored/labelled.trace" ] ||
  fail "update mode stored no snapshot or trace"
grep -q '^OutText "Amount:"$' "$project/stored/labelled.trace" || fail "the stored trace has no label"
run_ctest || fail "the test fails on the files it stored: $(cat "$work/ctest.log")"
cp "$project/stored/labelled.png" "$work/stored.png"
cp "$project/stored/labelled.trace" "$work/stored.trace"
unchanged() {
  cmp -s "$project/stored/labelled.png" "$work/stored.png" &&
    cmp -s "$project/stored/labelled.trace" "$work/stored.trace"
}

echo "screen tests: a changed label fails with a report of the changed pixels" >&2
configure -DLABEL="Amount?"
! run_ctest || fail "the test passed with a changed label"
report=$(sed -n 's/^ *report: //p' "$work/ctest.log")
[ -f "$report" ] || fail "no report named in the output: $(cat "$work/ctest.log")"
folder=$(dirname "$report")
for picture in expected actual difference; do
  [ -s "$folder/$picture.png" ] || fail "the report has no $picture.png"
  grep -q "src=\"$picture.png\"" "$report" || fail "the report does not show $picture.png"
done
grep -q 'The trace differs from line' "$report" || fail "the report does not name the trace's difference"
unchanged || fail "a failed test changed the stored files"
python3 - "$work/stored.png" "$folder/actual.png" "$folder/difference.png" "$folder/expected.png" <<'PY' ||
import sys
sys.path.insert(0, "tests/web")
import png_rgb
stored, actual, difference, expected = (png_rgb.read(p) for p in sys.argv[1:])
assert expected == stored, "expected.png is not the stored snapshot"
width, height, a = stored
_, _, b = actual
_, _, d = difference
changed = {i for i in range(width * height) if a[3 * i:3 * i + 3] != b[3 * i:3 * i + 3]}
marked = {i for i in range(width * height) if d[3 * i:3 * i + 3] == b"\xff\x00\x00"}
assert changed, "the snapshots do not differ"
assert marked == changed, f"{len(marked)} pixels marked, {len(changed)} changed, {len(marked ^ changed)} wrong"
PY
  fail "the difference picture does not mark exactly the changed pixels"

echo "screen tests: bad input fails clearly and overwrites nothing" >&2
check_failure() {
  local what=$1 message=$2
  ! run_ctest || fail "$what: the test passed"
  grep -q -- "$message" "$work/ctest.log" || fail "$what: no \"$message\": $(cat "$work/ctest.log")"
  unchanged || fail "$what: the stored files changed"
}
configure -DLABEL="Amount:" -DKEYS=missing.keys
check_failure "a missing key script" 'cannot read the key script ".*missing.keys": it does not exist'
configure -DKEYS=session.keys -DADAPTER=cga
check_failure "a screen of another size" "the screen is 640 x 200, the stored snapshot 640 x 480"
configure -DADAPTER=vga
printf 'not a picture' >"$project/stored/labelled.png"
cp "$project/stored/labelled.png" "$work/stored.png"
check_failure "an unreadable stored snapshot" 'the stored snapshot ".*labelled.png" cannot be read'
cp "$work/stored.trace" "$project/stored/labelled.trace"

echo "screen tests: the installed command without CMake" >&2
# shellcheck disable=SC2046 # the flags are words
g++ "$project/labelled.cpp" -DLABEL='"Amount:"' -o "$work/labelled-pc" \
  $(PKG_CONFIG_PATH="$prefix/lib/pkgconfig" pkg-config --cflags --libs feldwerk)
(cd "$work" && "$prefix/bin/feldwerk-screen-test" --update --keys "$project/session.keys" \
  --snapshot by-hand.png -- ./labelled-pc) >"$work/by-hand.log" 2>&1 ||
  fail "storing by hand failed: $(cat "$work/by-hand.log")"
(cd "$work" && "$prefix/bin/feldwerk-screen-test" --keys "$project/session.keys" \
  --snapshot by-hand.png -- ./labelled-pc) >"$work/by-hand.log" 2>&1 ||
  fail "the check by hand failed: $(cat "$work/by-hand.log")"
[ -s "$work/by-hand.png" ] || fail "by hand: no snapshot stored"
echo "screen tests: all passed" >&2
