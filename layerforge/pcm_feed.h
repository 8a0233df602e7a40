// The float pipeline of the converter, over the audio module: WAVE bytes of
// any PCM format -> float frames -> channel map -> gain -> resampler -> 16
// bits (TPDF dither where bits are dropped). PcmFeed hands the result to the
// encoder (a SampleFeed), MeasureWaveLoudness is the first pass that
// normalisation reads, and LoudnessTap measures what enters the encoder.
//
// One object per conversion, on the thread that converts.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "audio/loudness.h"
#include "audio/resampler.h"
#include "audio/sample_format.h"
#include "layerforge/conversion_plan.h"
#include "layerforge/encode_extras.h"
#include "layerforge/wave_file.h"

// The sample format of an open WAVE file (WaveOpenStudioRead's formats).
SampleFormat WaveSampleFormat(const WaveFile& wave);

class PcmFeed : public SampleFeed {
 public:
  // Readies the pipeline for plan with the file's format and a gain in dB
  // (0: none). Returns 0, or -1 when the audio module refuses the format, the
  // channels or the frequencies.
  int Start(const ConversionPlan& plan, const SampleFormat& format, double gainDb);
  int OutputFrequency() const override { return outFrequency_; }
  long Fill(WaveFile* in, int16_t* out, size_t maxFrames) override;
  // Whether the 16-bit samples are dithered, and how many were clipped.
  bool dithered() const { return requantiser_.dither(); }
  size_t clipped() const { return clipped_; }

 private:
  // Reads, converts and queues one block; false at the end of the input
  // (the resampler then flushed) or on a read failure (*failed set).
  bool ReadBlock(WaveFile* in, bool* failed);

  SampleFormat format_;
  int outChannels_ = 2;
  int outFrequency_ = 0;
  bool resample_ = false;
  float gain_ = 1.0f;
  bool ended_ = false;
  size_t clipped_ = 0;
  Resampler resampler_;
  Requantiser requantiser_{false, 1};
  std::vector<uint8_t> bytes_;
  std::vector<float> frames_;     // the block read, mapped, gained
  std::vector<float> resampled_;  // the resampler's output room
  std::vector<float> queue_;      // output frames not handed out yet
};

// The stretches of a file whose sample peaks a first reading notes: this many
// frames each, from the file's start.
constexpr uint64_t kPeakStretchFrames = 8192;

// Reads the WAVE at path (WaveOpenStudioRead) with the plan's channel map and
// measures what a normalisation gain needs: integrated loudness and peaks,
// no range (scope kForGain), or the level and a bound of the true peak
// (kLevel). With stretchPeaks, also the largest sample of each stretch of
// kPeakStretchFrames frames (of the mapped channels). A file of ten seconds
// or more is measured in two halves at once, the first on a thread of its
// own. Returns 0, or -1 when it cannot be read (WaveLastError tells why;
// kWaveNoError for a refusal of the audio module). Reads the file on the
// calling thread only.
int MeasureWaveLoudness(const char* path, const ConversionPlan& plan, LoudnessScope scope,
                        LoudnessReport* report, std::vector<float>* stretchPeaks = nullptr);

// Measures the true peak (dBTP, with the plan's channel map) of the stretches
// of the WAVE at path that chosen marks, exactly as a meter reading the whole
// file finds it there: each run of chosen stretches (at most 16 in a run) is
// read from a lead-in long enough for the oversampler's filter, whose own
// peaks are left out. Runs are measured in turn on a thread of their own and
// on the calling thread, which reads them all. *truePeakDbtp is -infinity when nothing is
// chosen. Returns 0, or -1 as MeasureWaveLoudness.
int MeasureStretchTruePeak(const char* path, const ConversionPlan& plan,
                           const std::vector<bool>& chosen, double* truePeakDbtp);

// Measures the 16-bit frames that enter the encoder, or float frames of any
// other stream. The meter runs on a thread of the tap's own, beside the
// encoder: Take copies the block as floats into a short queue (and waits
// while the queue is full), the thread measures. The tap belongs to the
// thread that calls Open, Take and Measure.
class LoudnessTap : public SampleTap {
 public:
  LoudnessTap() = default;
  ~LoudnessTap();
  LoudnessTap(const LoudnessTap&) = delete;
  LoudnessTap& operator=(const LoudnessTap&) = delete;

  // False when the meter refuses the channels or frequency; the tap then
  // measures nothing.
  bool Open(int channels, int frequency, LoudnessScope scope = LoudnessScope::kEverything);
  void Take(const int16_t* samples, size_t frames, int channels) override;
  // Takes count interleaved float frames of the channels opened; as a
  // lead-in (LoudnessMeter::SetLeadIn) when leadIn is true.
  void TakeFloat(const float* frames, size_t count, bool leadIn = false);
  // Waits for the blocks taken to be measured, then reports their levels,
  // with alongside (when given) as the meter of another part of the same
  // stream (LoudnessMeter::MeasureParts); false when nothing was measured.
  // No Take after it.
  bool Measure(LoudnessReport* report, const LoudnessMeter* alongside = nullptr);

 private:
  struct Block {
    std::vector<float> frames;
    bool leadIn = false;
  };
  void Queue(Block block);
  void Work();
  void Stop();

  LoudnessMeter meter_;
  bool open_ = false;
  int channels_ = 0;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Block> queue_;                 // under mutex_
  bool ending_ = false;                     // under mutex_
  bool failed_ = false;                     // under mutex_
  std::thread worker_;
};
