// The float pipeline of the converter. See pcm_feed.h.
#include "layerforge/pcm_feed.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "audio/channel_map.h"
#include "audio/gain.h"

namespace {

// Frames read from the file per block.
constexpr size_t kBlockFrames = 4096;
// Frames read per block by the first pass, and the length from which it
// measures a file in two halves at once (ten seconds at 48 kHz).
constexpr size_t kMeasureBlockFrames = 32768;
constexpr uint64_t kSplitMeasureFrames = 480000;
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

namespace {

// One part of the first pass: a stretch of an open WAVE, read in large
// blocks on the calling thread and handed, as the output's channels, to a
// meter of its own.
struct MeasuredPart {
  WaveFile wave;
  uint64_t next = 0;  // the file's frame that the next read begins with
  uint64_t left = 0;  // frames still to read
  bool done = false;
};

// Raises the stretches' peaks (kPeakStretchFrames frames each, from the
// file's start) by the n mapped frames that begin at the file's frame first.
void NotePeaks(const float* frames, size_t n, int channels, uint64_t first,
               std::vector<float>* peaks) {
  size_t values = n * static_cast<size_t>(channels);
  size_t i = 0;
  while (i < values) {
    uint64_t frame = first + i / static_cast<size_t>(channels);
    size_t stretch = static_cast<size_t>(frame / kPeakStretchFrames);
    uint64_t stretchEnd = (stretch + 1) * kPeakStretchFrames;
    size_t end = std::min(values, i + static_cast<size_t>(stretchEnd - frame) *
                                          static_cast<size_t>(channels));
    float peak = 0.0f;
    for (; i < end; ++i) peak = std::max(peak, std::fabs(frames[i]));
    if (stretch >= peaks->size()) peaks->resize(stretch + 1, 0.0f);
    (*peaks)[stretch] = std::max((*peaks)[stretch], peak);
  }
}

// Reads, converts and maps the next block of part; 0 frames at its end, -1
// on a read failure.
long ReadPart(MeasuredPart* part, const SampleFormat& format, int outChannels,
              std::vector<uint8_t>* bytes, std::vector<float>* frames) {
  size_t frameBytes = BytesPerFrame(format);
  size_t want = static_cast<size_t>(std::min<uint64_t>(part->left, kMeasureBlockFrames));
  int got = want == 0 ? 0 : WaveRead(&part->wave, bytes->data(), want * frameBytes);
  if (got < 0) return -1;
  size_t n = ConvertToFloat(format, bytes->data(), static_cast<size_t>(got), frames->data(),
                            kMeasureBlockFrames);
  if (n == 0) return 0;
  if (MapChannels(frames->data(), n, format.channels, outChannels, frames->data()) !=
      AudioResult::kOk) {
    return -1;
  }
  part->left -= n;
  part->next += n;
  return static_cast<long>(n);
}

}  // namespace

int MeasureWaveLoudness(const char* path, const ConversionPlan& plan, LoudnessScope scope,
                        LoudnessReport* report, std::vector<float>* stretchPeaks) {
  if (stretchPeaks != nullptr) stretchPeaks->clear();
  MeasuredPart parts[2];
  if (WaveOpenStudioRead(path, &parts[0].wave) < 0) return -1;
  SampleFormat format = WaveSampleFormat(parts[0].wave);
  int frequency = parts[0].wave.frequency;
  size_t frameBytes = BytesPerFrame(format);
  if (frequency < 8000 || frequency > 192000 || frameBytes == 0) {  // the meter's range
    WaveClose(&parts[0].wave);
    return -1;
  }
  uint64_t total = parts[0].wave.dataSize / frameBytes;
  // The meter's blocks advance by a tenth of a second, rounded as the
  // library rounds it. A long file is measured in two halves at once: the
  // first up to a seam on that grid, the second from three steps before the
  // seam, so that the 400 ms blocks across the seam are measured once, by the
  // second half (see audio/loudness.h), while their peaks are the first
  // half's. Its filters start from rest there, as the first half's do at the
  // start of the file: the three blocks differ from one meter's by far less
  // than 0.01 LU.
  uint64_t step = static_cast<uint64_t>((frequency + 5) / 10);
  uint64_t seam = total / 2 / step * step;
  bool split = total >= kSplitMeasureFrames && seam >= 4 * step;
  parts[0].left = split ? seam : total;
  if (split) {
    uint64_t from = seam - 3 * step;
    if (WaveOpenStudioRead(path, &parts[1].wave) < 0 ||
        parts[1].wave.file.Seek(parts[1].wave.dataStart + static_cast<long long>(from * frameBytes),
                                0) != 0) {
      WaveClose(&parts[0].wave);
      WaveClose(&parts[1].wave);
      return -1;
    }
    parts[1].wave.position = static_cast<uint32_t>(from * frameBytes);
    parts[1].next = from;
    parts[1].left = total - from;
  } else {
    parts[1].done = true;
  }
  // The first half is measured on the tap's thread, the second on this one.
  LoudnessTap first;
  LoudnessMeter second;
  int result = first.Open(plan.outChannels, frequency, scope) &&
                       (!split || second.Open(plan.outChannels, frequency, scope) ==
                                      AudioResult::kOk)
                   ? 0
                   : -1;
  if (split) second.SetLeadIn(static_cast<size_t>(3 * step));
  std::vector<uint8_t> bytes(kMeasureBlockFrames * frameBytes);
  std::vector<float> frames(kMeasureBlockFrames * 2);
  while (result == 0 && !(parts[0].done && parts[1].done)) {
    for (int i = 0; i < 2 && result == 0; ++i) {
      if (parts[i].done) continue;
      uint64_t at = parts[i].next;
      long n = ReadPart(&parts[i], format, plan.outChannels, &bytes, &frames);
      if (n < 0) result = -1;
      if (n > 0 && stretchPeaks != nullptr) {
        NotePeaks(frames.data(), static_cast<size_t>(n), plan.outChannels, at, stretchPeaks);
      }
      if (n <= 0) {
        parts[i].done = true;
      } else if (i == 0) {
        first.TakeFloat(frames.data(), static_cast<size_t>(n));
      } else if (second.Add(frames.data(), static_cast<size_t>(n)) != AudioResult::kOk) {
        result = -1;
      }
    }
  }
  WaveClose(&parts[0].wave);
  WaveClose(&parts[1].wave);
  if (result == 0 && !first.Measure(report, split ? &second : nullptr)) result = -1;
  return result;
}

int MeasureStretchTruePeak(const char* path, const ConversionPlan& plan,
                           const std::vector<bool>& chosen, double* truePeakDbtp) {
  // Frames read ahead of a run, for the oversampler's filter to hold what
  // came before it: far more than the filter's length (TruePeakHeadroom
  // reads its answer to an impulse within 192 frames).
  constexpr uint64_t kLeadInFrames = 1024;
  constexpr size_t kRunStretches = 16;
  *truePeakDbtp = -std::numeric_limits<double>::infinity();
  MeasuredPart part;
  if (WaveOpenStudioRead(path, &part.wave) < 0) return -1;
  SampleFormat format = WaveSampleFormat(part.wave);
  int frequency = part.wave.frequency;
  size_t frameBytes = BytesPerFrame(format);
  if (frequency < 8000 || frequency > 192000 || frameBytes == 0) {
    WaveClose(&part.wave);
    return -1;
  }
  uint64_t total = part.wave.dataSize / frameBytes;
  LoudnessTap even;  // runs 0, 2, 4, ... on its thread
  LoudnessMeter odd;  // runs 1, 3, 5, ... on this one
  int result = even.Open(plan.outChannels, frequency, LoudnessScope::kForGain) &&
                       odd.Open(plan.outChannels, frequency, LoudnessScope::kForGain) ==
                           AudioResult::kOk
                   ? 0
                   : -1;
  std::vector<uint8_t> bytes(kMeasureBlockFrames * frameBytes);
  std::vector<float> frames(kMeasureBlockFrames * 2);
  int run = 0;
  for (size_t c = 0; c < chosen.size() && result == 0; ++c) {
    if (!chosen[c]) continue;
    // A run of at most kRunStretches stretches, so that a file of which
    // most is chosen is still measured on both threads.
    size_t last = c;
    while (last + 1 < chosen.size() && chosen[last + 1] && last + 1 - c < kRunStretches) ++last;
    uint64_t begin = std::min<uint64_t>(c * kPeakStretchFrames, total);
    uint64_t end = std::min<uint64_t>((last + 1) * kPeakStretchFrames, total);
    uint64_t from = begin > kLeadInFrames ? begin - kLeadInFrames : 0;
    if (part.wave.file.Seek(part.wave.dataStart + static_cast<long long>(from * frameBytes), 0) !=
        0) {
      result = -1;
      break;
    }
    part.wave.position = static_cast<uint32_t>(from * frameBytes);
    part.next = from;
    bool toTap = run % 2 == 0;
    ++run;
    // The lead-in in one piece (it fits a block), then the run.
    for (uint64_t upTo : {begin, end}) {
      bool leadIn = upTo == begin;
      while (result == 0 && part.next < upTo) {
        part.left = upTo - part.next;
        long n = ReadPart(&part, format, plan.outChannels, &bytes, &frames);
        if (n < 0) result = -1;
        if (n <= 0) break;  // or the end of what the file holds
        if (toTap) {
          even.TakeFloat(frames.data(), static_cast<size_t>(n), leadIn);
        } else {
          if (leadIn) odd.SetLeadIn(static_cast<size_t>(n));
          if (odd.Add(frames.data(), static_cast<size_t>(n)) != AudioResult::kOk) result = -1;
        }
      }
    }
    c = last;
  }
  WaveClose(&part.wave);
  LoudnessReport report;
  if (result == 0 && !even.Measure(&report, &odd)) result = -1;
  if (result == 0) *truePeakDbtp = report.truePeakDbtp;
  return result;
}

bool LoudnessTap::Open(int channels, int frequency, LoudnessScope scope) {
  Stop();
  open_ = meter_.Open(channels, frequency, scope) == AudioResult::kOk;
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
  Block block;
  block.frames.resize(frames * static_cast<size_t>(channels));
  for (size_t i = 0; i < block.frames.size(); ++i) {
    block.frames[i] = static_cast<float>(samples[i]) / 32768.0f;
  }
  Queue(std::move(block));
}

void LoudnessTap::TakeFloat(const float* frames, size_t count, bool leadIn) {
  if (!open_) return;
  Block block;
  block.frames.assign(frames, frames + count * static_cast<size_t>(channels_));
  block.leadIn = leadIn;
  Queue(std::move(block));
}

void LoudnessTap::Queue(Block block) {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [this] { return queue_.size() < kTapQueueBlocks || failed_; });
  if (failed_) return;
  queue_.push_back(std::move(block));
  lock.unlock();
  changed_.notify_all();
}

void LoudnessTap::Work() {
  for (;;) {
    Block block;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      changed_.wait(lock, [this] { return !queue_.empty() || ending_; });
      if (queue_.empty()) return;  // ending, and everything measured
      block = std::move(queue_.front());
      queue_.pop_front();
    }
    changed_.notify_all();
    size_t count = block.frames.size() / static_cast<size_t>(channels_);
    if (block.leadIn) meter_.SetLeadIn(count);
    if (meter_.Add(block.frames.data(), count) != AudioResult::kOk) {
      std::lock_guard<std::mutex> lock(mutex_);
      failed_ = true;
      queue_.clear();
      changed_.notify_all();
      return;
    }
  }
}

bool LoudnessTap::Measure(LoudnessReport* report, const LoudnessMeter* alongside) {
  if (!open_) return false;
  Stop();
  bool failed;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    failed = failed_;
  }
  const LoudnessMeter* parts[2] = {&meter_, alongside};
  return !failed &&
         LoudnessMeter::MeasureParts(parts, alongside != nullptr ? 2 : 1, report) == AudioResult::kOk;
}
