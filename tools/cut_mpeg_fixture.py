#!/usr/bin/env python3
"""Cuts frames out of an MPEG audio stream and makes their reference PCM.

    cut_mpeg_fixture.py IN FIRST COUNT OUT_PREFIX

Writes OUT_PREFIX.mp3 (or .mp2), the frames FIRST to FIRST + COUNT - 1 of IN
(counted from its first frame, each frame at its own length), and
OUT_PREFIX.pcm, what ffmpeg's float decoder makes of that cut: 16-bit
little-endian samples, interleaved, every frame from the first one. A Layer III
cut usually starts with frames whose bit reservoir lies before the cut; the
reference decoder puts out silence for them, the decoder under test none.
"""
import struct
import subprocess
import sys
import tempfile

BITRATES = {
    (1, 1): [0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320],
    (1, 2): [0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384],
    (0, 1): [0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160],
    (0, 2): [0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160],
}
RATES = {1: [44100, 48000, 32000], 0: [22050, 24000, 16000]}


def frame_length(h):
    if h[0] != 0xFF or (h[1] & 0xF0) != 0xF0:
        return 0
    mpeg1 = (h[1] >> 3) & 1
    layer = (h[1] >> 1) & 3  # 1 Layer III, 2 Layer II
    index = h[2] >> 4
    rate = (h[2] >> 2) & 3
    if layer not in (1, 2) or index in (0, 15) or rate == 3:
        return 0
    kbits = BITRATES[(mpeg1, layer)][index]
    per = 72000 if (layer == 1 and not mpeg1) else 144000
    return per * kbits // RATES[mpeg1][rate] + ((h[2] >> 1) & 1)


def frames(data):
    p = 0
    if data[:3] == b"ID3":
        p = 10 + ((data[6] & 127) << 21 | (data[7] & 127) << 14 | (data[8] & 127) << 7 | (data[9] & 127))
    while p + 4 <= len(data):
        n = frame_length(data[p:p + 4])
        if n == 0 or p + n > len(data):
            p += 1
            continue
        yield data[p:p + n]
        p += n


def main():
    source, first, count, prefix = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), sys.argv[4]
    data = open(source, "rb").read()
    cut = b"".join(list(frames(data))[first:first + count])
    layer3 = (cut[1] >> 1) & 3 == 1
    out = prefix + (".mp3" if layer3 else ".mp2")
    with open(out, "wb") as f:
        f.write(cut)
    # Wrapped in RIFF WAVE, so that ffmpeg's raw-stream probe neither refuses a
    # short cut nor skips frames it takes for junk.
    channels = 1 if cut[3] >> 6 == 3 else 2
    rate = RATES[(cut[1] >> 3) & 1][(cut[2] >> 2) & 3]
    fmt = struct.pack("<HHIIHHH", 0x55 if layer3 else 0x50, channels, rate, 16000, 1, 0, 0)
    body = b"WAVEfmt " + struct.pack("<I", len(fmt)) + fmt + b"data" + struct.pack("<I", len(cut)) + cut
    codec = "mp3float" if layer3 else "mp2float"
    with tempfile.NamedTemporaryFile(suffix=".wav") as wrapped:
        wrapped.write(b"RIFF" + struct.pack("<I", len(body)) + body)
        wrapped.flush()
        subprocess.run(["ffmpeg", "-nostdin", "-v", "error", "-y", "-flags2", "+skip_manual", "-c:a", codec,
                        "-i", wrapped.name, "-f", "s16le", "-acodec", "pcm_s16le", prefix + ".pcm"], check=True)


if __name__ == "__main__":
    main()
