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
  echo
  echo "== airtally: reports of samples/logs (15/7/2002 to 21/7/2002, one day file missing)"
  # The home folder holds Orvo.cnf; point it at the demo folder so that the
  # settings of a real installation are neither read nor changed.
  ORVO_HOME="$out" "$cli" --logs "$here/samples/logs" \
    --spots "$out/spots.txt" --songs "$out/songs.txt" \
    --from 15/7/2002 --to 21/7/2002 --top 100 --spot-details
  echo "-- head of $out/spots.txt"
  head -n 12 "$out/spots.txt"
  echo "-- head of $out/songs.txt"
  head -n 12 "$out/songs.txt"
  echo "-- Top list and total of $out/songs.txt"
  grep -A 12 '^Top ' "$out/songs.txt"
  tail -n 1 "$out/songs.txt"
}
airtally_demo
# --- end of airtally ---------------------------------------------------------
