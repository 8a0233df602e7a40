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
  if (plan.measureFirst) {
    // The first reading measures the level and bounds the true peak by the
    // samples, which costs a small part of oversampling them. Where even that
    // bound leaves the full gain under the ceiling, the true peak cannot
    // change the gain, and the gain is the one that measuring the peak would
    // give; a silent or too short file gets none either way. Only where the
    // bound reaches the ceiling is the file read once more with its true
    // peak measured. (Float files may hold samples far over full scale: the
    // bound is trusted only for levels a recording can have.)
    constexpr double kBoundTrustedUpToDbtp = 100.0;
    LoudnessReport first;
    for (LoudnessScope scope : {LoudnessScope::kLevel, LoudnessScope::kForGain}) {
      if (MeasureWaveLoudness(waveIn, plan, scope, &first) != 0) {
        LogLine("ERROR %s: %s", waveIn, WaveErrorText());
        return ConversionResult::kFailed;
      }
      gain = ChooseNormalisationGain(first.hasAudio ? first.integratedLufs : -INFINITY,
                                     first.truePeakDbtp, audio.TargetLufs, audio.TruePeakCeiling);
      bool decided = !first.truePeakIsBound || !first.hasAudio ||
                     (gain.limit == GainLimit::kTarget &&
                      first.truePeakDbtp <= kBoundTrustedUpToDbtp);
      if (decided) break;
    }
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
