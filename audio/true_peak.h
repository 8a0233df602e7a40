// The true peak of a stream: the largest absolute value of the signal
// between its samples as well as at them, found by oversampling 4x (2x from
// 96 kHz, where the audio band already lies far below the Nyquist
// frequency). The interpolation filter is a Kaiser-windowed sinc of twelve
// input samples per output value; each phase is scaled to pass DC at unity,
// and the phase at the samples themselves is the samples, so the true peak
// is never under the sample peak. Values between samples are taken only
// where the filter reaches no further back than the stream's first sample:
// a stream measured in parts (audio/loudness.h) then gets no false peak from
// the silence that seems to lie before each part.
//
// The filtering works on fixed blocks of one channel at a time, in float,
// so that the compiler turns the inner loops into vector instructions: this
// is the largest part of a loudness measurement's cost.
//
// One object per stream, on one thread at a time.
#pragma once

#include <cstddef>
#include <vector>

class TruePeak {
 public:
  // Readies a measurement of channels (1 or 2) at frequency Hz; the caller
  // has checked both.
  void Open(int channels, int frequency);
  // Adds count interleaved frames.
  void Add(const float* frames, size_t count);
  // The largest absolute value so far, between and at the samples (linear,
  // full scale 1.0), and at the samples alone.
  double truePeak() const { return truePeak_; }
  double samplePeak() const { return samplePeak_; }

 private:
  void Filter(int channel, size_t count);

  static constexpr int kTaps = 12;        // input samples per output value
  static constexpr size_t kBlock = 256;   // frames filtered at a time
  int channels_ = 0;
  int phases_ = 4;
  std::vector<float> coefficients_;       // phases_ x kTaps, phase 0 unused
  std::vector<float> history_[2];         // kTaps - 1 + kBlock per channel
  float truePeak_ = 0.0f;
  float samplePeak_ = 0.0f;
  size_t seen_ = 0;                       // samples of each channel so far
};
