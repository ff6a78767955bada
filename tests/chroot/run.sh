#!/usr/bin/env bash
# A new user's first contact on a bare Debian 12, by the README's commands, as root in a
# chroot made with debootstrap --variant=minbase bookworm, with no window system and no
# locale in the environment:
#   - scripts/bootstrap as a user with neither root nor sudo: exit 3 and what to do
#   - scripts/demo with no key script: it installs the demo's packages, builds, runs the
#     program headless, and the program ends with 3 and one last line that names what it
#     needs (FELDWERK_KEYS, or a display)
#   - scripts/demo from another folder with a key script and FELDWERK_SNAPSHOT=screen.png:
#     it ends with 0, says nothing of FELDWERK_KEYS, and screen.png is in that folder (the
#     same picture as the given build's program draws, where one is given)
#   - cmake --install right after scripts/demo installs everything, or copies nothing
#   - the library built (cmake --preset default) and installed to /opt/feldwerk with only
#     the demo's packages; the installation holds the licence and the notices
#   - an own program built against that installation, through find_package with
#     CMAKE_PREFIX_PATH and through pkg-config with PKG_CONFIG_PATH exported, run from /
#
# The bare system is made once into ~/.cache/feldwerk/chroot/base (about 30 s, 210 MB) and
# copied for each run into ~/.cache/feldwerk/chroot/run; the packages apt downloads are
# kept in ~/.cache/feldwerk/chroot/archives, so a rerun downloads nothing but the package
# lists. Skipped, with the reason, where not root or without debootstrap.
# Usage: tests/chroot/run.sh [BUILD] (BUILD: a built default preset folder to compare the
# snapshot with)
set -euo pipefail
cd "$(dirname "$0")/../.."
source_dir=$PWD
build=${1:-}

skip() {
  echo "chroot: skipped: $*" >&2
  exit 0
}
fail() {
  echo "chroot: $*" >&2
  exit 1
}
[ "$(id -u)" -eq 0 ] || skip "debootstrap and chroot need root"
command -v debootstrap >/dev/null || skip "debootstrap is not installed (scripts/bootstrap test installs it)"
command -v git >/dev/null || skip "git is not installed (the tree is copied as git lists it)"

cache=${HOME:?}/.cache/feldwerk/chroot
base=$cache/base
root=$cache/run
archives=$cache/archives
mirror=http://deb.debian.org/debian

if [ ! -d "$base" ]; then
  echo "chroot: making the bare system ($base)" >&2
  rm -rf "$base.tmp"
  debootstrap --variant=minbase bookworm "$base.tmp" "$mirror" >"$cache.debootstrap.log" 2>&1 ||
    fail "debootstrap failed (see $cache.debootstrap.log)"
  mv "$base.tmp" "$base"
fi

mounts=()
unmount_all() {
  local i
  for ((i = ${#mounts[@]} - 1; i >= 0; i--)); do umount -l "${mounts[i]}" 2>/dev/null || true; done
  mounts=()
}
trap unmount_all EXIT
bind() {
  mkdir -p "$2"
  mount --bind "$1" "$2" || fail "cannot bind $1 to $2"
  mounts+=("$2")
}

echo "chroot: a fresh copy of the bare system" >&2
[ ! -d "$root" ] || rm -rf --one-file-system "$root"
cp -a "$base" "$root"
mkdir -p "$archives/partial"
cp /etc/resolv.conf "$root/etc/resolv.conf"
mkdir -p "$root/proc"
mount -t proc proc "$root/proc" || fail "cannot mount /proc in the chroot"
mounts+=("$root/proc")
bind /dev "$root/dev"
bind "$archives" "$root/var/cache/apt/archives"

# The tree as git knows it (tracked files and new ones not ignored), without build folders.
mkdir -p "$root/src/feldwerk"
git ls-files -z --cached --others --exclude-standard |
  tar --null -T - --ignore-failed-read -cf - 2>/dev/null | tar -xf - -C "$root/src/feldwerk"

# Runs a shell script in the chroot as a user's login would: no DISPLAY, no LANG, no LC_*.
in_chroot() {
  chroot "$root" /usr/bin/env -i HOME=/root TERM=dumb \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin /bin/bash -c "$1"
}

echo "chroot: scripts/bootstrap as a user who is not root and has no sudo" >&2
set +e
chroot --userspec=nobody:nogroup "$root" /usr/bin/env -i HOME=/tmp PATH=/usr/bin:/bin \
  /src/feldwerk/scripts/bootstrap demo >/dev/null 2>"$root/tmp/bootstrap.err"
code=$?
set -e
[ "$code" -eq 3 ] && grep -q 'no sudo' "$root/tmp/bootstrap.err" ||
  { cat "$root/tmp/bootstrap.err" >&2; fail "bootstrap without root and sudo ended with $code"; }

started=$SECONDS
echo "chroot: scripts/demo headless with no key script" >&2
set +e
in_chroot 'mkdir -p /root/first && cd /root/first && /src/feldwerk/scripts/demo </dev/null >stdout 2>stderr'
code=$?
set -e
errors=$root/root/first/stderr
[ "$code" -eq 3 ] || { tail -20 "$errors" >&2; fail "the headless first run ended with $code, not 3"; }
last=$(tail -n 1 "$errors")
grep -q '^feldwerk: .*FELDWERK_KEYS.*FELDWERK_DISPLAY' <<<"$last" ||
  { cat "$errors" >&2; fail "the headless first run's last line does not say what it needs: $last"; }
echo "chroot: first run: $last ($((SECONDS - started)) s with the packages and the build)" >&2

echo "chroot: scripts/demo from another folder with a key script and a snapshot" >&2
keys='123{enter}{esc}{esc}1.5{enter}{esc}Hallo{enter}x'
set +e
in_chroot "mkdir -p /root/elsewhere && cd /root/elsewhere && FELDWERK_KEYS='$keys' \
  FELDWERK_SNAPSHOT=screen.png /src/feldwerk/scripts/demo </dev/null >stdout 2>stderr"
code=$?
set -e
errors=$root/root/elsewhere/stderr
[ "$code" -eq 0 ] || { cat "$errors" >&2; fail "the run with a key script ended with $code"; }
! grep -q FELDWERK_KEYS "$errors" || { cat "$errors" >&2; fail "a hint about FELDWERK_KEYS although one was given"; }
[ -f "$root/root/elsewhere/screen.png" ] || fail "no screen.png in the caller's folder"
if [ -n "$build" ] && [ -x "$build/run/feldwerk-demo" ]; then
  (cd "$build/run" && env -u DISPLAY -u WAYLAND_DISPLAY -u FELDWERK_DATA FELDWERK_DISPLAY=headless \
    FELDWERK_KEYS="$keys" FELDWERK_SNAPSHOT="$root/root/reference.png" ./feldwerk-demo) ||
    fail "$build/run/feldwerk-demo ended with $?"
  cmp -s "$root/root/elsewhere/screen.png" "$root/root/reference.png" ||
    fail "the chroot's program draws another screen than $build's"
fi

# What an installation must hold: the headers, the libraries and packages, the program and
# its files, the licence and the notices.
installed=(include/feldwerk/feldwerk.h lib/libfeldwerk_fieldio.a lib/cmake/feldwerk/feldwerkConfig.cmake
           lib/pkgconfig/feldwerk.pc bin/feldwerk-demo share/feldwerk/EGAVGA.DRV
           share/doc/feldwerk/LICENSE share/doc/feldwerk/NOTICE)
check_install() {
  local prefix=$1 file
  for file in "${installed[@]}"; do
    [ -f "$root$prefix/$file" ] || fail "$prefix has no $file"
  done
}

echo "chroot: cmake --install right after scripts/demo" >&2
set +e
in_chroot 'cd /src/feldwerk && cmake --install build --prefix /opt/after-demo' >"$root/root/install.log" 2>&1
code=$?
set -e
if [ "$code" -eq 0 ]; then
  check_install /opt/after-demo
elif [ -n "$(ls -A "$root/opt/after-demo" 2>/dev/null)" ]; then
  cat "$root/root/install.log" >&2
  fail "cmake --install after scripts/demo failed ($code) and left a half installation"
else
  echo "chroot: it stops before copying anything: $(grep -m1 -i 'error' "$root/root/install.log" || true)" >&2
fi

echo "chroot: the library built and installed with only the demo's packages" >&2
started=$SECONDS
in_chroot 'cd /src/feldwerk && cmake --preset default && cmake --build --preset default -j "$(nproc)" &&
  cmake --install build --prefix /opt/feldwerk' >"$root/root/library.log" 2>&1 ||
  { tail -20 "$root/root/library.log" >&2; fail "the library does not build and install"; }
check_install /opt/feldwerk
echo "chroot: built and installed in $((SECONDS - started)) s" >&2

echo "chroot: an own program against /opt/feldwerk, run from /" >&2
mkdir -p "$root/root/own"
cp examples/hello/hello.cpp "$root/root/own/main.cpp"
cat >"$root/root/own/CMakeLists.txt" <<'EOF'
cmake_minimum_required(VERSION 3.25)
project(own LANGUAGES CXX)
find_package(feldwerk REQUIRED)
add_executable(own main.cpp)
target_link_libraries(own PRIVATE feldwerk::feldwerk)
EOF
in_chroot 'cd /root/own && cmake -S . -B build -DCMAKE_PREFIX_PATH=/opt/feldwerk &&
  cmake --build build &&
  export PKG_CONFIG_PATH=/opt/feldwerk/lib/pkgconfig &&
  g++ main.cpp $(pkg-config --cflags --libs feldwerk) -o own-pc' >"$root/root/own.log" 2>&1 ||
  { tail -20 "$root/root/own.log" >&2; fail "the own program does not build against /opt/feldwerk"; }
for program in /root/own/build/own /root/own/own-pc; do
  in_chroot "cd / && FELDWERK_KEYS='42{enter}x' $program" || fail "$program ended with $? run from /"
done
echo "chroot: all passed" >&2
