/*
 * Streams interleaved float frames through one libsoxr converter, owned by State and built anew by
 * each Open. Open checks channels and rates, then commits the new state and the out/in ratio only
 * once the converter exists, so a failed Open leaves no stream open. Process feeds input blocks
 * until Flush marks the stream ended. After that, Process refuses and only further Flush calls
 * drain what the filter holds.
 */
#include "audio/resampler.h"

#include <soxr.h>

#include <cmath>

struct Resampler::State {
  struct Delete {
    void operator()(soxr_t s) const { soxr_delete(s); }
  };
  std::unique_ptr<struct soxr, Delete> converter;
  int channels = 0;
  bool flushed = false;
};

Resampler::Resampler() = default;
Resampler::~Resampler() = default;

AudioResult Resampler::Open(int inFrequency, int outFrequency, int channels) {
  state_.reset();
  if (channels != 1 && channels != 2) return AudioResult::kUnsupportedChannels;
  if (inFrequency < 8000 || inFrequency > 192000 || outFrequency < 8000 || outFrequency > 192000) {
    return AudioResult::kUnsupportedRate;
  }
  soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
  soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
  // Asks soxr for a single worker thread.
  soxr_runtime_spec_t runtime = soxr_runtime_spec(1);
  soxr_error_t error = nullptr;
  auto state = std::make_unique<State>();
  state->converter.reset(soxr_create(inFrequency, outFrequency, static_cast<unsigned>(channels),
                                     &error, &io, &quality, &runtime));
  if (error != nullptr || !state->converter) return AudioResult::kLibraryFailed;
  state->channels = channels;
  state_ = std::move(state);
  ratio_ = static_cast<double>(outFrequency) / inFrequency;
  return AudioResult::kOk;
}

size_t Resampler::OutputRoomFor(size_t inFrames) const {
  // For example, 4800 frames from 48000 to 44100 Hz give 4800 x 0.91875 = 4410, plus 64 = 4474:
  // the 64 frames are slack above the exact ratio.
  return static_cast<size_t>(std::ceil(static_cast<double>(inFrames) * ratio_)) + 64;
}

AudioResult Resampler::Process(const float* in, size_t inFrames, float* out, size_t outRoom,
                               size_t* consumed, size_t* produced) {
  *consumed = 0;
  *produced = 0;
  if (!state_ || state_->flushed) return AudioResult::kNotOpen;
  if (inFrames == 0) return AudioResult::kOk;
  // soxr takes a null input as the end of the stream: never hand it one here.
  if (in == nullptr) return AudioResult::kLibraryFailed;
  if (soxr_process(state_->converter.get(), in, inFrames, consumed, out, outRoom, produced) !=
      nullptr) {
    return AudioResult::kLibraryFailed;
  }
  return AudioResult::kOk;
}

AudioResult Resampler::Flush(float* out, size_t outRoom, size_t* produced) {
  *produced = 0;
  if (!state_) return AudioResult::kNotOpen;
  // Set before draining, so any Process after the first Flush returns kNotOpen, while Flush may be
  // called again until it produces 0.
  state_->flushed = true;
  if (soxr_process(state_->converter.get(), nullptr, 0, nullptr, out, outRoom, produced) !=
      nullptr) {
    return AudioResult::kLibraryFailed;
  }
  return AudioResult::kOk;
}
