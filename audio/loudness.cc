#include "audio/loudness.h"

#include <ebur128.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

constexpr double kMinusInfinity = -std::numeric_limits<double>::infinity();

double LinearToDb(double linear) {
  return linear > 0.0 ? 20.0 * std::log10(linear) : kMinusInfinity;
}

struct DestroyMeter {
  void operator()(ebur128_state* st) const { ebur128_destroy(&st); }
};
using MeterState = std::unique_ptr<ebur128_state, DestroyMeter>;

}  // namespace

struct LoudnessMeter::State {
  MeterState meter;
  // The largest peaks of the frames added past the lead-in, linear.
  double truePeak = 0.0;
  double samplePeak = 0.0;
};

double TruePeakHeadroom(int frequency) {
  constexpr double kUnknown = std::numeric_limits<double>::infinity();
  // Frames of the impulse's answer that are read, and how many of the last
  // of them must be silent for the answer to have ended within them.
  constexpr int kProbeFrames = 256;
  constexpr int kQuietTail = 64;
  if (frequency < 8000 || frequency > 192000) return kUnknown;
  MeterState st(ebur128_init(1, static_cast<unsigned long>(frequency), EBUR128_MODE_TRUE_PEAK));
  if (!st) return kUnknown;
  // One frame per call: the largest value the oversampler hands out for the
  // impulse's frame n is the largest coefficient of its phases at tap n (or
  // the sample itself, which can only make the sum larger).
  double sum = 0.0;
  int quiet = 0;
  for (int n = 0; n < kProbeFrames; ++n) {
    float sample = n == 0 ? 1.0f : 0.0f;
    double peak = 0.0;
    if (ebur128_add_frames_float(st.get(), &sample, 1) != EBUR128_SUCCESS ||
        ebur128_prev_true_peak(st.get(), 0, &peak) != EBUR128_SUCCESS || !std::isfinite(peak)) {
      return kUnknown;
    }
    sum += peak;
    quiet = peak == 0.0 ? quiet + 1 : 0;
  }
  if (quiet < kQuietTail) return kUnknown;
  // A margin far above the rounding of the oversampler's float sums.
  return std::fmax(1.0, sum) * 1.001;
}

LoudnessMeter::LoudnessMeter() = default;
LoudnessMeter::~LoudnessMeter() = default;

AudioResult LoudnessMeter::Open(int channels, int frequency, LoudnessScope scope) {
  state_.reset();
  channels_ = 0;
  frequency_ = 0;
  if (channels != 1 && channels != 2) return AudioResult::kUnsupportedChannels;
  if (frequency < 8000 || frequency > 192000) return AudioResult::kUnsupportedRate;
  // The range needs the 3 s short-term levels besides the 400 ms blocks.
  int mode = EBUR128_MODE_I | EBUR128_MODE_TRUE_PEAK;
  if (scope == LoudnessScope::kEverything) mode |= EBUR128_MODE_LRA;
  if (scope == LoudnessScope::kLevel) mode = EBUR128_MODE_I | EBUR128_MODE_SAMPLE_PEAK;
  auto state = std::make_unique<State>();
  state->meter.reset(ebur128_init(static_cast<unsigned>(channels),
                                  static_cast<unsigned long>(frequency), mode));
  if (!state->meter) return AudioResult::kLibraryFailed;
  // The library's default map already makes channel 0 left and 1 right; a
  // single channel is counted once.
  state_ = std::move(state);
  channels_ = channels;
  frequency_ = frequency;
  leadIn_ = 0;
  scope_ = scope;
  return AudioResult::kOk;
}

AudioResult LoudnessMeter::Add(const float* frames, size_t count) {
  if (!state_) return AudioResult::kNotOpen;
  while (count > 0) {
    // The lead-in goes to the library in a call of its own, so that the
    // peaks of the frames after it can be told apart.
    size_t n = leadIn_ > 0 ? std::min(count, leadIn_) : count;
    ebur128_state* st = state_->meter.get();
    if (ebur128_add_frames_float(st, frames, n) != EBUR128_SUCCESS) {
      return AudioResult::kLibraryFailed;
    }
    if (leadIn_ > 0) {
      leadIn_ -= n;
    } else {
      bool oversampled = scope_ != LoudnessScope::kLevel;
      for (int c = 0; c < channels_; ++c) {
        double truePeak = 0.0;
        double samplePeak = 0.0;
        if ((oversampled && ebur128_prev_true_peak(st, static_cast<unsigned>(c), &truePeak) !=
                                EBUR128_SUCCESS) ||
            ebur128_prev_sample_peak(st, static_cast<unsigned>(c), &samplePeak) !=
                EBUR128_SUCCESS) {
          return AudioResult::kLibraryFailed;
        }
        state_->truePeak = std::fmax(state_->truePeak, truePeak);
        state_->samplePeak = std::fmax(state_->samplePeak, samplePeak);
      }
    }
    frames += n * static_cast<size_t>(channels_);
    count -= n;
  }
  return AudioResult::kOk;
}

AudioResult LoudnessMeter::Measure(LoudnessReport* report) const {
  const LoudnessMeter* self = this;
  return MeasureParts(&self, 1, report);
}

AudioResult LoudnessMeter::MeasureParts(const LoudnessMeter* const* parts, size_t count,
                                        LoudnessReport* report) {
  if (count == 0) return AudioResult::kNotOpen;
  std::vector<ebur128_state*> states;
  bool withRange = true;
  bool bounded = false;
  for (size_t i = 0; i < count; ++i) {
    const LoudnessMeter* part = parts[i];
    if (!part->state_) return AudioResult::kNotOpen;
    if (part->channels_ != parts[0]->channels_ || part->frequency_ != parts[0]->frequency_) {
      return AudioResult::kUnsupportedFormat;
    }
    withRange = withRange && part->scope_ == LoudnessScope::kEverything;
    bounded = bounded || part->scope_ == LoudnessScope::kLevel;
    states.push_back(part->state_->meter.get());
  }
  double integrated = kMinusInfinity;
  double range = 0.0;
  if (ebur128_loudness_global_multiple(states.data(), states.size(), &integrated) !=
          EBUR128_SUCCESS ||
      (withRange && ebur128_loudness_range_multiple(states.data(), states.size(), &range) !=
                        EBUR128_SUCCESS)) {
    return AudioResult::kLibraryFailed;
  }
  double truePeak = 0.0;
  double samplePeak = 0.0;
  for (size_t i = 0; i < count; ++i) {
    truePeak = std::fmax(truePeak, parts[i]->state_->truePeak);
    samplePeak = std::fmax(samplePeak, parts[i]->state_->samplePeak);
  }
  LoudnessReport r;
  r.hasAudio = std::isfinite(integrated);
  r.integratedLufs = r.hasAudio ? integrated : kMinusInfinity;
  r.rangeLu = r.hasAudio && std::isfinite(range) ? range : 0.0;
  if (bounded) {
    // A part that did not oversample: its true peak is only known to lie
    // under its sample peak times the oversampler's headroom.
    r.truePeakIsBound = true;
    truePeak = samplePeak > 0.0 ? samplePeak * TruePeakHeadroom(parts[0]->frequency_) : 0.0;
  }
  r.truePeakDbtp = LinearToDb(std::fmax(truePeak, samplePeak));
  r.samplePeakDbfs = LinearToDb(samplePeak);
  *report = r;
  return AudioResult::kOk;
}
