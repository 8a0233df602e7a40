// layerforge-cli: the converter for servers. The watcher of the windowed
// program without a window, plus single-file subcommands. See kCliHelp.
//
// Threads: the main thread runs the watcher itself (no worker thread); the
// signal handler only requests a stop.
#include <csignal>
#include <cstdio>
#include <cstring>

#include "common/log_list.h"
#include "layerforge/cli/cli_options.h"
#include "layerforge/cli/console.h"
#include "layerforge/converter_app.h"
#include "layerforge/decode_to_wave.h"
#include "layerforge/encoder_binding.h"
#include "layerforge/probe.h"
#include "layerforge/quiet_time.h"
#include "layerforge/conversion_plan.h"
#include "layerforge/settings.h"
#include "layerforge/settings_text.h"
#include "layerforge/wave_file.h"
#include "layerforge/watcher.h"
#include "platform/clock.h"
#include "platform/file.h"
#include "platform/file_identity.h"
#include "platform/home.h"
#include "platform/library.h"
#include "platform/process.h"
#include "platform/ui_hooks.h"

namespace {

// Exit codes: 0 when the command did its work, 1 when a probe, conversion, decode, watch pass or
// settings save failed, 2 for bad arguments, unset or unreadable folders, or a decode onto its own
// input.
constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

// Global so that the watcher and the single-file commands write to the same console sinks; watch
// mode binds them through MainWindowStarted, while convert and decode bind them directly in main.
ConsoleLog g_log;
ConsoleStatus g_status;

// Only asks for a stop, which the watcher loops see through WatcherStopRequested; the real
// stopping happens on the main thread between steps.
extern "C" void OnStopSignal(int signal) {
  RequestWatcherStop();
  std::signal(signal, SIG_DFL);  // a second Ctrl-C ends the program at once
}

// SIGINT and SIGTERM take the same route, so a service manager's termination and a Ctrl-C both end
// a pass the same way.
void CatchStopSignals() {
  std::signal(SIGINT, OnStopSignal);
  std::signal(SIGTERM, OnStopSignal);
}

// StreamInfo.layer is 0 for a WAVE input and 2 or 3 for MPEG audio; any other value prints "?".
const char* LayerName(int layer) {
  switch (layer) {
    case 0:
      return "PCM WAVE";
    case 2:
      return "MPEG Layer II";
    case 3:
      return "MPEG Layer III";
    default:
      return "?";
  }
}

// The probe's own failure texts, as the watcher logs them.
void ReportProbeFailure(const char* path, int code) {
  // Only the two named probe codes have their own text; every other nonzero code gets the WAVE
  // header line.
  if (code == kProbeUnknownFormat) {
    std::fprintf(stderr, "%s: Unknown file format\n", path);
  } else if (code == kProbeCannotOpen) {
    std::fprintf(stderr, "%s: Error opening file\n", path);
  } else {
    std::fprintf(stderr, "%s: WAVE header names no channels or no sampling frequency\n", path);
  }
}

// Prints the probe's fields, then the plan a conversion under the settings in force would follow,
// without converting anything.
int RunProbe(const char* path) {
  StreamInfo info;
  int result = ProbeInputFile(path, &info);
  if (result != 0) {
    ReportProbeFailure(path, result);
    return kExitFailed;
  }
  std::printf("file: %s\n", path);
  std::printf("layer: %d (%s)\n", info.layer, LayerName(info.layer));
  std::printf("frequency: %d\n", info.frequency);
  std::printf("channels: %d\n", info.channels);
  std::printf("jointStereo: %d\n", info.jointStereo);
  std::printf("bitrate: %d\n", info.bitrate);
  std::printf("frameLength: %d\n", info.frameLength);
  std::printf("dataOffset: %d\n", info.dataOffset);
  std::printf("header: 0x%08X\n", info.header);
  // What a conversion with the settings in force would do with it.
  SourceAudio source;
  // An MPEG source keeps SourceAudio's default integer 16-bit format, which is the WAVE it is
  // decoded into.
  source.mpeg = info.layer != 0;
  source.channels = info.channels;
  source.frequency = info.frequency;
  WaveFile wave;
  // The probe gives no sample format, so a WAVE input is opened again for its format tag, stored
  // bits and frequency; if that open fails, the 16-bit defaults stay and the plan is described as
  // for a 16-bit file.
  if (!source.mpeg && WaveOpenStudioRead(path, &wave) >= 0) {
    source.formatTag = wave.formatTag;
    source.bits = wave.fileBits;
    source.frequency = wave.frequency;
    WaveClose(&wave);
  }
  ConverterSettings settings;
  GetSettings(&settings);
  AudioSettings audio;
  GetAudioSettings(&audio);
  // ChannelsIndex 0 forces mono and 1 stereo; any other index follows the input, e.g. index 2 with
  // a mono input gives 1.
  int channels = settings.ChannelsIndex == 0 ? 1 : settings.ChannelsIndex == 1 ? 2 : info.channels;
  char plan[400];
  DescribePlan(PlanConversion(source, channels, audio), source, audio, plan, sizeof plan);
  std::printf("processing: %s\n", plan);
  return kExitOk;
}

int RunConvert(const char* in, const char* out) {
  ConverterSettings settings;
  GetSettings(&settings);
  char temporary[kSettingTextSize];
  // The path is copied into a local buffer before ConvertFile runs, and that copy is what is
  // deleted afterwards, whatever the result.
  std::snprintf(temporary, sizeof temporary, "%s", TemporaryFilePath());
  ConversionResult result = ConvertFile(in, out, settings, temporary);
  DeletePath(temporary);
  // An incomplete output keeps the original and exits as a failure.
  return result == ConversionResult::kDone ? kExitOk : kExitFailed;
}

int RunDecode(const char* in, const char* out) {
  // Compared both by name and by SameFile's identity test, so another path to the same file is
  // refused before the output could overwrite its input.
  if (std::strcmp(in, out) == 0 || SameFile(in, out) == 1) {
    std::fprintf(stderr, "layerforge-cli: decode: the output %s is the input %s itself; nothing written\n", out, in);
    return kExitUsage;
  }
  StreamInfo info;
  int result = ProbeInputFile(in, &info);
  if (result != 0) {
    ReportProbeFailure(in, result);
    return kExitFailed;
  }
  // Only layers 2 and 3 decode; a WAVE input (layer 0) exits 1 with its layer named.
  if (info.layer != 2 && info.layer != 3) {
    std::fprintf(stderr, "%s: not MPEG audio (%s)\n", in, LayerName(info.layer));
    return kExitFailed;
  }
  ConversionResult decoded =
      DecodeMpegAudio(in, out, info.channels, info.frequency, ShowProgress, nullptr);
  return decoded == ConversionResult::kDone ? kExitOk : kExitFailed;
}

// once runs passes until no file waits or the time limits pass; otherwise RunWatcher runs until a
// stop request.
int RunWatch(bool once) {
  ConverterSettings settings;
  GetSettings(&settings);
  // An empty string means the folder is unset, whether it came from the saved file or from --in
  // and --out.
  if (settings.InDir[0] == '\0' || settings.OutDir[0] == '\0') {
    std::fprintf(stderr,
                 "layerforge-cli: set the input and output folders (--in, --out, or InDir and "
                 "OutDir in %s/%s)\n",
                 HomeFolder(), kSettingsFileName);
    return kExitUsage;
  }
  // With --once an unreadable input folder ends the run; in continuous mode it is only reported
  // and the watcher goes on.
  if (!IsDirectoryPath(settings.InDir)) {
    std::fprintf(stderr, "layerforge-cli: input folder %s cannot be read%s\n", settings.InDir,
                 once ? "" : "; waiting for it");
    if (once) return kExitUsage;
  }
  // Logs the start and settings lines; MainWindowClosing below logs the matching end line on every
  // path through this function.
  MainWindowStarted(&g_log, &g_status);
  int exitCode = kExitOk;
  if (once) {
    // A file is taken once it has been quiet for the quiet time: passes a
    // second apart while files wait, as long as a file that stays as it is now
    // needs; a file still changing after that is left to a later run.
    WatchSettings watch;
    GetWatchSettings(&watch);
    long long start = MonotonicMilliseconds();
    // Both limits are milliseconds with two seconds of slack: QuietSeconds 10 gives plain 12000
    // ms, and longest is (10 × kInProgressFactor + 2) seconds.
    long long plain = (watch.QuietSeconds + 2) * 1000LL;
    long long longest = (watch.QuietSeconds * kInProgressFactor + 2) * 1000LL;
    int failed = 0;
    for (;;) {
      PassSummary summary;
      WatcherPass(&summary);
      // A stopped conversion counts like a failed one, so an interrupted --once run exits 1.
      failed += summary.failed + summary.stopped;
      long long elapsed = MonotonicMilliseconds() - start;
      // Ordinary files are those waiting that are not recordings; they keep the loop going only
      // until the plain limit, while recordings may wait until the longer one.
      bool plainWaits = summary.waiting > summary.recordingsWaiting && elapsed < plain;
      bool recordingsWait = summary.recordingsWaiting > 0 && elapsed < longest;
      if (WatcherStopRequested() || !(plainWaits || recordingsWait)) break;
      // The second between passes is slept in 50 ms steps, so a stop request ends the wait within
      // about 50 ms.
      for (int step = 0; step < 20 && !WatcherStopRequested(); ++step) SleepMilliseconds(50);
    }
    if (failed > 0) exitCode = kExitFailed;
  } else {
    RunWatcher();
  }
  g_status.Clear();
  MainWindowClosing();
  return exitCode;
}

// Notices from the platform layer become lines in the log list.
void LogNotice(const char* text) { LogLine("%s", text); }

// The saved bitrate is a position in the bitrate list, whose meaning depends
// on the channels: when one of --bitrate and --channels comes without the
// other, say what the output gets.
void SayWhatFollows(const CliOptions& o, const ConverterSettings& saved,
                    const ConverterSettings& now) {
  // Returns when both options or neither are given; only a lone one can change what the other
  // saved setting means.
  if ((o.bitrateKbps > 0) == (o.channelsIndex >= 0)) return;
  char before[200], after[200];
  DescribeOutput(saved, before, sizeof before);
  DescribeOutput(now, after, sizeof after);
  if (o.channelsIndex >= 0) {
    // Only a switch between mono (index 0) and any other index changes the reading of the saved
    // bitrate position, so stereo to as-source says nothing.
    if ((saved.ChannelsIndex == 0) == (now.ChannelsIndex == 0)) return;  // same bitrate
    std::fprintf(stderr,
                 "layerforge-cli: --channels with the saved bitrate setting gives %s (saved: %s); "
                 "--bitrate chooses another\n",
                 after, before);
  } else {
    std::fprintf(stderr, "layerforge-cli: --bitrate with the saved channels setting gives %s\n",
                 after);
  }
}

}  // namespace

// Order: the version shortcut, parsing, help, loading the saved settings, the overrides, an
// optional save, the encoder folder, the stop signals, then the command.
int main(int argc, char** argv) {
  RestrictLibrarySearch();
  SetNoticeHook(LogNotice);
  // --version is answered only as the sole argument, before parsing and before any settings file
  // is read.
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::puts("layerforge-cli (Orvo) " ORVO_VERSION);
    return kExitOk;
  }
  CliOptions options;
  char error[400];
  if (ParseCliArguments(argc, argv, &options, error, sizeof error) != 0) {
    std::fprintf(stderr, "layerforge-cli: %s\n", error);
    return kExitUsage;
  }
  if (options.command == CliCommand::kHelp) {
    std::fputs(kCliHelp, stdout);
    return kExitOk;
  }
  ConverterStartup();
  ConverterSettings settings;
  GetSettings(&settings);
  // A copy of the loaded settings from before the overrides, so SayWhatFollows can compare the
  // two.
  const ConverterSettings saved = settings;
  if (ApplyCliOverrides(options, &settings, error, sizeof error) != 0) {
    std::fprintf(stderr, "layerforge-cli: %s\n", error);
    return kExitUsage;
  }
  SayWhatFollows(options, saved, settings);
  // Puts the overridden settings in force for this run only; they reach the settings file only
  // when options.save is set below.
  PutSettings(settings);
  AudioSettings audio;
  GetAudioSettings(&audio);
  ApplyCliAudioOverrides(options, &audio);
  PutAudioSettings(audio);
  // A quietSeconds of 0 or less keeps the saved quiet time.
  if (options.quietSeconds > 0) {
    WatchSettings watch;
    GetWatchSettings(&watch);
    watch.QuietSeconds = options.quietSeconds;
    PutWatchSettings(watch);
  }
  // The || stops at the first failed save, so the groups after it are not written and the run
  // exits 1 before any command.
  if (options.save &&
      (SaveSettings() != 0 || SaveWatchSettings() != 0 || SaveAudioSettings() != 0)) {
    std::fprintf(stderr, "layerforge-cli: cannot write %s/%s\n", HomeFolder(), kSettingsFileName);
    return kExitFailed;
  }
  if (options.encoderDir) SetEncoderLibraryFolder(options.encoderDir);
  // Signals are caught only from here on; an interrupt during parsing or saving gets the default
  // action.
  CatchStopSignals();

  switch (options.command) {
    case CliCommand::kProbe:
      // probe binds neither log nor status; it only prints to standard output and standard error.
      return RunProbe(options.args[0]);
    case CliCommand::kConvert:
    case CliCommand::kDecode: {
      // convert and decode bind the sinks without the start and end lines that watch mode logs
      // through MainWindowStarted.
      LogInit(&g_log);
      SetStatusLine(&g_status);
      int result = options.command == CliCommand::kConvert
                       ? RunConvert(options.args[0], options.args[1])
                       : RunDecode(options.args[0], options.args[1]);
      g_status.Clear();
      return result;
    }
    default: {
      int result = RunWatch(options.once);
      // A temporary file of our own is not left behind.
      DeletePath(TemporaryFilePath());
      return result;
    }
  }
}
