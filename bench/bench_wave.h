// What the encoding benchmarks share: the ten-minute test WAVE (a tone in
// each channel over noise, stereo 44.1 kHz, 16-bit) and a stopwatch.
#pragma once

#include <chrono>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>
#include <vector>

#include "layerforge/wave_file.h"

// Returns false when the file cannot be created or a write or the close fails; each outer pass
// writes one second of 44,100 stereo frames.
inline bool WriteTestWave(const std::string& path, int seconds) {
  WaveFile wave;
  wave.channels = 2;
  wave.fileBits = wave.sampleBits = 16;
  wave.formatTag = 1;
  wave.frequency = 44100;
  if (WaveCreate(path.c_str(), &wave) < 0) return false;
  std::vector<int16_t> block(2 * 44100);
  uint32_t noise = 1;
  for (int s = 0; s < seconds; ++s) {
    for (int i = 0; i < 44100; ++i) {
      // Time comes from the running sample count, so each tone carries on unbroken from one
      // second's block to the next.
      double t = (s * 44100 + i) / 44100.0;
      noise = noise * 1664525u + 1013904223u;
      // The top 12 bits, 0 to 4095, moved to -2048..2047; added to the 8000 tone, the left sample
      // stays within ±10,048, inside the 16-bit range.
      int n = static_cast<int>(noise >> 20) - 2048;
      block[2 * i] = static_cast<int16_t>(8000 * std::sin(2 * std::numbers::pi * 440 * t) + n);
      block[2 * i + 1] = static_cast<int16_t>(6000 * std::sin(2 * std::numbers::pi * 660 * t) + n);
    }
    if (WaveWrite(&wave, block.data(), block.size() * 2) != 0) return false;
  }
  return WaveClose(&wave) == 0;
}

inline double Seconds(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}
