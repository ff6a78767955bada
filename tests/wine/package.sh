#!/usr/bin/env bash
# What a Windows user takes: the installed MinGW package and the zip of the demo program.
#   - the install holds the headers, the static libraries, the CMake package and
#     feldwerk.pc, the demo program and its data files
#   - the example (examples/hello) builds against the install with the cross compiler
#     (toolchain file and find_package; and through pkg-config with plain g++) and runs
#     under Wine, headless, from another folder; examples/own-display builds against it
#   - the zip unpacks into one folder holding exactly the program, its data files,
#     README.txt, feldwerk's licence and the notices of what it links or converts (the
#     install too); the program imports no DLL but Windows' own; started
#     from that folder (and from another one) under Wine, headless with a key script, it
#     ends with 0 and leaves the snapshot the build's own program leaves
# Usage: tests/wine/package.sh WINDOWS-BUILD (a built windows preset folder; the zip
# is made here with the target windows-zip)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tests/wine/lib.sh
source "$here/lib.sh"
cd "$here/../.."
root=$PWD
build=$(cd "${1:-build-windows}" && pwd)
out="$build/package"
rm -rf "$out"
mkdir -p "$out/elsewhere"
windows_wine_env
fail() {
  echo "windows package: $*" >&2
  exit 1
}
hello_keys='42{enter}x'
demo_keys='123{enter}{esc}{esc}1.5{enter}{esc}Hallo{enter}x'

# Runs a Windows program headless under Wine in folder with the data folder given (none:
# empty) and a key script after which it must end with 0.
run_headless() {
  local folder=$1 program=$2 data=$3 keys=$4 snapshot=${5:-}
  (cd "$folder" && FELDWERK_DISPLAY=headless FELDWERK_DATA="$data" FELDWERK_KEYS=$keys \
    FELDWERK_SNAPSHOT="$snapshot" wine "$program" </dev/null >/dev/null) ||
    fail "$program ended with $?"
}

echo "windows package: install" >&2
prefix="$out/install"
cmake --install "$build" --prefix "$prefix" >/dev/null
for file in include/feldwerk/feldwerk.h include/feldwerk/window.h lib/libfeldwerk_fieldio.a \
  lib/libfeldwerk_window.a lib/libfeldwerk_platform.a lib/libfeldwerk_numeric.a \
  lib/cmake/feldwerk/feldwerkConfig.cmake lib/pkgconfig/feldwerk.pc bin/feldwerk-demo.exe \
  share/feldwerk/EGAVGA.DRV share/feldwerk/TRIP.FNT share/doc/feldwerk/LICENSE \
  share/doc/feldwerk/NOTICE share/doc/feldwerk/licences/SDL2.txt share/doc/feldwerk/licences/libpng.txt \
  share/doc/feldwerk/licences/zlib.txt share/doc/feldwerk/licences/mingw-w64.txt \
  share/doc/feldwerk/licences/gcc-runtime.txt; do
  [ -f "$prefix/$file" ] || fail "the install has no $file"
done

echo "windows package: the example through find_package, cross-built" >&2
cmake -S examples/hello -B "$out/hello" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_FIND_ROOT_PATH="$prefix" >/dev/null ||
  fail "examples/hello does not configure against $prefix"
cmake --build "$out/hello" -j 4 >/dev/null || fail "examples/hello does not build"
run_headless "$out/elsewhere" "$out/hello/hello.exe" "$prefix/share/feldwerk" "$hello_keys"

echo "windows package: the example of a host's own display, cross-built (not run here)" >&2
cmake -S examples/own-display -B "$out/own-display" \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_FIND_ROOT_PATH="$prefix" >/dev/null || fail "examples/own-display does not configure"
cmake --build "$out/own-display" -j 4 >/dev/null || fail "examples/own-display does not build"

echo "windows package: the example through pkg-config" >&2
mingw_prefix=$(scripts/windows-deps 2>/dev/null)
flags=$(PKG_CONFIG_LIBDIR="$prefix/lib/pkgconfig:$mingw_prefix/lib/pkgconfig:/usr/x86_64-w64-mingw32/lib/pkgconfig" \
  pkg-config --static --cflags --libs feldwerk) || fail "pkg-config knows no feldwerk"
# shellcheck disable=SC2086
x86_64-w64-mingw32-g++-posix -O2 -static examples/hello/hello.cpp $flags \
  -o "$out/hello-pc.exe" || fail "examples/hello does not build with pkg-config's flags"
run_headless "$out/elsewhere" "$out/hello-pc.exe" "$prefix/share/feldwerk" "$hello_keys"

echo "windows package: the zip" >&2
cmake --build "$build" --target windows-zip >/dev/null
zip=$(ls "$build"/feldwerk-*-windows-x64.zip)
name=$(basename "$zip" .zip)
mkdir -p "$out/unpacked"
(cd "$out/unpacked" && unzip -q "$zip")
expected="$name/
$name/CGA.DRV
$name/EGAVGA.DRV
$name/GOTH.FNT
$name/HERC.DRV
$name/LITT.FNT
$name/README.txt
$name/SANS.FNT
$name/TRIP.FNT
$name/feldwerk-demo.exe
$name/licences/
$name/licences/LICENSE.txt
$name/licences/NOTICE.txt
$name/licences/SDL2.txt
$name/licences/console-data.txt
$name/licences/console-setup.txt
$name/licences/gcc-runtime.txt
$name/licences/hershey-fonts-data.txt
$name/licences/libpng.txt
$name/licences/mingw-w64.txt
$name/licences/zlib.txt"
diff <(echo "$expected") <(cd "$out/unpacked" && find . -mindepth 1 | sed 's|^\./||' |
  while read -r f; do [ -d "$f" ] && echo "$f/" || echo "$f"; done | LC_ALL=C sort) ||
  fail "the zip holds other files than these"
folder="$out/unpacked/$name"
cmp -s LICENSE "$folder/licences/LICENSE.txt" || fail "the zip's licences\\LICENSE.txt is not the tree's LICENSE"
grep -q 'GCC RUNTIME LIBRARY EXCEPTION' "$folder/licences/gcc-runtime.txt" ||
  fail "the zip's licences\\gcc-runtime.txt lacks the GCC Runtime Library Exception"
# The DLLs every Windows has; anything else would have to travel with the program.
system_dlls='^(advapi32|gdi32|imm32|kernel32|msvcrt|ole32|oleaut32|setupapi|shell32|user32|version|winmm)\.dll$'
imports=$(x86_64-w64-mingw32-objdump -p "$folder/feldwerk-demo.exe" | awk '/DLL Name:/ {print tolower($3)}')
others=$(grep -Ev "$system_dlls" <<<"$imports" || true)
[ -z "$others" ] || fail "the program imports DLLs that are not Windows' own: $others"
run_headless "$folder" ./feldwerk-demo.exe "" "$demo_keys" "$out/zip.png"
run_headless "$out/elsewhere" "$folder/feldwerk-demo.exe" "" "$demo_keys" "$out/zip-elsewhere.png"
run_headless "$build/run" ./feldwerk-demo.exe "" "$demo_keys" "$out/build.png"
cmp -s "$out/zip.png" "$out/build.png" || fail "the zip's program draws another screen than the build's"
cmp -s "$out/zip-elsewhere.png" "$out/build.png" ||
  fail "the zip's program started elsewhere draws another screen"
echo "windows package: ok ($(basename "$zip"), $(stat -c %s "$zip") bytes)" >&2
