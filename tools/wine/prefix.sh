#!/bin/sh
# Makes the Wine prefix PREFIX (a folder inside the build folder) unless it is
# there already:  tools/wine/prefix.sh PREFIX
# Safe to call from tests running at the same time: one of them builds the
# prefix, the others wait for it. Wine's first start takes a while (tens of
# seconds); later runs find the prefix ready.
set -eu
case "${1:-}" in
  /*) prefix=$1 ;;
  "") echo "usage: $0 PREFIX" >&2; exit 2 ;;
  *) prefix=$(pwd)/$1 ;;
esac
prefix=${prefix%/}
. "$(dirname "$0")/env.sh"

mkdir -p "$(dirname "$prefix")"
exec 9>"$prefix.lock"
flock 9
if [ ! -f "$prefix/.orvo-ready" ]; then
  rm -rf "$prefix"
  # Wine's helpers outlive wineboot and inherit its output: a file, never a pipe.
  if ! "$WINE" wineboot --init </dev/null >"$prefix.log" 2>&1; then
    echo "wineboot failed, see $prefix.log" >&2
    exit 1
  fi
  "$WINESERVER" -w
  touch "$prefix/.orvo-ready"
fi
