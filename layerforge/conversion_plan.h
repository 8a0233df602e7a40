// The plan of one conversion: what the converter does with a file, decided
// from the description of its audio and the audio processing settings alone.
// The plan says whether the samples go through the float pipeline (any
// sample format, channel map, gain, resampling, back to 16 bits with dither)
// or the 16-bit path that every file took before the audio settings
// existed; with the settings at their defaults a 16-bit file keeps that
// path, so its output stays what it was.
//
// Pure function; any thread.
#pragma once

#include <cstddef>

#include "layerforge/encode_extras.h"
#include "layerforge/settings.h"

// The audio of an input as the encoder will read it: a WAVE file's own
// samples, or the 16-bit WAVE that an MPEG input is decoded into.
struct SourceAudio {
  bool mpeg = false;  // MPEG input: decoded into a 16-bit WAVE first
  int formatTag = 1;  // 1 integer PCM, 3 IEEE float
  int bits = 16;      // of one sample as stored
  int channels = 2;   // 1 or 2
  int frequency = 0;  // Hz, all 32 bits of the header
};

struct ConversionPlan {
  bool decode = false;        // decode the MPEG input into the temporary WAVE
  bool floatPath = false;     // through the float pipeline; false: the 16-bit path
  bool measureFirst = false;  // normalise: a first pass measures, the second encodes
  bool resample = false;      // inFrequency to outFrequency through the resampler
  bool mixesChannels = false; // stereo folded into mono
  int inChannels = 2;
  int outChannels = 2;
  int inFrequency = 0;
  int outFrequency = 0;  // what the encoder is asked for (the input's when not resampling)
  EncoderFlags flags;    // the encoder profile's header flags
};

// The lowest and highest input frequency the resampler takes.
constexpr int kMinResampleFrequency = 8000;
constexpr int kMaxResampleFrequency = 192000;

// The plan for source going out with outChannels (1 or 2) under settings.
// Resampling happens only when an output frequency is set, differs from the
// input's and the input's lies within the resampler's range; otherwise the
// encoder gets the input's frequency (and refuses it with the usual line
// when it has no Layer II at that frequency).
ConversionPlan PlanConversion(const SourceAudio& source, int outChannels,
                              const AudioSettings& settings);

// The plan in words, for layerforge-cli's probe: "16-bit path" or "float
// pipeline" and its steps, e.g. "float pipeline: 24-bit integer samples,
// normalised to -23.0 LUFS (true peak at most -1.0 dBTP), resampled from
// 96000 to 48000 Hz, 16 bits with dither; broadcast profile (copyright off,
// original on)".
void DescribePlan(const ConversionPlan& plan, const SourceAudio& source,
                  const AudioSettings& settings, char* out, size_t capacity);
