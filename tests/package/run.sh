#!/usr/bin/env bash
# The library as its users take it in, from an installation of the default build:
#   - only the public headers are installed, and each compiles on its own, without a warning
#     under strict warnings, with g++ and with clang++
#   - the example through find_package, through add_subdirectory of the checkout (a host
#     build without a test target), and through pkg-config with plain g++; none sets the
#     language standard itself
#   - a build without the window display, which needs no SDL2 and whose consumer links none
#   - every such program started from / with no FELDWERK_DATA: its driver and font files
#     are the built-in copy that linking feldwerk::feldwerk (or pkg-config feldwerk) brings
#   - the installed demo program started from another folder
#   - the install carries LICENSE, NOTICE and the notices of what it links or converts
#   - the order example's stored screen tests, through find_package and add_subdirectory
#   - a project's screen tests with feldwerk_add_screen_test and the installed
#     feldwerk-screen-test (screen_test.sh)
# Usage: tests/package/run.sh BUILD (a configured and built default preset folder)
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build}
root=$PWD
jobs=$(nproc)
out="$build/package"
rm -rf "$out"
mkdir -p "$out/elsewhere"

fail() {
  echo "package: $*" >&2
  exit 1
}
# Runs a program headless from /, with no data folder set, so that no folder of the search
# holds the driver file; it must end with 0 after leaving the field with Enter.
run_headless() {
  local program=$1
  (cd / && env -u FELDWERK_DATA FELDWERK_DISPLAY=headless FELDWERK_KEYS='42{enter}x' "$program") ||
    fail "$program ended with $?"
}

echo "package: install" >&2
prefix="$root/$out/install"
cmake --install "$build" --prefix "$prefix" >/dev/null

echo "package: the licence and the notices of what is linked or converted in" >&2
doc="$prefix/share/doc/feldwerk"
cmp -s LICENSE "$doc/LICENSE" || fail "the install has not the tree's LICENSE in share/doc/feldwerk/"
cmp -s NOTICE "$doc/NOTICE" || fail "the install has not the tree's NOTICE in share/doc/feldwerk/"
for notice in hershey-fonts-data console-data console-setup libpng zlib SDL2; do
  grep -qi copyright "$doc/licences/$notice.txt" 2>/dev/null ||
    fail "the install has no notice share/doc/feldwerk/licences/$notice.txt"
done

echo "package: only public headers installed, each on its own and quiet under strict warnings" >&2
# All but the canvas display's, which only the web build has (and it installs nothing).
diff <(cd include && find feldwerk -name '*.h' ! -name canvas.h | sort) \
     <(cd "$prefix/include" && find feldwerk -name '*.h' | sort) ||
  fail "the installed headers differ from include/feldwerk/"
# The warnings a user's build may turn on, with the headers taken in by -I (not -isystem,
# which would hide them); with FELDWERK_HAS_WINDOW too, as pkg-config gives it, under which
# feldwerk.h takes in window.h.
strict=(-Wall -Wextra -Wpedantic -Wconversion -Wsign-conversion -Wshadow -Wold-style-cast
        -Wundef -Werror)
for compiler in g++ clang++; do
  command -v "$compiler" >/dev/null || fail "$compiler is not installed"
  for header in $(cd "$prefix/include" && find feldwerk -name '*.h' | sort); do
    for defines in "" -DFELDWERK_HAS_WINDOW; do
      # shellcheck disable=SC2086 # no define is no word
      echo "#include <$header>" |
        "$compiler" -std=c++20 "${strict[@]}" $defines -fsyntax-only -I"$prefix/include" -x c++ - ||
        fail "$header does not compile on its own without a warning ($compiler $defines)"
    done
  done
done

echo "package: what find_package gives (targets, C++20, feldwerk_DATA_DIR)" >&2
cmake -S tests/package/probe -B "$out/probe" -DCMAKE_PREFIX_PATH="$prefix" -DEXPECT_WINDOW=ON \
  >/dev/null || fail "find_package(feldwerk) is not what a consumer needs"

echo "package: the example through find_package" >&2
cmake -S examples/hello -B "$out/hello" -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
cmake --build "$out/hello" -j "$jobs" >/dev/null
run_headless "$root/$out/hello/hello"

echo "package: the example through add_subdirectory" >&2
cmake -S examples/hello -B "$out/hello-sub" -DFELDWERK_SOURCE_DIR="$root" >/dev/null
cmake --build "$out/hello-sub" -j "$jobs" >/dev/null
if cmake --build "$out/hello-sub" --target help | grep -Eq '_(test|bench|fuzz)\b|feldwerk-demo'; then
  fail "the host build has targets of feldwerk's own tests, benchmarks or demo"
fi
run_headless "$root/$out/hello-sub/hello"

echo "package: the example through pkg-config" >&2
# shellcheck disable=SC2046 # the flags are words
g++ examples/hello/hello.cpp -o "$out/hello-pc" \
  $(PKG_CONFIG_PATH="$prefix/lib/pkgconfig" pkg-config --cflags --libs feldwerk)
run_headless "$root/$out/hello-pc"

echo "package: the installed demo program from another folder" >&2
(cd "$out/elsewhere" &&
  FELDWERK_DISPLAY=headless FELDWERK_KEYS='{esc}{esc}{esc}{esc}{esc}{esc}x' "$prefix/bin/feldwerk-demo") ||
  fail "the installed feldwerk-demo ended with $?"

echo "package: the order example's screen tests through find_package and add_subdirectory" >&2
for way in "-DCMAKE_PREFIX_PATH=$prefix" "-DFELDWERK_SOURCE_DIR=$root"; do
  cmake -S examples/order -B "$out/order" "$way" >/dev/null
  cmake --build "$out/order" -j "$jobs" >/dev/null
  (cd "$out/order" && ctest --output-on-failure -R '^order-') >"$out/order.log" 2>&1 ||
    fail "the order example's screen tests failed ($way): $(cat "$out/order.log")"
  rm -rf "$out/order"
done

echo "package: screen tests of a project of its own (tests/package/screen_test.sh)" >&2
tests/package/screen_test.sh "$prefix" "$root/$out/screen"

echo "package: without the window display, no SDL2 asked for" >&2
nowindow="$out/nowindow"
cmake -S . -B "$nowindow" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFELDWERK_WINDOW=OFF \
  -DFELDWERK_TESTS=OFF -DFELDWERK_BENCH=OFF -DFELDWERK_DEMO=ON -DFELDWERK_INSTALL=ON \
  -DCMAKE_DISABLE_FIND_PACKAGE_SDL2=ON --no-warn-unused-cli >/dev/null
cmake --build "$nowindow" -j "$jobs" >/dev/null
cmake --install "$nowindow" --prefix "$root/$nowindow/install" >/dev/null
[ ! -e "$nowindow/install/include/feldwerk/window.h" ] || fail "window.h installed without the window"
cmake -S tests/package/probe -B "$out/probe-nowindow" -DCMAKE_PREFIX_PATH="$root/$nowindow/install" \
  -DEXPECT_WINDOW=OFF -DCMAKE_DISABLE_FIND_PACKAGE_SDL2=ON --no-warn-unused-cli >/dev/null ||
  fail "find_package(feldwerk) without the window is not what a consumer needs"
cmake -S examples/hello -B "$out/hello-nowindow" -DCMAKE_PREFIX_PATH="$root/$nowindow/install" \
  -DCMAKE_DISABLE_FIND_PACKAGE_SDL2=ON --no-warn-unused-cli >/dev/null
cmake --build "$out/hello-nowindow" -j "$jobs" >/dev/null
if ldd "$out/hello-nowindow/hello" | grep -q SDL2; then fail "the headless consumer links SDL2"; fi
run_headless "$root/$out/hello-nowindow/hello"
(cd "$out/elsewhere" && FELDWERK_DATA="$root/$nowindow/run" \
  FELDWERK_KEYS='{esc}{esc}{esc}{esc}{esc}{esc}x' "$root/$nowindow/run/feldwerk-demo") ||
  fail "the demo without the window ended with $?"

echo "package: all passed" >&2
