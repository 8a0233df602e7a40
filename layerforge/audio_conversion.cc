// The encoding step with the audio processing settings. See audio_conversion.h.
#include "layerforge/audio_conversion.h"

#include <cmath>

#include "common/log_list.h"
#include "layerforge/conversion_plan.h"
#include "layerforge/encoder_binding.h"
#include "layerforge/wave_file.h"
#include "layerforge/watcher.h"

#include "audio/gain.h"
#include "layerforge/pcm_feed.h"

namespace {

// The source as the encoder will read it; false when the file is no WAVE that
// the float pipeline takes (the 16-bit path then says why).
bool DescribeSource(const char* waveIn, SourceAudio* source) {
  WaveFile wave;
  if (WaveOpenStudioRead(waveIn, &wave) < 0) return false;
  source->formatTag = wave.formatTag;
  source->bits = wave.fileBits;
  source->channels = wave.channels;
  source->frequency = wave.frequency;
  WaveClose(&wave);
  return true;
}

}  // namespace

// The first reading measures the level and the sample peaks, which costs a
// small part of oversampling them, and bounds the true peak by the samples
// (TruePeakHeadroom). Where even that bound leaves the full gain under the
// ceiling, the true peak cannot change the gain, and the gain is the one that
// measuring the peak would give; a silent or too short file gets none either
// way. Otherwise only the stretches whose own bound reaches the ceiling can
// hold a true peak that lowers the gain: they are read again with the true
// peak measured, and the largest of theirs decides, as it would over the
// whole file (every other stretch's true peak stays under the ceiling with
// the full gain, so it cannot be the one that lowers it). Float files may hold
// samples far over full scale: the bound is trusted only for levels a
// recording can have, and such a file is read once more whole.
int ChooseFileGain(const char* waveIn, const ConversionPlan& plan, int frequency,
                   const AudioSettings& audio, GainChoice* gain, GainReading* reading) {
  constexpr double kBoundTrustedUpToDbtp = 100.0;
  GainReading unused;
  if (reading == nullptr) reading = &unused;
  *reading = GainReading::kLevelOnly;
  LoudnessReport level;
  std::vector<float> peaks;
  if (MeasureWaveLoudness(waveIn, plan, LoudnessScope::kLevel, &level, &peaks) != 0) return -1;
  double measured = level.hasAudio ? level.integratedLufs : -INFINITY;
  *gain = ChooseNormalisationGain(measured, level.truePeakDbtp, audio.TargetLufs,
                                  audio.TruePeakCeiling);
  bool trusted = level.truePeakDbtp <= kBoundTrustedUpToDbtp;
  if (!level.hasAudio || (trusted && gain->limit == GainLimit::kTarget)) return 0;
  if (!trusted || gain->limit != GainLimit::kCeiling) {
    *reading = GainReading::kWholeAgain;
    LoudnessReport whole;
    if (MeasureWaveLoudness(waveIn, plan, LoudnessScope::kForGain, &whole) != 0) return -1;
    *gain = ChooseNormalisationGain(whole.hasAudio ? whole.integratedLufs : -INFINITY,
                                    whole.truePeakDbtp, audio.TargetLufs, audio.TruePeakCeiling);
    return 0;
  }
  // A stretch's true peak comes from its own samples and the filter's length
  // of samples before it, which the stretch before holds.
  double fullGain = audio.TargetLufs - measured;
  double headroom = TruePeakHeadroom(frequency);
  std::vector<bool> chosen(peaks.size(), false);
  for (size_t c = 0; c < peaks.size(); ++c) {
    double local = std::fmax(peaks[c], c > 0 ? peaks[c - 1] : 0.0f) * headroom;
    chosen[c] = local > 0.0 && 20.0 * std::log10(local) + fullGain > audio.TruePeakCeiling;
  }
  *reading = GainReading::kStretches;
  double truePeak = 0.0;
  if (MeasureStretchTruePeak(waveIn, plan, chosen, &truePeak) != 0) return -1;
  *gain = ChooseNormalisationGain(measured, truePeak, audio.TargetLufs, audio.TruePeakCeiling);
  return 0;
}

ConversionResult EncodeWithAudioSettings(const char* waveIn, const char* partial,
                                         const char* outPath, StreamInfo* request,
                                         const AudioSettings& audio, char* outcome,
                                         size_t outcomeCapacity, LoudnessOutcome* loudness,
                                         bool* measuredLoudness, void* progressUser) {
  *loudness = LoudnessOutcome{};
  *measuredLoudness = false;
  SourceAudio source;
  if (!DescribeSource(waveIn, &source)) {
    return EncodeWaveToMpegAs(waveIn, partial, outPath, request, ShowProgress, progressUser, outcome,
                              outcomeCapacity);
  }
  ConversionPlan plan = PlanConversion(source, request->channels, audio);
  EncodeExtras extras;
  extras.flags = plan.flags;
  GainChoice gain;
  if (plan.measureFirst && ChooseFileGain(waveIn, plan, source.frequency, audio, &gain) != 0) {
    LogLine("ERROR %s: %s", waveIn, WaveErrorText());
    return ConversionResult::kFailed;
  }
  PcmFeed feed;
  if (plan.floatPath) {
    SampleFormat format;
    format.kind = source.formatTag == 3 ? SampleKind::kFloat : SampleKind::kInteger;
    format.bits = source.bits;
    format.channels = source.channels;
    if (feed.Start(plan, format, gain.gainDb) != 0) {
      LogLine("ERROR %s: %s", waveIn, WaveCodeText(kWaveBadFormat));
      return ConversionResult::kFailed;
    }
    extras.feed = &feed;
    if (plan.resample) request->frequency = plan.outFrequency;
  }
  LoudnessTap tap;
  tap.Open(plan.outChannels, request->frequency);
  extras.tap = &tap;
  ConversionResult result = EncodeWaveToMpegAs(waveIn, partial, outPath, request, ShowProgress,
                                               progressUser, outcome, outcomeCapacity, &extras);
  *measuredLoudness = true;
  LoudnessReport report;
  if (tap.Measure(&report) && report.hasAudio) {
    loudness->measured = true;
    loudness->integratedLufs = report.integratedLufs;
    loudness->rangeLu = report.rangeLu;
    loudness->truePeakDbtp = report.truePeakDbtp;
  }
  loudness->normalised = plan.measureFirst && gain.limit != GainLimit::kNoAudio;
  loudness->gainDb = gain.gainDb;
  loudness->lowered = gain.limit == GainLimit::kCeiling;
  return result;
}
