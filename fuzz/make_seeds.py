#!/usr/bin/env python3
"""Makes the seed files of the MPEG, probe and WAVE fuzz harnesses from short
streams made with ffmpeg, twolame and lame, and writes them into the modules'
testdata folders (committed; run again only to change them):

  mpegdec/testdata/fuzz_seeds/decode/   mpeg_decode_fuzz: a selector byte, then frames
  layerforge/testdata/fuzz_seeds/frame/    mpeg_frame_fuzz: the frame length (2 bytes, big
                                        endian), then the stream from its first header
  mpegdec/testdata/fuzz_seeds/layer3/   mpeg_layer3_fuzz: per frame two selector bytes
                                        describing the header, then the frame's body
  layerforge/testdata/fuzz_seeds/probe/ probe_fuzz: the first kilobytes of input files
  layerforge/testdata/fuzz_seeds/wave/  wave_fuzz: WAVE file heads

    fuzz/make_seeds.py            (from the repository's root)
"""

import os
import shutil
import subprocess
import sys
import tempfile

BITRATES = {  # (MPEG-1?, layer) -> table
    (1, 2): [0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384],
    (1, 3): [0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320],
    (0, 2): [0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160],
    (0, 3): [0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160],
}
FREQUENCIES = {1: [44100, 48000, 32000], 0: [22050, 24000, 16000]}


def sh(*cmd):
    subprocess.run(cmd, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def frame_info(b):
    """(length without padding, padding) of the frame header at b, or None."""
    if len(b) < 4 or b[0] != 0xFF or (b[1] & 0xE0) != 0xE0:
        return None
    version = (b[1] >> 3) & 3
    if version not in (2, 3):
        return None
    mpeg1 = 1 if version == 3 else 0
    layer = 4 - ((b[1] >> 1) & 3)
    if layer not in (2, 3):
        return None
    bitrate = BITRATES[(mpeg1, layer)][b[2] >> 4] if (b[2] >> 4) < 15 else 0
    sfi = (b[2] >> 2) & 3
    if bitrate == 0 or sfi == 3:
        return None
    freq = FREQUENCIES[mpeg1][sfi]
    factor = 144 if (layer == 2 or mpeg1) else 72
    return factor * bitrate * 1000 // freq, (b[2] >> 1) & 1


def frames(data):
    """Splits an MPEG stream (after any ID3 tag) into frames."""
    pos = 0
    if data[:3] == b"ID3":
        size = (data[6] << 21) | (data[7] << 14) | (data[8] << 7) | data[9]
        pos = 10 + size
    out = []
    while pos + 4 <= len(data):
        info = frame_info(data[pos:pos + 4])
        if info is None:
            pos += 1
            continue
        length = info[0] + info[1]
        out.append(data[pos:pos + length])
        pos += length
    return out


def layer3_seed(stream_frames):
    """The mpeg_layer3_fuzz form of MPEG-1 and MPEG-2 Layer III frames."""
    out = bytearray()
    for f in stream_frames:
        h = f[:4]
        id_ = (h[1] >> 3) & 1
        sf = (h[2] >> 2) & 3
        bitrate_index = h[2] >> 4
        mode, mode_ext = h[3] >> 6, (h[3] >> 4) & 3
        protection = h[1] & 1
        padding = (h[2] >> 1) & 1
        a = id_ | (sf << 1) | (mode << 3) | (mode_ext << 5) | (protection << 7)
        b = ((bitrate_index - 1) & 15) | (padding << 4)
        out += bytes([a, b]) + f[4:]
    return bytes(out)


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    dec = os.path.join(root, "mpegdec", "testdata", "fuzz_seeds")
    lf = os.path.join(root, "layerforge", "testdata", "fuzz_seeds")
    folders = {k: os.path.join(dec, k) for k in ("decode", "layer3")}
    folders["frame"] = os.path.join(lf, "frame")
    folders.update({k: os.path.join(lf, k) for k in ("probe", "wave")})
    for f in folders.values():
        shutil.rmtree(f, ignore_errors=True)
        os.makedirs(f)

    tmp = tempfile.mkdtemp()

    def wav(name, rate, channels, extra=()):
        path = os.path.join(tmp, name)
        sh("ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
           f"sine=frequency=523:sample_rate={rate}:duration=0.6", "-ac", str(channels), *extra, path)
        return path

    w44s, w48s = wav("s44.wav", 44100, 2), wav("s48.wav", 48000, 2)
    w44m, w24s = wav("m44.wav", 44100, 1), wav("s24.wav", 24000, 2)
    w22m, w32s = wav("m22.wav", 22050, 1), wav("s32.wav", 32000, 2)
    streams = {}

    def enc(name, *cmd):
        path = os.path.join(tmp, name)
        sh(*cmd, path)
        with open(path, "rb") as f:
            streams[name] = f.read()

    enc("l2_48s_192.mp2", "twolame", "--quiet", "-b", "192", w48s)
    enc("l2_44m_64_crc.mp2", "twolame", "--quiet", "-m", "m", "-b", "64", "-p", "-d", w44m)
    enc("l2_32j_112.mp2", "twolame", "--quiet", "-m", "j", "-b", "112", w32s)
    enc("l2_24s_lsf.mp2", "twolame", "--quiet", "-b", "64", w24s)
    enc("l3_44j_128.mp3", "lame", "--quiet", "-m", "j", "-b", "128", w44s)
    enc("l3_48s_crc.mp3", "lame", "--quiet", "-m", "s", "-p", "-b", "160", w48s)
    enc("l3_44m_vbr.mp3", "lame", "--quiet", "-V", "4", w44m)
    enc("l3_22m_lsf.mp3", "lame", "--quiet", "-b", "32", w22m)
    enc("l3_24s_lsf_ms.mp3", "lame", "--quiet", "-m", "j", "-b", "48", w24s)

    for name, data in streams.items():
        base = os.path.splitext(name)[0]
        fs = frames(data)
        first = [f for f in fs[:8] if frame_info(f[:4])]
        joined = b"".join(first)
        with open(os.path.join(folders["decode"], base), "wb") as f:
            f.write(b"\x00" + joined)
        length = frame_info(first[0][:4])[0]
        with open(os.path.join(folders["frame"], base), "wb") as f:
            f.write(length.to_bytes(2, "big") + joined)
        if name.endswith(".mp3"):
            with open(os.path.join(folders["layer3"], base), "wb") as f:
                f.write(layer3_seed(first))
        with open(os.path.join(folders["probe"], base), "wb") as f:
            f.write(data[:4096])

    riff = os.path.join(tmp, "riff_mp2.wav")
    sh("ffmpeg", "-v", "error", "-y", "-i", w44s, "-c:a", "mp2", "-b:a", "128k", "-f", "wav", riff)
    id3 = os.path.join(tmp, "id3.mp3")
    sh("lame", "--quiet", "--add-id3v2", "--tt", "Seed", "-b", "64", w22m, id3)
    extensible = wav("extensible.wav", 48000, 2, ("-rf64", "never", "-write_bext", "1"))
    waves = {"s44": w44s, "m44": w44m, "s48": w48s, "riff_mp2": riff, "bext": extensible}
    for name, path in waves.items():
        with open(path, "rb") as f:
            head = f.read(4096)
        for folder in ("probe", "wave"):
            with open(os.path.join(folders[folder], name + ".wav"), "wb") as f:
                f.write(head)
    with open(id3, "rb") as f:
        with open(os.path.join(folders["probe"], "id3.mp3"), "wb") as out:
            out.write(f.read(4096))
    shutil.rmtree(tmp)
    for k, f in sorted(folders.items()):
        print(f"{k}: {len(os.listdir(f))} seeds in {os.path.relpath(f, root)}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
