#!/usr/bin/env python3
"""Writes the short WAVE files of samples/wave/: 16-bit PCM tones, mono and
stereo, at 44100 and 48000 Hz. Deterministic, so the committed files can be
made again byte for byte. Usage: tools/make_sample_waves.py [folder]"""
import math
import os
import struct
import sys
import wave

# name, sampling frequency, channels, seconds, tone of the left and right channel (Hz)
SAMPLES = [
    ("tone-mono-44k.wav", 44100, 1, 2.0, 440.0, None),
    ("tone-stereo-44k.wav", 44100, 2, 2.0, 440.0, 660.0),
    ("tone-mono-48k.wav", 48000, 1, 2.0, 523.25, None),
    ("tone-stereo-48k.wav", 48000, 2, 1.5, 330.0, 495.0),
]


def tone(frequency, hz, n, level):
    # A short fade at both ends keeps the tone free of clicks.
    fade = frequency // 50
    for i in range(n):
        gain = min(1.0, i / fade, (n - 1 - i) / fade)
        yield int(level * gain * math.sin(2 * math.pi * hz * i / frequency))


def write(folder, name, frequency, channels, seconds, left, right):
    n = int(frequency * seconds)
    lefts = list(tone(frequency, left, n, 12000))
    rights = list(tone(frequency, right, n, 9000)) if channels == 2 else None
    frames = bytearray()
    for i in range(n):
        frames += struct.pack("<h", lefts[i])
        if rights is not None:
            frames += struct.pack("<h", rights[i])
    with wave.open(os.path.join(folder, name), "wb") as w:
        w.setnchannels(channels)
        w.setsampwidth(2)
        w.setframerate(frequency)
        w.writeframes(bytes(frames))


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "samples", "wave")
    os.makedirs(folder, exist_ok=True)
    for sample in SAMPLES:
        write(folder, *sample)


if __name__ == "__main__":
    main()
