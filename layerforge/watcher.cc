// The watcher pass and its loops. See watcher.h.
//
// Per file, in this order: skip folders, links and files without the archive
// mark; skip a file another program still writes (mark untouched, a later pass
// takes it); refuse a file whose output would be the file itself; probe;
// decode MPEG input into the temporary file; encode; clear the mark; delete
// the original after a complete output when asked.
#include "layerforge/watcher.h"

#include <atomic>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "common/log_list.h"
#include "common/text_util.h"
#include "common/time_text.h"
#include "layerforge/decode_to_wave.h"
#include "layerforge/dialog_layout.h"
#include "layerforge/encoder_binding.h"
#include "layerforge/probe.h"
#include "layerforge/settings.h"
#include "platform/archive.h"
#include "platform/file.h"
#include "platform/file_lock.h"
#include "platform/folder.h"
#include "platform/home.h"
#include "platform/process.h"

namespace {

constexpr char kTemporaryName[] = "mpegdecoded.tmp";
constexpr unsigned kPassInterval = 1000;   // ms between passes
constexpr unsigned kStopPoll = 50;         // ms steps of the interval while a stop may come
constexpr size_t kProgressTextSize = 640;  // two full paths and the words around them
constexpr size_t kDeleteLineSize = 300;    // the deletion failure line, at most 299 characters

std::atomic<StatusLine*> g_status{nullptr};
std::atomic<bool> g_stop{false};

std::mutex g_progressMutex;
char g_shownText[kProgressTextSize] = "";

std::mutex g_temporaryMutex;
std::string g_temporaryHome;
char g_temporaryPath[kSettingTextSize] = "";
FileLock g_temporaryLock;

enum class Outcome { kSkipped, kBusy, kConverted, kFailed, kStopped };

void SetStatusDirect(const char* text) {
  {
    std::lock_guard<std::mutex> lock(g_progressMutex);
    g_shownText[0] = '\0';  // the next progress text shows even if it repeats
  }
  if (StatusLine* status = g_status.load()) status->SetStatus(text);
}

Outcome Failed(const char* inPath) {
  ClearArchive(inPath);
  return Outcome::kFailed;
}

void DeleteOriginal(const char* inPath) {
  if (DeletePath(inPath) == 0) {
    LogLine("%s deleted", inPath);
    return;
  }
  int code = LastSystemError();
  char reason[256];
  SystemErrorText(code, reason, sizeof reason);
  char line[kDeleteLineSize];
  FormatText(line, sizeof line, "ERROR deleting %s: %s", inPath, reason);
  LogLine("%s", line);
}

Outcome ConvertEntry(const char* inDir, const FolderEntry& entry, const char* temporary) {
  if (entry.isDirectory || entry.isLink) return Outcome::kSkipped;
  // A path cut to the buffer would name another file: refuse it whole.
  std::string fullPath = std::string(inDir) + PathSeparator() + entry.name;
  if (fullPath.size() >= kPathSize) {
    if (!IsArchiveSet(fullPath.c_str())) return Outcome::kSkipped;
    LogLine("%s: Path too long, skipped", fullPath.c_str());
    return Failed(fullPath.c_str());
  }
  char inPath[kPathSize];
  JoinPath(inPath, sizeof inPath, inDir, entry.name);
  if (!IsArchiveSet(inPath)) return Outcome::kSkipped;
  if (IsFileBusy(inPath)) return Outcome::kBusy;

  // The other settings are read per file, so a confirmed dialog counts at once.
  ConverterSettings settings;
  GetSettings(&settings);
  if (settings.OutDir[0] == '\0') return Outcome::kSkipped;
  char outPath[kPathSize];
  if (!MakeOutputPath(outPath, sizeof outPath, settings.OutDir, entry.name, settings.Extension)) {
    LogLine("%s: Output path too long, skipped", inPath);
    return Failed(inPath);
  }
  int result = ConvertFile(inPath, outPath, settings, temporary);
  if (result == kConvertStopped) return Outcome::kStopped;  // the mark stays for next time
  ClearArchive(inPath);
  if (result != 0) return Outcome::kFailed;
  if (settings.DeleteAfterConversion == 1) DeleteOriginal(inPath);
  return Outcome::kConverted;
}

void Count(Outcome outcome, PassSummary* summary) {
  switch (outcome) {
    case Outcome::kConverted:
      ++summary->converted;
      break;
    case Outcome::kFailed:
      ++summary->failed;
      break;
    case Outcome::kBusy:
      ++summary->busy;
      break;
    case Outcome::kStopped:
      ++summary->stopped;
      break;
    case Outcome::kSkipped:
      break;
  }
}

void SleepInterval() {
  for (unsigned waited = 0; waited < kPassInterval && !WatcherStopRequested();
       waited += kStopPoll) {
    SleepMilliseconds(kStopPoll);
  }
}

}  // namespace

void SetStatusLine(StatusLine* status) { g_status.store(status); }

int ShowProgress(void*, const char* text) {
  bool changed = false;
  {
    std::lock_guard<std::mutex> lock(g_progressMutex);
    if (std::strcmp(text, g_shownText) != 0) {
      CopyText(g_shownText, text);
      changed = true;
    }
  }
  if (changed) {
    if (StatusLine* status = g_status.load()) status->SetStatus(text);
  }
  return WatcherStopRequested() ? 1 : 0;
}

void RequestWatcherStop() { g_stop.store(true); }
void ClearWatcherStop() { g_stop.store(false); }
bool WatcherStopRequested() { return g_stop.load(); }

const char* TemporaryFilePath() {
  std::lock_guard<std::mutex> lock(g_temporaryMutex);
  std::string home = HomeFolder();
  if (home != g_temporaryHome || g_temporaryPath[0] == '\0') {
    g_temporaryHome = home;
    g_temporaryLock.Unlock();
    char lockPath[kPathSize + 8];
    char name[64];
    JoinPath(lockPath, sizeof lockPath, home.c_str(), "mpegdecoded.lock");
    if (g_temporaryLock.TryLock(lockPath) == 0) {
      CopyText(name, kTemporaryName);
    } else {
      FormatText(name, sizeof name, "mpegdecoded-%d.tmp", CurrentProcessId());
    }
    JoinPath(g_temporaryPath, sizeof g_temporaryPath, home.c_str(), name);
  }
  return g_temporaryPath;
}

bool MakeOutputPath(char* out, size_t capacity, const char* outDir, const char* name,
                    const char* extension) {
  std::string renamed = name;
  size_t dot = renamed.rfind('.');
  if (extension[0] != '\0' && dot != std::string::npos)
    renamed.replace(dot + 1, std::string::npos, extension);
  JoinPath(out, capacity, outDir, renamed.c_str());
  return std::string(outDir).size() + 1 + renamed.size() < capacity;
}

int ConvertFile(const char* inPath, const char* outPath, const ConverterSettings& settings,
                const char* temporary) {
  if (std::strcmp(inPath, outPath) == 0 || IsSameFile(inPath, outPath)) {
    LogLine("%s: Output would overwrite the input file, skipped", inPath);
    return -1;
  }
  StreamInfo info;
  int probed = ProbeInputFile(inPath, &info);
  if (probed == kProbeUnknownFormat) LogLine("%s: Unknown file format", inPath);
  if (probed == kProbeCannotOpen) LogLine("%s: Error opening file", inPath);
  if (probed != 0) return -1;

  const char* waveIn = inPath;
  if (info.layer == 2 || info.layer == 3) {
    if (DecodeMpegToWave(inPath, temporary, info.channels, info.frequency, ShowProgress, nullptr) !=
        0) {
      return WatcherStopRequested() ? kConvertStopped : -1;
    }
    waveIn = temporary;
  }

  if (settings.ChannelsIndex == 0) {
    info.channels = 1;
  } else if (settings.ChannelsIndex == 1) {
    info.channels = 2;
    info.jointStereo = 0;
  }
  info.layer = 2;
  info.bitrate = RequestedBitrate(settings.BitRateIndex, info.channels);

  if (EncodeWaveToMpeg(waveIn, outPath, &info, ShowProgress, nullptr) != 0) {
    return WatcherStopRequested() ? kConvertStopped : -1;
  }
  return 0;
}

void WatcherPass(PassSummary* summary) {
  *summary = PassSummary{};
  ConverterSettings settings;
  GetSettings(&settings);
  if (settings.InDir[0] == '\0' || settings.OutDir[0] == '\0') return;
  std::vector<FolderEntry> entries;
  if (ListFolder(settings.InDir, &entries) == 0) {
    summary->listed = true;
    char temporary[kSettingTextSize];
    CopyText(temporary, TemporaryFilePath());
    DeletePath(temporary);
    for (const FolderEntry& entry : entries) {
      if (WatcherStopRequested()) break;
      Count(ConvertEntry(settings.InDir, entry, temporary), summary);
    }
  }
  SetStatusDirect(kStatusIdle);
}

void WatcherThread() {
  for (;;) {
    PassSummary summary;
    WatcherPass(&summary);
    SleepMilliseconds(kPassInterval);
  }
}

void RunWatcher() {
  while (!WatcherStopRequested()) {
    PassSummary summary;
    WatcherPass(&summary);
    SleepInterval();
  }
}
