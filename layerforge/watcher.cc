// The watcher pass and its loops. See watcher.h.
//
// Per file, in this order: skip folders, links, partial outputs and files
// without the archive mark; let a new or changed file stand still one pass;
// skip a file another program still writes or another converter has claimed
// (mark untouched, a later pass takes it); claim it; give each output name to
// one file per pass; refuse a file whose output would be the file itself;
// probe; decode MPEG input into the temporary file; encode into a partial
// output and put it in place; clear the mark as of the moment the file was
// taken; delete the original when asked, only if it was read whole and is
// still the file that was taken.
#include "layerforge/watcher.h"

#include <atomic>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "common/log_list.h"
#include "common/path.h"
#include "common/text_util.h"
#include "common/time_text.h"
#include "layerforge/decode_to_wave.h"
#include "layerforge/dialog_layout.h"
#include "layerforge/encoder_binding.h"
#include "layerforge/output_file.h"
#include "layerforge/probe.h"
#include "layerforge/settings.h"
#include "platform/archive.h"
#include "platform/file.h"
#include "platform/file_identity.h"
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

enum class Outcome { kSkipped, kWaiting, kBusy, kClaimed, kConverted, kFailed, kStopped };

// What a pass keeps while it runs; what it looked at becomes the next pass's
// reference for the stand-still rule.
struct PassState {
  std::map<std::string, FileIdentity> looked;  // new files and their identity now
  std::vector<std::string> outputs;            // output paths taken in this pass
};

// One pass at a time in a process; the new files as the previous pass saw them.
std::mutex g_passMutex;
std::map<std::string, FileIdentity> g_previousLook;
std::atomic<bool> g_markErrorLogged{false};

void SetStatusDirect(const char* text) {
  {
    std::lock_guard<std::mutex> lock(g_progressMutex);
    g_shownText[0] = '\0';  // the next progress text shows even if it repeats
  }
  if (StatusLine* status = g_status.load()) status->SetStatus(text);
}

// Clears the mark as of taken. A mark that cannot be stored holds in memory
// for this run; the failure is logged once until storing works again.
void MarkTaken(const char* inPath, const FileIdentity& taken) {
  if (ClearArchiveAs(inPath, taken) == 0) {
    g_markErrorLogged.store(false);
    return;
  }
  FileIdentity now;
  if (GetFileIdentity(inPath, &now) != 0) return;  // gone: nothing to mark
  if (!g_markErrorLogged.exchange(true)) {
    LogLine("ERROR saving the marks of converted files in %s: they hold until the program ends",
            HomeFolder());
  }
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

// After a conversion: deletes the original only when it is still the file that
// was taken (same identity, size and time) and was read whole.
void FinishOriginal(const char* inPath, const FileIdentity& taken, int result,
                    const ConverterSettings& settings) {
  if (settings.DeleteAfterConversion != 1) return;
  FileIdentity now;
  if (GetFileIdentity(inPath, &now) != 0 || !(now == taken)) {
    LogLine("%s: Changed while it was converted, not deleted", inPath);
    return;
  }
  if (result == kEncodedIncomplete) {
    LogLine("%s: Holds less audio than its header gives, not deleted", inPath);
    return;
  }
  DeleteOriginal(inPath);
}

bool OutputTaken(const PassState& state, const char* outPath) {
  for (const std::string& taken : state.outputs) {
    if (SameEntryName(taken.c_str(), outPath)) return true;
  }
  return false;
}

Outcome ConvertEntry(const char* inDir, const FolderEntry& entry, const char* temporary,
                     PassState* state) {
  if (entry.isDirectory || entry.isLink || IsPartialOutputName(entry.name))
    return Outcome::kSkipped;
  // A path cut to the buffer would name another file: refuse it whole.
  std::string fullPath = std::string(inDir) + PathSeparator() + entry.name;
  if (fullPath.size() >= kPathSize) {
    if (!IsArchiveSet(fullPath.c_str())) return Outcome::kSkipped;
    LogLine("%s: Path too long, skipped", fullPath.c_str());
    ClearArchive(fullPath.c_str());
    return Outcome::kFailed;
  }
  char inPath[kPathSize];
  JoinPath(inPath, sizeof inPath, inDir, entry.name);
  if (!IsArchiveSet(inPath)) return Outcome::kSkipped;

  // Stand-still: size and time as at the previous pass; a new or changed file
  // waits one pass.
  FileIdentity look;
  if (GetFileIdentity(inPath, &look) != 0) return Outcome::kSkipped;
  state->looked[inPath] = look;
  auto previous = g_previousLook.find(inPath);
  if (previous == g_previousLook.end() || !(previous->second == look)) return Outcome::kWaiting;
  if (IsFileBusy(inPath)) return Outcome::kBusy;

  // The other settings are read per file, so a confirmed dialog counts at once.
  ConverterSettings settings;
  GetSettings(&settings);
  if (settings.OutDir[0] == '\0') return Outcome::kSkipped;

  // Claimed before it is read: no other converter of the machine takes it
  // meanwhile. Under the claim it must still be new (another converter may have
  // just finished it) and still the file looked at.
  FileLock claim;
  if (claim.TryClaim(inPath) != 0) return Outcome::kClaimed;
  FileIdentity taken;
  if (GetFileIdentity(inPath, &taken) != 0 || !(taken == look)) return Outcome::kWaiting;
  if (!IsArchiveSet(inPath)) return Outcome::kSkipped;

  char outPath[kPathSize];
  if (!MakeOutputPath(outPath, sizeof outPath, settings.OutDir, entry.name, settings.Extension)) {
    LogLine("%s: Output path too long, skipped", inPath);
    MarkTaken(inPath, taken);
    return Outcome::kFailed;
  }
  if (OutputTaken(*state, outPath)) {
    LogLine("%s: Output %s already made from another file in this pass, skipped", inPath,
            outPath);
    MarkTaken(inPath, taken);
    return Outcome::kFailed;
  }
  state->outputs.push_back(outPath);

  int result = ConvertFile(inPath, outPath, settings, temporary);
  // A stopped conversion leaves the mark set: a later run takes the file.
  if (result == kConvertStopped) return Outcome::kStopped;
  // The mark as of the moment the file was taken, stored while the claim still
  // holds: a write since then leaves it new. Stored only now, so a converter
  // that dies in the middle leaves the file to the next one.
  MarkTaken(inPath, taken);
  if (result != 0 && result != kEncodedIncomplete) return Outcome::kFailed;
  FinishOriginal(inPath, taken, result, settings);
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
    case Outcome::kWaiting:
      ++summary->waiting;
      break;
    case Outcome::kClaimed:
      ++summary->claimed;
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

  char partial[kPathSize];
  if (!MakePartialOutputPath(partial, sizeof partial, outPath)) {
    LogLine("ERROR %s: Cannot create", outPath);
    return -1;
  }
  int encoded = EncodeWaveToMpegAs(waveIn, partial, outPath, &info, ShowProgress, nullptr);
  if (encoded != 0 && encoded != kEncodedIncomplete) {
    DeletePath(partial);  // a failed or stopped conversion leaves no output behind
    return WatcherStopRequested() ? kConvertStopped : -1;
  }
  if (PutOutputInPlace(partial, outPath) != 0) {
    LogLine("ERROR writing file %s", outPath);
    return -1;
  }
  return encoded;
}

void WatcherPass(PassSummary* summary) {
  *summary = PassSummary{};
  std::lock_guard<std::mutex> passLock(g_passMutex);
  ConverterSettings settings;
  GetSettings(&settings);
  if (settings.InDir[0] == '\0' || settings.OutDir[0] == '\0') return;
  std::vector<FolderEntry> entries;
  PassState state;
  if (ListFolder(settings.InDir, &entries) == 0) {
    summary->listed = true;
    char temporary[kSettingTextSize];
    CopyText(temporary, TemporaryFilePath());
    DeletePath(temporary);
    for (const FolderEntry& entry : entries) {
      if (WatcherStopRequested()) break;
      Count(ConvertEntry(settings.InDir, entry, temporary, &state), summary);
    }
    FlushArchiveMarks();
  }
  g_previousLook = std::move(state.looked);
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
