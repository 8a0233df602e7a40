#!/bin/sh
# Renders the programs' icons from their drawings: <program>.svg gives
# <program>-<size>.png for the sizes desktops use and <program>.ico, the
# Windows icon with all of them. The results are committed; run this after
# changing a drawing. Needs rsvg-convert (Debian: librsvg2-bin) and
# ImageMagick's convert.
set -e
cd "$(dirname "$0")"
for program in airtally layerforge; do
  pngs=""
  for size in 16 32 48 64 128 256; do
    rsvg-convert -w $size -h $size "$program.svg" -o "$program-$size.png"
    pngs="$pngs $program-$size.png"
  done
  # shellcheck disable=SC2086
  convert $pngs "$program.ico"
done
