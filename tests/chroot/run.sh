#!/usr/bin/env bash
# A new user's first contact on a bare Debian 12, by the commands of README.md and
# docs/using.md, as root in a chroot made with debootstrap --variant=minbase bookworm,
# with no window system and no locale in the environment:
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
# The bare system is made once into CACHE/base (about 30 s, 210 MB) and copied for each run
# into CACHE/run (1.1 GB, removed after a run that passed); the packages apt downloads
# (190 MB) are kept in CACHE/archives, where CACHE is ${XDG_CACHE_HOME:-~/.cache}/feldwerk/chroot
# (beside the Windows build's libraries),
# so a rerun downloads nothing but the package lists. Skipped, with the reason, where not
# root, without debootstrap, or where /proc cannot be mounted in the chroot (a container
# without the right).
# Usage: tests/chroot/run.sh [BUILD] (BUILD: a built default preset folder to compare the
# snapshot with)
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-}

skip() {
  echo "chroot: skipped: $*" >&2
  exit 0
}
fail() {
  echo "chroot: $*" >&2
  exit 1
}
# A step that fails without stopping the ones after it; the run fails at its end.
problems=0
problem() {
  echo "chroot: FAIL: $*" >&2
  problems=$((problems + 1))
}
[ "$(id -u)" -eq 0 ] || skip "debootstrap and chroot need root"
command -v debootstrap >/dev/null || skip "debootstrap is not installed (scripts/bootstrap test installs it)"
command -v git >/dev/null || skip "git is not installed (the tree is copied as git lists it)"

cache=${XDG_CACHE_HOME:-${HOME:?}/.cache}/feldwerk/chroot
base=$cache/base
root=$cache/run
archives=$cache/archives
mirror=http://deb.debian.org/debian

mkdir -p "$cache"
# One run at a time: a second would remove the first one's folder under it.
exec 9>"$cache/lock"
flock -n 9 || fail "another run uses $cache"
if [ ! -d "$base" ]; then
  echo "chroot: making the bare system ($base)" >&2
  rm -rf "$base.tmp"
  debootstrap --variant=minbase bookworm "$base.tmp" "$mirror" >"$cache.debootstrap.log" 2>&1 ||
    fail "debootstrap failed (see $cache.debootstrap.log)"
  mv "$base.tmp" "$base"
fi

# The only mount is the chroot's /proc (its /dev holds the nodes debootstrap made). It is
# undone at the end, and before the folder of an earlier run is removed.
unmount_proc() {
  if mountpoint -q "$root/proc"; then umount "$root/proc" || umount -l "$root/proc"; fi
}
trap unmount_proc EXIT

echo "chroot: a fresh copy of the bare system" >&2
if [ -d "$root" ]; then
  unmount_proc
  ! mountpoint -q "$root/proc" || fail "$root/proc is still mounted"
  rm -rf --one-file-system "$root"
fi
cp -a "$base" "$root"
mkdir -p "$archives"
# The packages downloaded before, linked in; those downloaded now are linked out after the
# first run.
find "$archives" -name '*.deb' -exec cp -ln -t "$root/var/cache/apt/archives" {} +
cp /etc/resolv.conf "$root/etc/resolv.conf"
mount -t proc proc "$root/proc" || skip "cannot mount /proc in the chroot"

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
if [ "$code" -ne 3 ] || ! grep -q 'no sudo' "$root/tmp/bootstrap.err"; then
  cat "$root/tmp/bootstrap.err" >&2
  fail "bootstrap without root and sudo ended with $code"
fi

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
find "$root/var/cache/apt/archives" -maxdepth 1 -name '*.deb' -exec cp -ln -t "$archives" {} +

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
  local prefix=$1 file missing=0
  for file in "${installed[@]}"; do
    [ -f "$root$prefix/$file" ] || { echo "chroot: $prefix has no $file" >&2; missing=1; }
  done
  return $missing
}

echo "chroot: cmake --install right after scripts/demo" >&2
set +e
in_chroot 'cd /src/feldwerk && cmake --install build --prefix /opt/after-demo' >"$root/root/install.log" 2>&1
code=$?
set -e
if [ "$code" -eq 0 ]; then
  check_install /opt/after-demo || problem "cmake --install after scripts/demo left out files"
elif [ -n "$(ls -A "$root/opt/after-demo" 2>/dev/null)" ]; then
  tail -5 "$root/root/install.log" >&2
  problem "cmake --install after scripts/demo failed ($code) and left a half installation"
else
  echo "chroot: it stops before copying anything: $(grep -m1 -i 'error' "$root/root/install.log" || true)" >&2
fi

echo "chroot: the library built and installed with only the demo's packages" >&2
started=$SECONDS
# shellcheck disable=SC2016 # expanded in the chroot
in_chroot 'cd /src/feldwerk && cmake --preset default && cmake --build --preset default -j "$(nproc)" &&
  cmake --install build --prefix /opt/feldwerk' >"$root/root/library.log" 2>&1 ||
  { tail -20 "$root/root/library.log" >&2; fail "the library does not build and install" \
    "($problems step(s) before failed)"; }
check_install /opt/feldwerk || fail "the installation in /opt/feldwerk is not whole"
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
# shellcheck disable=SC2016 # expanded in the chroot
in_chroot 'cd /root/own && cmake -S . -B build -DCMAKE_PREFIX_PATH=/opt/feldwerk &&
  cmake --build build &&
  export PKG_CONFIG_PATH=/opt/feldwerk/lib/pkgconfig &&
  g++ main.cpp $(pkg-config --cflags --libs feldwerk) -o own-pc' >"$root/root/own.log" 2>&1 ||
  { tail -20 "$root/root/own.log" >&2; fail "the own program does not build against /opt/feldwerk"; }
for program in /root/own/build/own /root/own/own-pc; do
  in_chroot "cd / && FELDWERK_KEYS='42{enter}x' $program" || problem "$program ended with $? run from /"
done
((problems == 0)) || fail "$problems step(s) failed (the chroot stays in $root until the next run)"
unmount_proc
rm -rf --one-file-system "$root"
echo "chroot: all passed" >&2
