// The command line of layerforge-cli: options that override the converter's
// settings for one run, and the subcommands for single files. Parsing only;
// layerforge_cli.cc acts on the result. Any thread.
#pragma once

#include <cstddef>

#include "layerforge/settings.h"

enum class CliCommand { kWatch, kProbe, kConvert, kDecode, kHelp };

struct CliOptions {
  CliCommand command = CliCommand::kWatch;
  const char* args[2] = {nullptr, nullptr};  // the subcommand's files
  bool once = false;
  bool save = false;
  const char* inDir = nullptr;       // --in
  const char* outDir = nullptr;      // --out
  int bitrateKbps = 0;               // --bitrate; 0: keep the setting
  int channelsIndex = -1;            // --channels; -1: keep the setting
  int deleteAfter = -1;              // --delete 1, --keep 0; -1: keep the setting
  const char* extension = nullptr;   // --extension ("" keeps the input's name)
  const char* encoderDir = nullptr;  // --encoder-dir
  int quietSeconds = 0;              // --quiet-seconds; 0: keep the setting
  int normalize = -1;                // --normalize: 1 with normalizeLufs, 0 off; -1: keep
  double normalizeLufs = 0.0;
  bool haveTruePeak = false;         // --true-peak
  double truePeak = 0.0;
  int sampleRate = -1;               // --sample-rate: Hz, 0 as the input; -1: keep
  int profile = -1;                  // --profile: 0 standard, 1 broadcast; -1: keep
  int copyrightBit = -1;             // --copyright on 1, off 0; -1: keep
  int originalBit = -1;              // --original on 1, off 0; -1: keep
  int jobs = 0;                      // --jobs: conversions at once; 0: keep the setting
};

// Parses argv[1..argc). Returns 0, or -1 with a message in error.
int ParseCliArguments(int argc, const char* const* argv, CliOptions* options, char* error,
                      size_t capacity);

// Applies the overrides to settings. --bitrate is looked up in the bitrate
// table for the resulting channel choice: the halved values for Mono, the full
// ones for Stereo and Joint stereo. Returns 0, or -1 with a message in error
// (a bitrate the table does not hold, a folder or extension of 260 characters
// or more).
int ApplyCliOverrides(const CliOptions& options, ConverterSettings* settings, char* error,
                      size_t capacity);

// Applies --normalize, --true-peak, --sample-rate, --profile, --copyright,
// --original and --jobs to the audio processing settings.
void ApplyCliAudioOverrides(const CliOptions& options, AudioSettings* audio);

// The --help text.
extern const char kCliHelp[];
