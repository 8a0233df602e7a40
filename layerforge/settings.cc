// The converter's settings record, its table and the load and save brackets.
#include "layerforge/settings.h"

#include <cmath>
#include <mutex>

namespace {

// One mutex guards all three process-wide records below. Each Get and Put copies a whole record
// while holding it.
std::mutex g_settingsMutex;
ConverterSettings g_settings;
WatchSettings g_watch;
AudioSettings g_audio;

constexpr char kQuietKey[] = "QuietSeconds";
constexpr char kNormalizeKey[] = "Normalize";
constexpr char kTargetKey[] = "NormalizeLufs";
constexpr char kCeilingKey[] = "TruePeakCeiling";
constexpr char kSampleRateKey[] = "OutputSampleRate";
constexpr char kProfileKey[] = "EncoderProfile";
constexpr char kCopyrightKey[] = "CopyrightBit";
constexpr char kOriginalKey[] = "OriginalBit";
constexpr char kConversionsKey[] = "ConversionsAtOnce";

// A value that is NaN or infinite gets the fallback; any other value is clamped to the range. For
// example, -99 becomes -70, and NaN becomes -23 for the target.
double ClampLevel(double value, double low, double high, double fallback) {
  if (!std::isfinite(value)) return fallback;
  if (value < low) return low;
  if (value > high) return high;
  return value;
}

AudioSettings ValidAudio(const AudioSettings& in) {
  AudioSettings out = in;
  out.TargetLufs = ClampLevel(in.TargetLufs, kMinTargetLufs, kMaxTargetLufs, kDefaultTargetLufs);
  out.TruePeakCeiling = ClampLevel(in.TruePeakCeiling, kMinTruePeakCeiling, kMaxTruePeakCeiling,
                                   kDefaultTruePeakCeiling);
  bool listed = false;
  // A rate of 0 is not in the list either, but it still ends up as kSampleRateAsInput, which is 0.
  for (int rate : kOutputSampleRates) listed = listed || rate == in.OutputSampleRate;
  if (!listed) out.OutputSampleRate = kSampleRateAsInput;
  if (in.Profile != EncoderProfile::kBroadcast) out.Profile = EncoderProfile::kStandard;
  if (in.ConversionsAtOnce < kMinConversionsAtOnce) out.ConversionsAtOnce = kMinConversionsAtOnce;
  if (in.ConversionsAtOnce > kMaxConversionsAtOnce) out.ConversionsAtOnce = kMaxConversionsAtOnce;
  return out;
}

// The audio record as the store's types: flags and numbers it reads and writes.
struct AudioKeys {
  // The store's rows are typed CFG_INT or CFG_DOUBLE, so the bools and the profile enum travel as
  // ints here.
  int normalize, sampleRate, profile, copyright, original, conversions;
  double target, ceiling;
};

AudioKeys ToKeys(const AudioSettings& a) {
  return AudioKeys{a.Normalize ? 1 : 0, a.OutputSampleRate, static_cast<int>(a.Profile),
                   a.CopyrightBit ? 1 : 0, a.OriginalBit ? 1 : 0, a.ConversionsAtOnce,
                   a.TargetLufs, a.TruePeakCeiling};
}

// The audio keys as store rows pointing into *keys, in the file's order, and
// the end mark.
constexpr int kAudioRows = 8;
using AudioTable = ConfigEntry[kAudioRows + 1];
// The rows point into *keys, so keys must stay alive for as long as the table is used. The row
// order sets the order in which a fresh store writes the keys, which the round-trip test expects.
// Dialog ids and caption are zero because these rows have no dialog.
void MakeAudioTable(AudioKeys* keys, AudioTable& table) {
  const struct {
    int flags;
    void* address;
    const char* key;
  } rows[kAudioRows] = {
      {CFG_INT, &keys->normalize, kNormalizeKey},   {CFG_DOUBLE, &keys->target, kTargetKey},
      {CFG_DOUBLE, &keys->ceiling, kCeilingKey},    {CFG_INT, &keys->sampleRate, kSampleRateKey},
      {CFG_INT, &keys->profile, kProfileKey},       {CFG_INT, &keys->copyright, kCopyrightKey},
      {CFG_INT, &keys->original, kOriginalKey},     {CFG_INT, &keys->conversions, kConversionsKey},
  };
  for (int i = 0; i < kAudioRows; ++i) {
    table[i] = ConfigEntry{rows[i].flags, rows[i].address, rows[i].key, 0, 0, nullptr, 0};
  }
  // A row of flags 0 ends the table; ConfigGetAll and ConfigSetAll stop there.
  table[kAudioRows] = ConfigEntry{0, nullptr, nullptr, 0, 0, nullptr, 0};
}

// Any nonzero flag reads as true, and only a profile of exactly 1 gives broadcast. Range checks
// are left to PutAudioSettings.
AudioSettings FromKeys(const AudioKeys& k) {
  AudioSettings a;
  a.Normalize = k.normalize != 0;
  a.OutputSampleRate = k.sampleRate;
  a.Profile = k.profile == 1 ? EncoderProfile::kBroadcast : EncoderProfile::kStandard;
  a.CopyrightBit = k.copyright != 0;
  a.OriginalBit = k.original != 0;
  a.ConversionsAtOnce = k.conversions;
  a.TargetLufs = k.target;
  a.TruePeakCeiling = k.ceiling;
  return a;
}

// For example, 0 becomes 1 and 7200 becomes 3600.
int ClampQuiet(int seconds) {
  if (seconds < kMinQuietSeconds) return kMinQuietSeconds;
  if (seconds > kMaxQuietSeconds) return kMaxQuietSeconds;
  return seconds;
}

// The dialog's part of each row: main id, second id, caption.
struct RowText {
  int kind;
  const char* key;
  int mainId;
  int secondId;
  const char* caption;
};

// This order must match the addresses array in MakeSettingsTable, row for row. The channel group's
// range 1015 to 1018 contains the delete check box's id 1017. The bitrate group 1004 to 1013 holds
// the ten buttons.
constexpr RowText kRows[kSettingsRows] = {
    {kKindFolder, "InDir", 1030, 1042, "Input folder"},
    {kKindFolder, "OutDir", 1031, 1003, "Output folder"},
    {kKindCheck, "DeleteAfterConversion", 1017, 0, nullptr},
    {kKindRadio, "BitRateIndex", 1004, 1013, nullptr},
    {kKindRadio, "ChannelsIndex", 1015, 1018, nullptr},
    {kKindText, "Extension", 1019, 0, nullptr},
};

}  // namespace

const int kBitrateTable[kBitrateCount] = {64, 96, 112, 128, 160, 192, 224, 256, 320, 384};

void MakeSettingsTable(ConverterSettings* values, SettingsTable& table) {
  // The text arrays are passed as their own pointers and the byte fields by address, so the store
  // and the binder write straight into *values.
  void* const addresses[kSettingsRows] = {
      // same order as kRows
      values->InDir,         values->OutDir,         &values->DeleteAfterConversion,
      &values->BitRateIndex, &values->ChannelsIndex, values->Extension,
  };
  for (int i = 0; i < kSettingsRows; ++i) {
    table[i] = ConfigEntry{kRows[i].kind,
                           addresses[i],
                           kRows[i].key,
                           kRows[i].mainId,
                           kRows[i].secondId,
                           kRows[i].caption,
                           0};
  }
  table[kSettingsRows] = ConfigEntry{0, nullptr, nullptr, 0, 0, nullptr, 0};
}

void GetSettings(ConverterSettings* out) {
  std::lock_guard<std::mutex> lock(g_settingsMutex);
  *out = g_settings;
}

void PutSettings(const ConverterSettings& in) {
  std::lock_guard<std::mutex> lock(g_settingsMutex);
  g_settings = in;
}

// Starting from the present values means a key missing from the file keeps its current value.
int LoadSettings(const char* name) {
  // Read into a copy and publish it whole: the watcher may be reading.
  ConverterSettings values;
  GetSettings(&values);
  SettingsTable table;
  MakeSettingsTable(&values, table);
  WatchSettings watch;
  GetWatchSettings(&watch);
  AudioSettings audio;
  GetAudioSettings(&audio);
  AudioKeys keys = ToKeys(audio);
  // The file is loaded before the three tables are read from the store, and released only after
  // all of them.
  int result = ConfigLoad(name);
  ConfigGetAll(table);
  ConfigGet(kQuietKey, &watch.QuietSeconds, CFG_INT);
  AudioTable audioTable;
  MakeAudioTable(&keys, audioTable);
  ConfigGetAll(audioTable);
  ConfigRelease();
  // Texts from the store are cut to 259 characters and NUL-terminated.
  PutSettings(values);
  // PutWatchSettings clamps QuietSeconds, and PutAudioSettings corrects the audio values, so an
  // edited file cannot publish a value out of range.
  PutWatchSettings(watch);
  PutAudioSettings(FromKeys(keys));
  return result;
}

// Writes only the six dialog rows. The watch and audio keys are written by their own save
// functions.
int SaveSettings(const char* name) {
  // The store escapes text values in place while it writes them: work on a copy.
  ConverterSettings values;
  GetSettings(&values);
  SettingsTable table;
  MakeSettingsTable(&values, table);
  (void)ConfigLoad(name);  // none: an empty store; unreadable: the save refuses
  ConfigSetAll(table);
  int result = ConfigSave();
  ConfigRelease();
  return result;
}

void GetWatchSettings(WatchSettings* out) {
  std::lock_guard<std::mutex> lock(g_settingsMutex);
  *out = g_watch;
}

void PutWatchSettings(const WatchSettings& in) {
  std::lock_guard<std::mutex> lock(g_settingsMutex);
  g_watch = in;
  // For example, QuietSeconds of 0 is stored as 1.
  g_watch.QuietSeconds = ClampQuiet(in.QuietSeconds);
}

int SaveWatchSettings(const char* name) {
  WatchSettings watch;
  GetWatchSettings(&watch);
  (void)ConfigLoad(name);  // none: an empty store; unreadable: the save refuses
  ConfigSet(kQuietKey, &watch.QuietSeconds, CFG_INT);
  int result = ConfigSave();
  ConfigRelease();
  return result;
}

void GetAudioSettings(AudioSettings* out) {
  std::lock_guard<std::mutex> lock(g_settingsMutex);
  *out = g_audio;
}

void PutAudioSettings(const AudioSettings& in) {
  // The input is checked before the lock is taken, so the mutex is held only for the copy.
  AudioSettings valid = ValidAudio(in);
  std::lock_guard<std::mutex> lock(g_settingsMutex);
  g_audio = valid;
}

int SaveAudioSettings(const char* name) {
  AudioSettings audio;
  GetAudioSettings(&audio);
  AudioKeys keys = ToKeys(audio);
  (void)ConfigLoad(name);  // none: an empty store; unreadable: the save refuses
  AudioTable audioTable;
  MakeAudioTable(&keys, audioTable);
  ConfigSetAll(audioTable);
  int result = ConfigSave();
  ConfigRelease();
  return result;
}

// An out-of-range index is clamped to the table's ends, and the entry is halved before it is
// multiplied. For example, index 3 in mono gives 128 / 2 * 1 = 64, and index 12 in stereo is taken
// as 9, giving 384 / 2 * 2 = 384.
int RequestedBitrate(int bitRateIndex, int channels) {
  if (bitRateIndex < 0) bitRateIndex = 0;
  if (bitRateIndex >= kBitrateCount) bitRateIndex = kBitrateCount - 1;
  return kBitrateTable[bitRateIndex] / 2 * channels;
}
