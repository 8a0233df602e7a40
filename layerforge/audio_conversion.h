// The encoding step of a conversion with the audio processing settings: the
// plan (conversion_plan.h), the first pass that measures when normalising,
// the float pipeline when the plan takes it, the encoder profile's flags, and
// the loudness of what enters the encoder.
//
// Any thread: conversions on several threads run at once. progressUser goes
// to ShowProgress (watcher.h) with the progress texts.
#pragma once

#include <cstddef>

#include "audio/gain.h"
#include "layerforge/conversion_plan.h"
#include "layerforge/conversion_result.h"
#include "layerforge/loudness_record.h"
#include "layerforge/settings.h"
#include "layerforge/stream_info.h"

// The normalisation gain of the WAVE at waveIn (frequency Hz, read with the
// plan's channel map) for the target and ceiling of audio: the gain that
// ChooseNormalisationGain gives for its integrated level and true peak, read
// in as little of the file as that takes (see the source). 0, or -1 when the
// file cannot be read (WaveErrorText tells why).
// *reading (may be nullptr) tells how much was read after the first reading.
enum class GainReading { kLevelOnly, kStretches, kWholeAgain };
int ChooseFileGain(const char* waveIn, const ConversionPlan& plan, int frequency,
                   const AudioSettings& audio, GainChoice* gain, GainReading* reading = nullptr);

// Encodes waveIn (the input, or the WAVE its MPEG audio was decoded into)
// into partial, naming outPath in log lines, as EncodeWaveToMpegAs does.
// request holds the probe's frequency and the channels, joint stereo, layer
// and bitrate to encode with; its frequency becomes the output frequency when
// the plan resamples. Returns EncodeWaveToMpegAs's result, the outcome line
// stored in outcome, or kFailed (logged) when the measuring pass or the
// pipeline fails first. *loudness is filled after kDone or kIncomplete;
// *measuredLoudness says whether this build measures at all (false where the
// loudness library is missing).
ConversionResult EncodeWithAudioSettings(const char* waveIn, const char* partial,
                                         const char* outPath, StreamInfo* request,
                                         const AudioSettings& audio, char* outcome,
                                         size_t outcomeCapacity, LoudnessOutcome* loudness,
                                         bool* measuredLoudness, void* progressUser = nullptr);
