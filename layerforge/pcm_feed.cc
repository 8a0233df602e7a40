// The float pipeline of the converter. See pcm_feed.h.
#include "layerforge/pcm_feed.h"

#include <algorithm>

#include "audio/channel_map.h"
#include "audio/gain.h"

namespace {

// Frames read from the file per block.
constexpr size_t kBlockFrames = 4096;
// Blocks the loudness tap holds before Take waits for its thread.
constexpr size_t kTapQueueBlocks = 8;
// The dither's seed: the same input gives the same output every time.
constexpr uint32_t kDitherSeed = 0x4C465244u;

}  // namespace

SampleFormat WaveSampleFormat(const WaveFile& wave) {
  SampleFormat format;
  format.kind = wave.formatTag == 3 ? SampleKind::kFloat : SampleKind::kInteger;
  format.bits = wave.fileBits;
  format.channels = wave.channels;
  return format;
}

int PcmFeed::Start(const ConversionPlan& plan, const SampleFormat& format, double gainDb) {
  if (CheckSampleFormat(format) != AudioResult::kOk) return -1;
  format_ = format;
  outChannels_ = plan.outChannels;
  resample_ = plan.resample;
  outFrequency_ = plan.outFrequency;
  gain_ = static_cast<float>(GainFactor(gainDb));
  ended_ = false;
  clipped_ = 0;
  queue_.clear();
  if (resample_ &&
      resampler_.Open(plan.inFrequency, plan.outFrequency, outChannels_) != AudioResult::kOk) {
    return -1;
  }
  bool changed = gainDb != 0.0 || plan.resample || plan.mixesChannels;
  requantiser_ = Requantiser(NeedsDither(format, changed), kDitherSeed);
  bytes_.resize(kBlockFrames * BytesPerFrame(format));
  frames_.resize(kBlockFrames * 2);
  resampled_.resize((resample_ ? resampler_.OutputRoomFor(kBlockFrames) : 0) * 2 + 2);
  return 0;
}

bool PcmFeed::ReadBlock(WaveFile* in, bool* failed) {
  int got = WaveRead(in, bytes_.data(), bytes_.size());
  if (got < 0) {
    *failed = true;
    return false;
  }
  size_t frames = ConvertToFloat(format_, bytes_.data(), static_cast<size_t>(got), frames_.data(),
                                 kBlockFrames);
  size_t channels = static_cast<size_t>(outChannels_);
  if (frames > 0) {
    (void)MapChannels(frames_.data(), frames, format_.channels, outChannels_, frames_.data());
    if (gain_ != 1.0f) {
      for (size_t i = 0; i < frames * channels; ++i) frames_[i] *= gain_;
    }
    if (!resample_) {
      queue_.insert(queue_.end(), frames_.begin(),
                    frames_.begin() + static_cast<std::ptrdiff_t>(frames * channels));
      return true;
    }
    size_t done = 0;
    while (done < frames) {
      size_t consumed = 0;
      size_t produced = 0;
      if (resampler_.Process(frames_.data() + done * channels, frames - done, resampled_.data(),
                             resampled_.size() / channels, &consumed,
                             &produced) != AudioResult::kOk) {
        *failed = true;
        return false;
      }
      queue_.insert(queue_.end(), resampled_.begin(),
                    resampled_.begin() + static_cast<std::ptrdiff_t>(produced * channels));
      done += consumed;
      if (consumed == 0 && produced == 0) break;
    }
    return true;
  }
  // The end of the input: what the resampler still holds.
  while (resample_) {
    size_t produced = 0;
    if (resampler_.Flush(resampled_.data(), resampled_.size() / channels, &produced) !=
        AudioResult::kOk) {
      *failed = true;
      return false;
    }
    if (produced == 0) break;
    queue_.insert(queue_.end(), resampled_.begin(),
                  resampled_.begin() + static_cast<std::ptrdiff_t>(produced * channels));
  }
  return false;
}

long PcmFeed::Fill(WaveFile* in, int16_t* out, size_t maxFrames) {
  size_t channels = static_cast<size_t>(outChannels_);
  size_t want = maxFrames * channels;
  while (!ended_ && queue_.size() < want) {
    bool failed = false;
    if (!ReadBlock(in, &failed)) {
      if (failed) return -1;
      ended_ = true;
    }
  }
  size_t count = std::min(want, queue_.size());
  clipped_ += requantiser_.ToInt16(queue_.data(), count, out);
  queue_.erase(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(count));
  return static_cast<long>(count / channels);
}

int MeasureWaveLoudness(const char* path, const ConversionPlan& plan, LoudnessReport* report) {
  WaveFile wave;
  if (WaveOpenStudioRead(path, &wave) < 0) return -1;
  SampleFormat format = WaveSampleFormat(wave);
  LoudnessMeter meter;
  std::vector<uint8_t> bytes(kBlockFrames * BytesPerFrame(format));
  std::vector<float> frames(kBlockFrames * 2);
  int result = meter.Open(plan.outChannels, wave.frequency) == AudioResult::kOk ? 0 : -1;
  while (result == 0) {
    int got = WaveRead(&wave, bytes.data(), bytes.size());
    if (got < 0) result = -1;
    if (got <= 0) break;
    size_t n = ConvertToFloat(format, bytes.data(), static_cast<size_t>(got), frames.data(),
                              kBlockFrames);
    if (n == 0) break;
    if (MapChannels(frames.data(), n, format.channels, plan.outChannels, frames.data()) !=
            AudioResult::kOk ||
        meter.Add(frames.data(), n) != AudioResult::kOk) {
      result = -1;
    }
  }
  WaveClose(&wave);
  if (result == 0 && meter.Measure(report) != AudioResult::kOk) result = -1;
  return result;
}

bool LoudnessTap::Open(int channels, int frequency) {
  Stop();
  open_ = meter_.Open(channels, frequency) == AudioResult::kOk;
  channels_ = channels;
  if (open_) {
    std::lock_guard<std::mutex> lock(mutex_);
    ending_ = false;
    failed_ = false;
    queue_.clear();
  }
  if (open_) worker_ = std::thread(&LoudnessTap::Work, this);
  return open_;
}

LoudnessTap::~LoudnessTap() { Stop(); }

void LoudnessTap::Stop() {
  if (!worker_.joinable()) return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ending_ = true;
  }
  changed_.notify_all();
  worker_.join();
}

void LoudnessTap::Take(const int16_t* samples, size_t frames, int channels) {
  if (!open_ || channels != channels_) return;
  std::vector<int16_t> block(samples, samples + frames * static_cast<size_t>(channels));
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [this] { return queue_.size() < kTapQueueBlocks || failed_; });
  if (failed_) return;
  queue_.push_back(std::move(block));
  lock.unlock();
  changed_.notify_all();
}

void LoudnessTap::Work() {
  std::vector<float> floats;
  for (;;) {
    std::vector<int16_t> block;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      changed_.wait(lock, [this] { return !queue_.empty() || ending_; });
      if (queue_.empty()) return;  // ending, and everything measured
      block = std::move(queue_.front());
      queue_.pop_front();
    }
    changed_.notify_all();
    floats.resize(block.size());
    for (size_t i = 0; i < block.size(); ++i) floats[i] = static_cast<float>(block[i]) / 32768.0f;
    if (meter_.Add(floats.data(), block.size() / static_cast<size_t>(channels_)) != AudioResult::kOk) {
      std::lock_guard<std::mutex> lock(mutex_);
      failed_ = true;
      queue_.clear();
      changed_.notify_all();
      return;
    }
  }
}

bool LoudnessTap::Measure(LoudnessReport* report) {
  if (!open_) return false;
  Stop();
  bool failed;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    failed = failed_;
  }
  return !failed && meter_.Measure(report) == AudioResult::kOk;
}
