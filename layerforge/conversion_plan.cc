// The plan of one conversion. See conversion_plan.h.
#include "layerforge/conversion_plan.h"

#include <string>

#include "common/text_util.h"

// Example: a 24-bit stereo 96000 Hz source with outChannels 1 and OutputSampleRate 48000 gives
// resample true, outFrequency 48000, mixesChannels true and floatPath true.
ConversionPlan PlanConversion(const SourceAudio& source, int outChannels,
                              const AudioSettings& settings) {
  ConversionPlan plan;
  plan.decode = source.mpeg;
  plan.inChannels = source.channels;
  // Any value other than 1 becomes 2, so callers may pass the input's channel count directly.
  plan.outChannels = outChannels == 1 ? 1 : 2;
  plan.inFrequency = source.frequency;
  plan.outFrequency = source.frequency;
  // Only stereo to mono counts as mixing; mono going out as stereo sets nothing here.
  plan.mixesChannels = plan.inChannels == 2 && plan.outChannels == 1;
  plan.measureFirst = settings.Normalize;
  int wanted = settings.OutputSampleRate;
  // The input's frequency must lie within 8000 to 192000 Hz inclusive; 7000 or 384000 Hz goes to
  // the encoder unchanged.
  if (wanted != kSampleRateAsInput && wanted != source.frequency &&
      source.frequency >= kMinResampleFrequency && source.frequency <= kMaxResampleFrequency) {
    plan.resample = true;
    plan.outFrequency = wanted;
  }
  // Only integer 16-bit input can keep the 16-bit path, and only without normalising or
  // resampling; a mix to mono alone does not force the float pipeline.
  bool sixteenBit = source.formatTag == 1 && source.bits == 16;
  plan.floatPath = !sixteenBit || plan.measureFirst || plan.resample;
  if (settings.Profile == EncoderProfile::kBroadcast) {
    plan.flags.crc = true;
    plan.flags.padding = false;
    plan.flags.copyright = settings.CopyrightBit;
    plan.flags.original = settings.OriginalBit;
  }
  return plan;
}

void DescribePlan(const ConversionPlan& plan, const SourceAudio& source,
                  const AudioSettings& settings, char* out, size_t capacity) {
  std::string text = plan.floatPath ? "float pipeline" : "16-bit path";
  char part[160];
  if (plan.floatPath) {
    FormatText(part, sizeof part, ": %d-bit %s samples", source.bits,
               source.formatTag == 3 ? "float" : "integer");
    text += part;
    if (plan.mixesChannels) text += ", stereo mixed to mono";
    if (plan.measureFirst) {
      FormatText(part, sizeof part, ", normalised to %.1f LUFS (true peak at most %.1f dBTP)",
                 settings.TargetLufs, settings.TruePeakCeiling);
      text += part;
    }
    if (plan.resample) {
      FormatText(part, sizeof part, ", resampled from %d to %d Hz", plan.inFrequency,
                 plan.outFrequency);
      text += part;
    }
    // exact holds for integer input of at most 16 bits with no gain, resampling or mixing; any
    // other float-pipeline run ends with dither.
    bool exact = source.formatTag == 1 && source.bits <= 16 && !plan.measureFirst &&
                 !plan.resample && !plan.mixesChannels;
    text += exact ? ", 16 bits as they are" : ", 16 bits with dither";
  }
  // padding is left false only by the broadcast profile, so it tells the two profiles apart.
  if (plan.flags.padding) {
    text += "; standard profile";
  } else {
    FormatText(part, sizeof part, "; broadcast profile (copyright %s, original %s)",
               plan.flags.copyright ? "on" : "off", plan.flags.original ? "on" : "off");
    text += part;
  }
  CopyText(out, capacity, text.c_str());
}
