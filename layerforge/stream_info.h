// The description of one input audio stream, and the progress callback type.
//
// The probe fills a StreamInfo; the watcher turns it into an encode request
// (channels, jointStereo, layer, bitrate); the encoder and the decode driver
// read it. Plain data, owned by whoever declares it; no thread rules.
#pragma once

#include <cstdint>

struct StreamInfo {
  int32_t frequency = 0;    // sampling frequency in Hz
  int32_t bitrate = 0;      // kbit/s; 0 for PCM WAVE
  int32_t frameLength = 0;  // bytes of one MPEG frame without the padding byte
  int32_t jointStereo = 0;  // 1 for joint stereo, else 0
  int32_t channels = 0;     // 1 or 2
  int32_t layer = 0;        // 0 = PCM WAVE, 2 = Layer II, 3 = Layer III
  int32_t dataOffset = 0;   // file offset where the audio data begins
  uint32_t header = 0;      // first frame's four header bytes, first byte most significant
};

// Progress report of the decode driver and the encoder: called with the
// caller's user value and a text. A non-zero answer asks the work to stop.
using ProgressCallback = int (*)(void* user, const char* text);
