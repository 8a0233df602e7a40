// The true peak by oversampling. See true_peak.h.
#include "audio/true_peak.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// The zeroth-order modified Bessel function of the first kind, by its
// series (the Kaiser window's shape).
double BesselI0(double x) {
  double sum = 1.0;
  double term = 1.0;
  for (int k = 1; k < 40; ++k) {
    term *= (x / (2.0 * k)) * (x / (2.0 * k));
    sum += term;
  }
  return sum;
}

constexpr double kKaiserBeta = 7.0;

}  // namespace

void TruePeak::Open(int channels, int frequency) {
  channels_ = channels;
  phases_ = frequency < 96000 ? 4 : 2;
  truePeak_ = 0.0f;
  samplePeak_ = 0.0f;
  seen_ = 0;
  // Phase k interpolates at k / phases_ of a sample after the sample kTaps/2
  // back: tap j weighs the sample j back, at distance t = kTaps/2 - j - k/phases_
  // from the point interpolated.
  coefficients_.assign(static_cast<size_t>(phases_ * kTaps), 0.0f);
  const double half = kTaps / 2.0 + 0.5;
  for (int k = 1; k < phases_; ++k) {
    double sum = 0.0;
    double taps[kTaps];
    for (int j = 0; j < kTaps; ++j) {
      double t = kTaps / 2.0 - j - static_cast<double>(k) / phases_;
      double sinc = std::sin(std::numbers::pi * t) / (std::numbers::pi * t);
      double r = t / half;
      double window = BesselI0(kKaiserBeta * std::sqrt(std::max(0.0, 1.0 - r * r))) /
                      BesselI0(kKaiserBeta);
      taps[j] = sinc * window;
      sum += taps[j];
    }
    for (int j = 0; j < kTaps; ++j) {
      coefficients_[static_cast<size_t>(k * kTaps + j)] = static_cast<float>(taps[j] / sum);
    }
  }
  for (std::vector<float>& h : history_) h.assign(kTaps - 1 + kBlock, 0.0f);
}

void TruePeak::Add(const float* frames, size_t count) {
  size_t channels = static_cast<size_t>(channels_);
  while (count > 0) {
    size_t n = std::min(count, kBlock);
    for (size_t c = 0; c < channels; ++c) {
      float* line = history_[c].data() + kTaps - 1;
      for (size_t i = 0; i < n; ++i) line[i] = frames[i * channels + c];
      Filter(static_cast<int>(c), n);
    }
    seen_ += n;
    frames += n * channels;
    count -= n;
  }
}

void TruePeak::Filter(int channel, size_t count) {
  std::vector<float>& history = history_[static_cast<size_t>(channel)];
  const float* x = history.data() + kTaps - 1;  // x[i - j] is the sample j back
  float samplePeak = samplePeak_;
  for (size_t i = 0; i < count; ++i) samplePeak = std::max(samplePeak, std::fabs(x[i]));
  samplePeak_ = samplePeak;
  // Whole blocks of kBlock outputs, so that every loop has a fixed length;
  // the values past count (from stale samples) are left out of the peak, and
  // so are those that the filter reaches before the stream's first sample.
  float out[kBlock];
  size_t first = seen_ >= kTaps - 1 ? 0 : std::min(count, static_cast<size_t>(kTaps - 1) - seen_);
  float peak = truePeak_;
  for (int k = 1; k < phases_; ++k) {
    const float* h = coefficients_.data() + k * kTaps;
    for (size_t i = 0; i < kBlock; ++i) out[i] = 0.0f;
    for (int j = 0; j < kTaps; ++j) {
      const float weight = h[j];
      const float* from = x - j;
      for (size_t i = 0; i < kBlock; ++i) out[i] += weight * from[i];
    }
    for (size_t i = first; i < count; ++i) peak = std::max(peak, std::fabs(out[i]));
  }
  truePeak_ = std::max(peak, samplePeak);
  // The last kTaps - 1 samples stay as the next block's history.
  std::copy(history.begin() + static_cast<std::ptrdiff_t>(count),
            history.begin() + static_cast<std::ptrdiff_t>(count + kTaps - 1), history.begin());
}
