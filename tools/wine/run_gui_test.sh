#!/bin/sh
# Runs the Wine GUI test: the driver program starts the Windows programs and
# drives their dialogs; this script gives them a display and takes the
# screenshots the driver asks for.
#   tools/wine/run_gui_test.sh PREFIX DRIVER.exe BIN SAMPLES OUT
# PREFIX is a Wine prefix of its own (its wineserver is restarted on the new
# display), BIN the folder of the programs, SAMPLES the source tree's samples/,
# OUT the output folder (made afresh): driver.log, a home folder per case and
# NAME.png for every screenshot. A private Xvfb display is always used, so the
# screenshots show nothing but the program's windows. Needs Xvfb and
# ImageMagick's import; without import the screenshots are skipped.
#
# The driver asks for a screenshot by writing OUT/NAME.req with the window's
# geometry (WxH+X+Y); the script answers with OUT/NAME.png (or NAME.none).
set -eu
here=$(cd "$(dirname "$0")" && pwd)
if [ $# -ne 5 ]; then
  echo "usage: $0 PREFIX DRIVER.exe BIN SAMPLES OUT" >&2
  exit 2
fi
prefix=$1 driver=$2 bin=$3 samples=$4 out=$5
case "$prefix" in /*) ;; *) prefix=$(pwd)/$prefix ;; esac
prefix=${prefix%/}
"$here/prefix.sh" "$prefix"
. "$here/env.sh"

# The fonts a Windows machine draws dialogs with: Wine's own Tahoma (the
# caption font) and Marlett (the caption buttons' symbols), from Debian's
# fonts-wine. This Wine finds its bitmap fonts, among them its MS Sans Serif
# (the dialogs' font), but not these TrueType ones unless they are in the
# prefix's Fonts folder; without them captions fall back to another face and
# the caption buttons show letters.
for font in tahoma.ttf tahomabd.ttf marlett.ttf; do
  [ -f "$prefix/drive_c/windows/Fonts/$font" ] && continue
  for dir in /usr/share/wine/fonts /usr/lib/wine/fonts /opt/wine-stable/share/wine/fonts; do
    if [ -f "$dir/$font" ]; then
      cp "$dir/$font" "$prefix/drive_c/windows/Fonts/"
      break
    fi
  done
done

rm -rf "$out"
mkdir -p "$out"
out=$(cd "$out" && pwd)
windows_path() { printf 'Z:%s' "$(cd "$1" && pwd)" | tr / '\\'; }

# A display of our own; its number comes back on descriptor 3.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$out/display" >"$out/xvfb.log" 2>&1 &
xvfb=$!
n=0
while [ ! -s "$out/display" ]; do
  n=$((n + 1))
  if [ $n -gt 100 ] || ! kill -0 $xvfb 2>/dev/null; then
    echo "Xvfb did not start, see $out/xvfb.log" >&2
    exit 1
  fi
  sleep 0.1
done
export DISPLAY=":$(cat "$out/display")"
cleanup() {
  "$WINESERVER" -k >/dev/null 2>&1 || true
  kill $xvfb 2>/dev/null || true
}
trap cleanup EXIT
"$WINESERVER" -k >/dev/null 2>&1 || true

# Unmanaged windows come up faster: the window manager is not waited for.
if [ ! -f "$prefix/.orvo-unmanaged" ]; then
  "$WINE" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >"$out/reg.log" 2>&1
  touch "$prefix/.orvo-unmanaged"
fi

# The samples and the output folder as drives of their own (S: and D:), so
# that the paths in the dialogs, and in the screenshots, are short and say
# nothing of the machine the test runs on.
ln -sfn "$(cd "$samples" && pwd)" "$prefix/dosdevices/s:"
ln -sfn "$out" "$prefix/dosdevices/d:"

# Wine's helpers inherit the driver's output: a file, never a pipe.
"$WINE" "$driver" "$(windows_path "$bin")" 'S:' 'D:' \
  </dev/null >"$out/driver.log" 2>&1 &
run=$!
start=$(date +%s)
while kill -0 $run 2>/dev/null; do
  for request in "$out"/*.req; do
    [ -f "$request" ] || continue
    name=${request%.req}
    if command -v import >/dev/null 2>&1 &&
       import -window root -crop "$(cat "$request")" +repage "$name.png.tmp.png" 2>>"$out/import.log"; then
      mv "$name.png.tmp.png" "$name.png"
    else
      touch "$name.none"
    fi
    rm -f "$request"
  done
  if [ $(($(date +%s) - start)) -gt 840 ]; then
    echo "the driver did not end; stopped" >&2
    kill $run 2>/dev/null || true
  fi
  sleep 0.2
done
set +e
wait $run
rc=$?
set -e
cat "$out/driver.log"
exit $rc
