#!/bin/sh
# Decodes a folder of MPEG audio conformance streams (every .mp3 and .mp2 in it
# and in its streams/ and iso/ folders) with our decoder and with ffmpeg's float
# decoders, and checks every stream against the pass rule: the same number of
# samples, every sample within 2 LSB, RMS difference at most 1.5 LSB.
# MPEG-2 Layer III streams at 24 kHz with sound at long bands 17 and 18 fail
# it by design: ffmpeg starts band 18 at line 330, the standard (and our
# decoder) at 332 (docs/mpeg-audio.md).
#
#   tools/conformance_check.sh FOLDER [BUILD_DIR]
#
# BUILD_DIR defaults to build/release; mpegdec_layer3_test must be built there.
# Needs ffmpeg on the PATH.
set -eu
if [ $# -lt 1 ]; then
  echo "usage: $0 FOLDER [BUILD_DIR]" >&2
  exit 2
fi
root=$(cd "$(dirname "$0")/.." && pwd)
folder=$(cd "$1" && pwd)
build=${2:-build/release}
case $build in /*) ;; *) build=$root/$build ;; esac
test_binary=$build/mpegdec/mpegdec_layer3_test
if [ ! -x "$test_binary" ]; then
  echo "$test_binary not built (cmake --build $build --target mpegdec_layer3_test)" >&2
  exit 2
fi
cd "$root/mpegdec"
ORVO_CONFORMANCE_DIR=$folder exec "$test_binary" --gtest_filter='Layer3Conformance.*'
