// The plan of one conversion. See conversion_plan.h.
#include "layerforge/conversion_plan.h"

ConversionPlan PlanConversion(const SourceAudio& source, int outChannels,
                              const AudioSettings& settings) {
  ConversionPlan plan;
  plan.decode = source.mpeg;
  plan.inChannels = source.channels;
  plan.outChannels = outChannels == 1 ? 1 : 2;
  plan.inFrequency = source.frequency;
  plan.outFrequency = source.frequency;
  plan.mixesChannels = plan.inChannels == 2 && plan.outChannels == 1;
  plan.measureFirst = settings.Normalize;
  int wanted = settings.OutputSampleRate;
  if (wanted != kSampleRateAsInput && wanted != source.frequency &&
      source.frequency >= kMinResampleFrequency && source.frequency <= kMaxResampleFrequency) {
    plan.resample = true;
    plan.outFrequency = wanted;
  }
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
