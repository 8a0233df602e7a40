// The converter's six settings, the settings table that drives both
// "Layerforge.cnf" and the settings dialog, and the bitrate table.
//
// The values are one process-wide record. The user-interface thread loads them
// at start-up and replaces them when the settings dialog is confirmed; the
// watcher thread reads them. Every access goes through GetSettings and
// PutSettings, which copy the whole record under one mutex, so a reader never
// sees a half-written folder or extension.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/config_store.h"
#include "common/path.h"

constexpr size_t kSettingTextSize = kPathSize;  // 259 characters and the NUL

struct ConverterSettings {
  char InDir[kSettingTextSize] = "";      // folder watched for new files
  char OutDir[kSettingTextSize] = "";     // folder that receives the outputs
  int8_t DeleteAfterConversion = 0;       // 1: delete the input after success
  int8_t BitRateIndex = 0;                // entry of kBitrateTable
  int8_t ChannelsIndex = 0;               // 0 Mono, 1 Stereo, 3 Joint stereo
  char Extension[kSettingTextSize] = "";  // new extension without the dot; "" keeps the name
};

// Entry kinds of the settings table. The low byte is the configuration store's
// type (CFG_STRING or CFG_BYTE); the higher bits say how the dialog binds it.
constexpr int kKindFolder = 0x101;  // edit (main id) + "Browse" button (second id)
constexpr int kKindCheck = 0x120;   // check box (main id), value 0 or 1
constexpr int kKindRadio = 0x220;   // radio buttons main id..second id
constexpr int kKindText = 0x01;     // edit (main id)

// Six rows and the end mark.
constexpr int kSettingsRows = 6;
using SettingsTable = ConfigEntry[kSettingsRows + 1];

constexpr char kSettingsFileName[] = "Layerforge.cnf";

// Fills table with the converter's rows ("InDir", "OutDir",
// "DeleteAfterConversion", "BitRateIndex", "ChannelsIndex", "Extension"), each
// pointing into *values, and the end mark.
void MakeSettingsTable(ConverterSettings* values, SettingsTable& table);

// Copies of the process-wide record, taken and stored under its mutex.
void GetSettings(ConverterSettings* out);
void PutSettings(const ConverterSettings& in);

// Reads the settings file (name as for ConfigLoad; the default is
// "Layerforge.cnf" in the home folder) over the present values, the watch
// settings included: a missing key keeps its value. Returns ConfigLoad's result (-1: no file, nothing changed).
int LoadSettings(const char* name = kSettingsFileName);
// Writes all six keys into the settings file, keeping its other lines.
// Returns ConfigSave's result.
int SaveSettings(const char* name = kSettingsFileName);

// The watcher's settings beyond the six: their own record and keys in the same
// file, not shown in the settings dialog. "QuietSeconds": how long a new file
// must have been quiet before it is taken (layerforge/quiet_time.h).
constexpr int kDefaultQuietSeconds = 5;
constexpr int kMinQuietSeconds = 1;
constexpr int kMaxQuietSeconds = 3600;
struct WatchSettings {
  int QuietSeconds = kDefaultQuietSeconds;
};
// Copies of the process-wide record, under the settings' mutex. A value out of
// range is taken as the nearest limit.
void GetWatchSettings(WatchSettings* out);
void PutWatchSettings(const WatchSettings& in);
// Writes "QuietSeconds" into the settings file, keeping its other lines.
int SaveWatchSettings(const char* name = kSettingsFileName);

// The audio processing settings (the "Audio processing..." dialog): their own
// record and keys in the same file. At their defaults every output is what it
// was without them; only the loudness measurement, which changes no output,
// always runs.
//   "Normalize"        0 or 1: bring each file to NormalizeLufs
//   "NormalizeLufs"    the target loudness, -70 to -5 LUFS (default -23)
//   "TruePeakCeiling"  the true peak the gain may not pass, -9 to 0 dBTP (default -1)
//   "OutputSampleRate" 0 keeps the input's frequency; 32000, 44100 or 48000 resample
//   "EncoderProfile"   0 standard, 1 broadcast (padding off, CRC on, the two bits below)
//   "CopyrightBit"     0 or 1, written with the broadcast profile
//   "OriginalBit"      0 or 1, written with the broadcast profile
//   "ConversionsAtOnce" 1 to 8: files converted at the same time (default 1, one
//                      after another); the outputs are the same either way
constexpr double kDefaultTargetLufs = -23.0;
constexpr double kMinTargetLufs = -70.0;
constexpr double kMaxTargetLufs = -5.0;
constexpr double kDefaultTruePeakCeiling = -1.0;
constexpr double kMinTruePeakCeiling = -9.0;
constexpr double kMaxTruePeakCeiling = 0.0;
constexpr int kSampleRateAsInput = 0;
constexpr int kOutputSampleRates[] = {32000, 44100, 48000};
enum class EncoderProfile : int { kStandard = 0, kBroadcast = 1 };
constexpr int kMinConversionsAtOnce = 1;
constexpr int kMaxConversionsAtOnce = 8;
struct AudioSettings {
  bool Normalize = false;
  double TargetLufs = kDefaultTargetLufs;
  double TruePeakCeiling = kDefaultTruePeakCeiling;
  int OutputSampleRate = kSampleRateAsInput;
  EncoderProfile Profile = EncoderProfile::kStandard;
  bool CopyrightBit = false;
  bool OriginalBit = false;
  int ConversionsAtOnce = kMinConversionsAtOnce;
};
// Copies of the process-wide record, under the settings' mutex. PutAudioSettings
// takes a level out of range as the nearest limit, a level that is not a number
// as its default, a sampling frequency that is not one of the list as 0 (as the
// input), an unknown profile as the standard one and a count of conversions
// out of range as the nearest limit.
void GetAudioSettings(AudioSettings* out);
void PutAudioSettings(const AudioSettings& in);
// Writes the audio keys into the settings file, keeping its other lines.
int SaveAudioSettings(const char* name = kSettingsFileName);

// Bitrates in kbps for a stereo output; a mono output gets half.
constexpr int kBitrateCount = 10;
extern const int kBitrateTable[kBitrateCount];
// The bitrate to request: (table entry / 2) x channels. An index outside the
// table (only an edited file can hold one) is taken as the nearest entry.
int RequestedBitrate(int bitRateIndex, int channels);
