// The loudness meter: programme loudness after ITU-R BS.1770-4 and EBU R128,
// over libebur128. It takes float frames (full scale 1.0) in blocks of any
// size and reports, for everything fed so far:
//
//   - integrated loudness in LUFS (gated: 400 ms blocks, the absolute gate at
//     -70 LUFS and the relative gate 10 LU below the ungated level);
//   - loudness range (LRA) in LU, from the 3 s short-term levels (EBU Tech
//     3342: 10th to 95th percentile of the blocks above the -70 LUFS and the
//     relative -20 LU gates);
//   - true peak in dBTP (4x oversampled below 96 kHz, 2x up to 192 kHz), and
//     the plain sample peak in dBFS, each the largest over the channels.
//
// Channels are weighted as BS.1770 weights left and right: 1.0 each. A mono
// stream is measured as one channel; a stream that will be played as stereo
// is best measured after its channels were mapped.
//
// One meter measures one stream, on one thread at a time.
#pragma once

#include <cstddef>
#include <memory>

#include "audio/audio_result.h"

struct LoudnessReport {
  // False when no 400 ms block passed the absolute gate: the stream is too
  // short (under 0.4 s) or silent. The integrated level is then -infinity
  // and the range 0, and no gain should be derived from them; the peaks still
  // tell what the samples hold (-infinity for digital silence).
  bool hasAudio = false;
  double integratedLufs = 0.0;
  double rangeLu = 0.0;
  double truePeakDbtp = 0.0;
  double samplePeakDbfs = 0.0;
};

class LoudnessMeter {
 public:
  LoudnessMeter();
  ~LoudnessMeter();
  LoudnessMeter(const LoudnessMeter&) = delete;
  LoudnessMeter& operator=(const LoudnessMeter&) = delete;

  // Starts a measurement of channels (1 or 2) at frequency Hz (8000 to
  // 192000), dropping any earlier one.
  AudioResult Open(int channels, int frequency);

  // Adds frames interleaved float frames (frames x channels values).
  AudioResult Add(const float* frames, size_t count);

  // Fills *report with the levels of everything added since Open. May be
  // called again after more frames were added.
  AudioResult Measure(LoudnessReport* report) const;

 private:
  struct State;
  std::unique_ptr<State> state_;
  int channels_ = 0;
};
