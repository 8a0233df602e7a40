#include "audio/loudness.h"

#include <ebur128.h>

#include <cmath>
#include <limits>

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
};

LoudnessMeter::LoudnessMeter() = default;
LoudnessMeter::~LoudnessMeter() = default;

AudioResult LoudnessMeter::Open(int channels, int frequency) {
  state_.reset();
  channels_ = 0;
  if (channels != 1 && channels != 2) return AudioResult::kUnsupportedChannels;
  if (frequency < 8000 || frequency > 192000) return AudioResult::kUnsupportedRate;
  auto state = std::make_unique<State>();
  state->meter.reset(ebur128_init(static_cast<unsigned>(channels),
                                  static_cast<unsigned long>(frequency),
                                  EBUR128_MODE_I | EBUR128_MODE_LRA | EBUR128_MODE_TRUE_PEAK));
  if (!state->meter) return AudioResult::kLibraryFailed;
  // The library's default map already makes channel 0 left and 1 right; a
  // single channel is counted once.
  state_ = std::move(state);
  channels_ = channels;
  return AudioResult::kOk;
}

AudioResult LoudnessMeter::Add(const float* frames, size_t count) {
  if (!state_) return AudioResult::kNotOpen;
  if (count == 0) return AudioResult::kOk;
  if (ebur128_add_frames_float(state_->meter.get(), frames, count) != EBUR128_SUCCESS) {
    return AudioResult::kLibraryFailed;
  }
  return AudioResult::kOk;
}

AudioResult LoudnessMeter::Measure(LoudnessReport* report) const {
  if (!state_) return AudioResult::kNotOpen;
  ebur128_state* st = state_->meter.get();
  double integrated = kMinusInfinity;
  double range = 0.0;
  if (ebur128_loudness_global(st, &integrated) != EBUR128_SUCCESS ||
      ebur128_loudness_range(st, &range) != EBUR128_SUCCESS) {
    return AudioResult::kLibraryFailed;
  }
  double truePeak = 0.0;
  double samplePeak = 0.0;
  for (int c = 0; c < channels_; ++c) {
    double tp = 0.0;
    double sp = 0.0;
    if (ebur128_true_peak(st, static_cast<unsigned>(c), &tp) != EBUR128_SUCCESS ||
        ebur128_sample_peak(st, static_cast<unsigned>(c), &sp) != EBUR128_SUCCESS) {
      return AudioResult::kLibraryFailed;
    }
    truePeak = std::fmax(truePeak, tp);
    samplePeak = std::fmax(samplePeak, sp);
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
