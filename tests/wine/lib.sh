# shellcheck shell=bash
# Helpers of the Windows tests, sourced by this folder's scripts: the Windows program under
# Wine, quiet, in the Wine prefix that scripts/windows-deps makes (outside the tree).
#
# Relies on wine and wineserver (scripts/windows-deps installs them).

windows_die() {
  echo "windows tests: $*" >&2
  exit 2
}

# The Wine prefix and settings, as the toolchain file gives them to ctest.
windows_wine_env() {
  local cache=${XDG_CACHE_HOME:-$HOME/.cache}/feldwerk
  export WINEPREFIX=${FELDWERK_WINEPREFIX:-$cache/wine64}
  export WINEDEBUG=-all
  export WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe=d"
  [ -d "$WINEPREFIX" ] || windows_die "no Wine prefix $WINEPREFIX (scripts/windows-deps makes it)"
  command -v wine >/dev/null || windows_die "wine is missing (scripts/windows-deps installs it)"
  # Started apart, so the programs' runs do not wait for the server's start and the server
  # outlives none of them by more than a minute.
  wineserver -p60 || true  # non-zero when one runs already
  wine wineboot </dev/null >/dev/null 2>&1 || true
}

# Runs a program of either build headless in run_dir with a key script: trace, snapshot and
# standard error under prefix (prefix.trace, prefix.png, prefix.stderr); prints the exit
# code. The program is "./feldwerk-demo" or "wine ./feldwerk-demo.exe".
windows_run_headless() {
  local run_dir=$1 adapter=$2 script=$3 prefix=$4 code=0
  shift 4
  (cd "$run_dir" && FELDWERK_DISPLAY=headless FELDWERK_ADAPTER=$adapter FELDWERK_KEYS=$script \
    FELDWERK_TRACE="$prefix.trace" FELDWERK_SNAPSHOT="$prefix.png" "$@" </dev/null) \
    >/dev/null 2>"$prefix.stderr" || code=$?
  echo "$code"
}
