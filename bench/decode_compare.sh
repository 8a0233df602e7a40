#!/bin/sh
# Times our MPEG audio decoder (decode_bench) beside ffmpeg on one Layer II file,
# alternating, five runs each, and prints the median wall times.
#   bench/decode_compare.sh BUILD_DIR [IN.mp2]
# Without IN.mp2 a ten-minute 256 kbit/s stereo 48 kHz file is made with ffmpeg
# and twolame in the build folder.
set -e
build=${1:?usage: decode_compare.sh BUILD_DIR [IN.mp2]}
in=$2
work=$build/bench-decode
mkdir -p "$work"
if [ -z "$in" ]; then
  in=$work/ten_minutes.mp2
  if [ ! -f "$in" ]; then
    ffmpeg -v error -y -f lavfi -i "sine=f=440:d=600:sample_rate=48000" \
      -f lavfi -i "anoisesrc=d=600:c=pink:a=0.3:r=48000" \
      -filter_complex "[0][1]amerge=inputs=2" -ac 2 -c:a pcm_s16le "$work/ten_minutes.wav"
    twolame --quiet -b 256 -m s "$work/ten_minutes.wav" "$in"
  fi
fi
seconds() {
  start=$(date +%s.%N)
  "$@" >/dev/null 2>&1
  end=$(date +%s.%N)
  awk "BEGIN { printf \"%.3f\", $end - $start }"
}
ours=""
theirs=""
for run in 1 2 3 4 5; do
  ours="$ours $(seconds "$build/bench/decode_bench" "$in" "$work/ours.raw")"
  theirs="$theirs $(seconds ffmpeg -v error -y -i "$in" -f wav "$work/ffmpeg.wav")"
done
median() { echo "$@" | tr ' ' '\n' | grep . | sort -n | sed -n 3p; }
echo "ours:   $(median $ours) s  ($ours )"
echo "ffmpeg: $(median $theirs) s  ($theirs )"
