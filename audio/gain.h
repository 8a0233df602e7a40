// The normalisation gain: what brings a measured stream to a target loudness
// without its true peak passing a ceiling. There is no limiter: when the
// gain that reaches the target would lift the peak over the ceiling, the gain
// is lowered until the peak sits on the ceiling, and the stream stays quieter
// than the target. A stream already louder than the target, or peaking over
// the ceiling, gets a negative gain.
//
// Pure functions.
#pragma once

// Why the gain is what it is.
enum class GainLimit {
  kTarget,   // the full gain to the target loudness
  kCeiling,  // lowered so that peak + gain = ceiling
  kNoAudio,  // nothing to measure (silence, too short, or a level that is not
             // a number): no gain
};

struct GainChoice {
  double gainDb = 0.0;
  GainLimit limit = GainLimit::kNoAudio;
};

// gain = targetLufs - measuredLufs, then at most ceilingDbtp - truePeakDbtp.
// A measured level of -infinity (the meter's answer for silence), any other
// level, target or ceiling that is not a finite number, or a peak of NaN or
// +infinity gives 0 dB and kNoAudio; a true peak of -infinity puts no bound
// on the gain.
GainChoice ChooseNormalisationGain(double measuredLufs, double truePeakDbtp, double targetLufs,
                                   double ceilingDbtp);

// The factor that multiplies the samples for a gain in dB.
double GainFactor(double gainDb);
