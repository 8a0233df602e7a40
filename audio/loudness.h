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
//     the plain sample peak in dBFS, each the largest over the channels;
//     the range is left out by a meter opened for a gain only, and a meter
//     opened for the level only does not oversample: it bounds the true
//     peak from the sample peak (TruePeakHeadroom).
//
// Channels are weighted as BS.1770 weights left and right: 1.0 each. A mono
// stream is measured as one channel; a stream that will be played as stereo
// is best measured after its channels were mapped.
//
// A long stream may be measured in parts by several meters (on several
// threads) and reported as one with MeasureParts: the 400 ms blocks of every
// part are gated together and the peaks are the largest of any part. Each
// part is a stretch of the stream on its own; to give the same blocks as one
// meter, a part after the first starts 300 ms before the end of the part
// before it (its first three blocks are the ones that straddle the seam) and
// every seam lies on the 100 ms grid of the blocks from the stream's start.
// Those 300 ms are the later part's lead-in (SetLeadIn): their blocks count,
// their peaks do not, since the part before has them and the oversampler's
// filter starts there from silence, which can make a peak up at a step.
//
// One meter measures one stream, on one thread at a time.
#pragma once

#include <cstddef>
#include <memory>

#include "audio/audio_result.h"

// What a meter measures: everything above; only what a normalisation gain
// needs (integrated loudness and the peaks; the range is then 0); or the
// integrated loudness and the sample peak, with the true peak only bounded
// (the range is 0, and the report says that its true peak is a bound). The
// oversampling is most of a meter's work: a level-only meter costs a small
// part of the others.
enum class LoudnessScope { kEverything, kForGain, kLevel };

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
  // Set by a level-only meter: truePeakDbtp is then not measured but the
  // most the oversampler could find in these samples (the sample peak raised
  // by TruePeakHeadroom); the true peak lies at or below it.
  bool truePeakIsBound = false;
};

// The most the library's true-peak oversampler can raise a peak at frequency
// Hz above the largest sample, as a factor (1 or more; +infinity when it
// cannot be told): the sum, over the oversampler's taps, of the largest
// coefficient of any of its phases, read from its answer to a unit impulse.
// Every oversampled value is a sum of samples weighted by one phase's
// coefficients, so none exceeds the largest sample times this factor.
double TruePeakHeadroom(int frequency);

class LoudnessMeter {
 public:
  LoudnessMeter();
  ~LoudnessMeter();
  LoudnessMeter(const LoudnessMeter&) = delete;
  LoudnessMeter& operator=(const LoudnessMeter&) = delete;

  // Starts a measurement of channels (1 or 2) at frequency Hz (8000 to
  // 192000), dropping any earlier one.
  AudioResult Open(int channels, int frequency, LoudnessScope scope = LoudnessScope::kEverything);

  // Adds frames interleaved float frames (frames x channels values).
  AudioResult Add(const float* frames, size_t count);

  // Leaves the peaks of the next frames frames added out of the report (a
  // part's lead-in, see the top of this file); their loudness counts.
  void SetLeadIn(size_t frames) { leadIn_ = frames; }

  // Fills *report with the levels of everything added since Open. May be
  // called again after more frames were added.
  AudioResult Measure(LoudnessReport* report) const;

  // Fills *report with the levels of count meters' parts of one stream,
  // measured as one (see the top of this file): all open with the same
  // channels and frequency (else kUnsupportedFormat). The range is reported
  // only when every part has it, and then misses the 3 s levels that
  // straddle a seam.
  static AudioResult MeasureParts(const LoudnessMeter* const* parts, size_t count,
                                  LoudnessReport* report);

 private:
  struct State;
  std::unique_ptr<State> state_;
  int channels_ = 0;
  int frequency_ = 0;
  size_t leadIn_ = 0;
  LoudnessScope scope_ = LoudnessScope::kEverything;
};
