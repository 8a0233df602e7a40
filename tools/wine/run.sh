#!/bin/sh
# Runs one Windows program under wine64 in a Wine prefix of the build folder
# and exits with the program's exit code:
#   tools/wine/run.sh [--prefix PREFIX] program.exe [arguments...]
# Without --prefix, $WINEPREFIX is used. The cross build uses this as its test
# emulator, so ctest runs every test executable through it.
#
# Wine's helper processes (wineserver, services) outlive the program and inherit
# its standard output; a pipe to the caller would stay open until they end. The
# program therefore writes to a file, which is shown once it has ended.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
prefix=${WINEPREFIX:-}
if [ "${1:-}" = --prefix ]; then
  prefix=$2
  shift 2
fi
if [ -z "$prefix" ] || [ $# -eq 0 ]; then
  echo "usage: $0 [--prefix PREFIX] program.exe [arguments...]" >&2
  exit 2
fi
case "$prefix" in /*) ;; *) prefix=$(pwd)/$prefix ;; esac
prefix=${prefix%/}

"$here/prefix.sh" "$prefix"
. "$here/env.sh"

# A server that outlives the program by a few seconds keeps Wine's services
# running between the tests of one ctest run; a cold start costs seconds each.
"$WINESERVER" -p5 </dev/null >/dev/null 2>&1 || true

out=$(mktemp "$prefix.out.XXXXXX")
trap 'rm -f "$out"' EXIT
set +e
"$WINE" "$@" </dev/null >"$out" 2>&1
rc=$?
set -e
cat "$out"
exit $rc
