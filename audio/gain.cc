/*
 * Chooses the normalisation gain as target minus measured loudness, and lowers it to ceiling minus
 * true peak when the peak would otherwise pass the ceiling. GainFactor turns a gain in dB into the
 * linear factor for the samples.
 */
#include "audio/gain.h"

#include <cmath>

GainChoice ChooseNormalisationGain(double measuredLufs, double truePeakDbtp, double targetLufs,
                                   double ceilingDbtp) {
  GainChoice choice;
  // NaN fails both tests and +infinity fails the second, so only a finite peak or -infinity
  // passes.
  bool peakKnown = std::isfinite(truePeakDbtp) || truePeakDbtp < 0.0;  // -infinity: silent
  if (!std::isfinite(measuredLufs) || !std::isfinite(targetLufs) || !std::isfinite(ceilingDbtp) ||
      !peakKnown) {
    return choice;
  }
  choice.gainDb = targetLufs - measuredLufs;
  choice.limit = GainLimit::kTarget;
  // With measured -30, peak -3, target -23 and ceiling -1, the gain is 7, and -3 + 7 = 4 > -1, so
  // it becomes -1 - -3 = 2.
  if (std::isfinite(truePeakDbtp) && truePeakDbtp + choice.gainDb > ceilingDbtp) {
    choice.gainDb = ceilingDbtp - truePeakDbtp;
    choice.limit = GainLimit::kCeiling;
  }
  return choice;
}

// 20 dB per factor of ten: 20 dB gives 10, and -40 dB gives 0.01.
double GainFactor(double gainDb) { return std::pow(10.0, gainDb / 20.0); }
