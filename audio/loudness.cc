#include "audio/loudness.h"

#include "audio/true_peak.h"

#include <ebur128.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

constexpr double kMinusInfinity = -std::numeric_limits<double>::infinity();

double LinearToDb(double linear) {
  return linear > 0.0 ? 20.0 * std::log10(linear) : kMinusInfinity;
}

}  // namespace

struct LoudnessMeter::State {
  struct Destroy {
    void operator()(ebur128_state* st) const { ebur128_destroy(&st); }
  };
  std::unique_ptr<ebur128_state, Destroy> meter;
  TruePeak peaks;
};

LoudnessMeter::LoudnessMeter() = default;
LoudnessMeter::~LoudnessMeter() = default;

AudioResult LoudnessMeter::Open(int channels, int frequency, LoudnessScope scope) {
  state_.reset();
  channels_ = 0;
  frequency_ = 0;
  if (channels != 1 && channels != 2) return AudioResult::kUnsupportedChannels;
  if (frequency < 8000 || frequency > 192000) return AudioResult::kUnsupportedRate;
  // The range needs the 3 s short-term levels besides the 400 ms blocks; the
  // peaks are our own (audio/true_peak.h).
  int mode = EBUR128_MODE_I;
  if (scope == LoudnessScope::kEverything) mode |= EBUR128_MODE_LRA;
  auto state = std::make_unique<State>();
  state->meter.reset(ebur128_init(static_cast<unsigned>(channels),
                                  static_cast<unsigned long>(frequency), mode));
  if (!state->meter) return AudioResult::kLibraryFailed;
  state->peaks.Open(channels, frequency);
  // The library's default map already makes channel 0 left and 1 right; a
  // single channel is counted once.
  state_ = std::move(state);
  channels_ = channels;
  frequency_ = frequency;
  scope_ = scope;
  return AudioResult::kOk;
}

AudioResult LoudnessMeter::Add(const float* frames, size_t count) {
  if (!state_) return AudioResult::kNotOpen;
  if (count == 0) return AudioResult::kOk;
  if (ebur128_add_frames_float(state_->meter.get(), frames, count) != EBUR128_SUCCESS) {
    return AudioResult::kLibraryFailed;
  }
  state_->peaks.Add(frames, count);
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
  for (size_t i = 0; i < count; ++i) {
    const LoudnessMeter* part = parts[i];
    if (!part->state_) return AudioResult::kNotOpen;
    if (part->channels_ != parts[0]->channels_ || part->frequency_ != parts[0]->frequency_) {
      return AudioResult::kUnsupportedFormat;
    }
    withRange = withRange && part->scope_ == LoudnessScope::kEverything;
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
    truePeak = std::fmax(truePeak, parts[i]->state_->peaks.truePeak());
    samplePeak = std::fmax(samplePeak, parts[i]->state_->peaks.samplePeak());
  }
  LoudnessReport r;
  r.hasAudio = std::isfinite(integrated);
  r.integratedLufs = r.hasAudio ? integrated : kMinusInfinity;
  r.rangeLu = r.hasAudio && std::isfinite(range) ? range : 0.0;
  r.truePeakDbtp = LinearToDb(truePeak);
  r.samplePeakDbfs = LinearToDb(samplePeak);
  *report = r;
  return AudioResult::kOk;
}
