#!/usr/bin/env bash
# Runs the programs' main job on the bundled sample data. Argument: the build folder.
set -euo pipefail
build=${1:-build/release}
echo "Built in $build."

# --- airtally: spots and songs reports of the sample week -------------------
airtally_demo() {
  local cli="$build/airtally/cli/airtally-cli"
  local out="$build/demo/airtally"
  local here
  here=$(cd "$(dirname "$0")/.." && pwd)
  if [ ! -x "$cli" ]; then
    echo "airtally: $cli not built, skipped."
    return 0
  fi
  mkdir -p "$out"
  rm -rf "$out/asrun"
  mkdir -p "$out/asrun"
  local recdb="$build/recdb/tool/recdb"
  local fields=()
  if [ -x "$recdb" ]; then
    # The songs catalogue is kept as text; the tool makes Songs.db from it.
    rm -f "$out/Songs.db"
    "$recdb" import "$here/samples/Songs.tsv" "$out/Songs.db"
    fields=(--data-folder "$out" --fields compilation,music,lyrics,type,misc)
  fi
  echo
  echo "== airtally: reports of samples/logs (15/7/2002 to 21/7/2002, one day file missing)"
  # The home folder holds Orvo.cnf; point it at the demo folder so that the
  # settings of a real installation are neither read nor changed.
  ORVO_HOME="$out" "$cli" --logs "$here/samples/logs" \
    --spots "$out/spots.txt" --songs "$out/songs.txt" \
    --plays-csv "$out/plays.csv" --spots-csv "$out/spots.csv" --csv-encoding utf-8 \
    --titles-csv "$out/titles.csv" --missing-csv "$out/missing.csv" --require composer,lyricist \
    --asrun "$out/asrun" \
    --from 15/7/2002 --to 21/7/2002 --top 100 --spot-details "${fields[@]}"
  echo "-- head of $out/spots.txt"
  head -n 12 "$out/spots.txt"
  echo "-- head of $out/songs.txt"
  head -n 12 "$out/songs.txt"
  echo "-- Top list and total of $out/songs.txt"
  grep -A 12 '^Top ' "$out/songs.txt"
  tail -n 1 "$out/songs.txt"
  echo "-- the exports (CSV, UTF-8; columns in docs/exports.md)"
  echo "plays export: $out/plays.csv ($(($(wc -l < "$out/plays.csv") - 1)) plays)"
  head -n 4 "$out/plays.csv"
  echo "spots export: $out/spots.csv ($(($(wc -l < "$out/spots.csv") - 1)) spot plays)"
  head -n 4 "$out/spots.csv"
  echo "titles export: $out/titles.csv ($(($(wc -l < "$out/titles.csv") - 1)) titles, as the Top list)"
  head -n 4 "$out/titles.csv"
  echo "completeness check: $out/missing.csv ($(($(wc -l < "$out/missing.csv") - 1)) titles lack"\
" a composer or lyricist)"
  head -n 4 "$out/missing.csv"
  echo "as-run proofs: $out/asrun ($(find "$out/asrun" -name '*.html' | wc -l) advertisers, a CSV"\
" and a printable HTML page each), e.g. $(find "$out/asrun" -name '*.html' | sort | head -n 1)"
}
airtally_demo
# --- end of airtally ---------------------------------------------------------

# --- layerforge: one pass of layerforge-cli over a copy of samples/wave ------
layerforge_demo() {
  local cli="$build/bin/layerforge-cli"
  local demo="$build/demo/layerforge"
  local here
  here=$(cd "$(dirname "$0")/.." && pwd)
  if [ ! -x "$cli" ]; then
    echo "layerforge: $cli not built, skipped."
    return 0
  fi
  # A fresh demo folder each time: the converter's marks live in its home
  # folder, and files it has already tried would not be taken again.
  rm -rf "$demo"
  mkdir -p "$demo/in" "$demo/out"
  cp "$here"/samples/wave/*.wav "$demo/in/"
  echo
  echo "== layerforge: one pass over a copy of samples/wave (stereo, 192 kbps, extension mp2)"
  # ORVO_HOME keeps Layerforge.cnf and the marks in the demo folder.
  if ! ORVO_HOME="$demo" "$cli" --in "$demo/in" --out "$demo/out" \
      --channels stereo --bitrate 192 --extension mp2 --once; then
    echo "layerforge: a file failed to convert (see the lines above)."
  fi
  echo "-- MPEG files made in $demo/out"
  ls -l "$demo/out"
  if command -v ffprobe > /dev/null; then
    local f
    for f in "$demo"/out/*.mp2; do
      printf '%s: ' "$(basename "$f")"
      ffprobe -v error -show_entries stream=codec_name,sample_rate,channels,bit_rate:format=duration \
        -of csv=p=0 "$f" | paste -sd ' ' -
    done
  fi
}
layerforge_demo
# --- end of layerforge -------------------------------------------------------
