#!/bin/sh
# Times our MPEG audio decoder (decode_bench: the decoder alone, raw PCM out)
# beside ffmpeg's float decoder of the layer (mp2float or mp3float) on one
# file, alternating, five runs each, and prints the medians of wall time and of
# user (CPU) time, and the ratio of the user-time medians (ours / ffmpeg). On a
# shared, loaded machine the user time is the measure to compare. bench/run-all
# times the whole layerforge-cli decode instead.
#   bench/decode_compare.sh BUILD_DIR [IN.mp2|IN.mp3]
# Without IN a ten-minute 256 kbit/s stereo 48 kHz Layer II file is made with
# ffmpeg and twolame in the build folder; with IN=l3 a ten-minute 128 kbit/s
# joint stereo 44.1 kHz Layer III file is made with ffmpeg and lame.
set -e
build=${1:?usage: decode_compare.sh BUILD_DIR [IN.mp2|IN.mp3|l3]}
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
elif [ "$in" = l3 ]; then
  in=$work/ten_minutes.mp3
  if [ ! -f "$in" ]; then
    # Left 440 Hz, right 1250 Hz, pink noise in both (seed fixed).
    ffmpeg -v error -y -f lavfi -i "sine=f=440:d=600:sample_rate=44100" \
      -f lavfi -i "sine=f=1250:d=600:sample_rate=44100" \
      -f lavfi -i "anoisesrc=d=600:c=pink:a=0.3:r=44100:seed=1" \
      -filter_complex "[2]asplit[n1][n2];[0][n1]amix=inputs=2:normalize=0[l];[1][n2]amix=inputs=2:normalize=0[r];[l][r]amerge=inputs=2" \
      -ac 2 -c:a pcm_s16le "$work/ten_minutes_44k.wav"
    lame -S -t -m j -b 128 "$work/ten_minutes_44k.wav" "$in"
  fi
fi
case "$in" in
  *.mp3) codec=mp3float ;;
  *) codec=mp2float ;;
esac
# Prints "wall user" in seconds for one run of the command.
timed() {
  /usr/bin/time -f "%e %U" -o "$work/time.txt" "$@" >/dev/null 2>&1
  cat "$work/time.txt"
}
oursWall=""; oursUser=""; theirsWall=""; theirsUser=""
for run in 1 2 3 4 5; do
  set -- $(timed "$build/bench/decode_bench" "$in" "$work/ours.raw")
  oursWall="$oursWall $1"; oursUser="$oursUser $2"
  set -- $(timed ffmpeg -v error -y -c:a $codec -i "$in" -f wav "$work/ffmpeg.wav")
  theirsWall="$theirsWall $1"; theirsUser="$theirsUser $2"
done
median() { echo "$@" | tr ' ' '\n' | grep . | sort -n | sed -n 3p; }
echo "ours:   wall $(median $oursWall) s  user $(median $oursUser) s  (user:$oursUser )"
echo "ffmpeg: wall $(median $theirsWall) s  user $(median $theirsUser) s  (user:$theirsUser )"
awk "BEGIN { printf \"user-time ratio ours/ffmpeg $codec: %.2f\\n\", $(median $oursUser) / $(median $theirsUser) }"
