// The watcher pass and its loops. See watcher.h.
//
// Per file, in this order: skip folders, links, partial outputs and files
// without the archive mark; log once a file that cannot be opened; wait until
// a new or changed file has been quiet for the quiet time and no writer holds
// it (quiet_time.h), or another converter has claimed it (mark untouched, a
// later pass takes it); claim it; give each output name to one file per pass
// and refuse outputs that would replace what must stay (output_names.h);
// refuse a recording with no audio and a file whose output would be the file
// itself (up to here on the watcher thread, TakeEntry); then, on the watcher
// thread or a worker (RunJob): probe; decode MPEG input into the temporary file; encode into a
// partial output and put it in place; clear the mark as of the moment the file
// was taken; delete the original when asked, only if it was read whole, its
// header promised its size, and it is still the file that was taken.
#include "layerforge/watcher.h"

#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "common/log_list.h"
#include "common/path.h"
#include "common/text_util.h"
#include "common/time_text.h"
#include "layerforge/audio_conversion.h"
#include "layerforge/conversion_pool.h"
#include "layerforge/decode_to_wave.h"
#include "layerforge/dialog_layout.h"
#include "layerforge/encoder_binding.h"
#include "layerforge/output_file.h"
#include "layerforge/output_names.h"
#include "layerforge/probe.h"
#include "layerforge/quiet_time.h"
#include "layerforge/recording_check.h"
#include "layerforge/settings.h"
#include "layerforge/watcher_context.h"
#include "platform/file.h"
#include "platform/file_identity.h"
#include "platform/file_lock.h"
#include "platform/folder.h"
#include "platform/folder_watch.h"
#include "platform/home.h"
#include "platform/process.h"

namespace {

constexpr char kTemporaryName[] = "mpegdecoded.tmp";
constexpr unsigned kPassInterval = 1000;   // ms between passes
constexpr unsigned kStopPoll = 50;         // ms steps of the interval while a stop may come
constexpr size_t kProgressTextSize = 640;  // two full paths and the words around them
constexpr size_t kDeleteLineSize = 300;    // the deletion failure line, at most 299 characters

std::atomic<bool> g_stop{false};

// Made once and never destroyed: the watcher's thread may still show a text
// while the program's static objects are torn down at its exit.
StatusTexts& g_statusTexts = *new StatusTexts;

// The progress callback's user value of a worker's conversion.
struct WorkerProgress {
  int worker = 0;
};

std::mutex g_temporaryMutex;
std::string g_temporaryHome;
char g_temporaryPath[kSettingTextSize] = "";
FileLock g_temporaryLock;

enum class Outcome {
  kTaken,  // claimed and handed to a conversion
  kSkipped,
  kWaiting,
  kRecordingWaiting,
  kBusy,
  kClaimed,
  kConverted,
  kFailed,
  kStopped
};

}  // namespace

// What the watcher keeps from pass to pass: when each new file last changed,
// which input made which output, the files that could not be opened (logged
// once per run). lock guards quiet, outputs, recordErrorLogged and unopenable
// while conversions finish on workers.
struct InputWatcher::State {
  WatcherContext* context = nullptr;
  std::atomic<bool> markErrorLogged{false};
  std::mutex lock;
  QuietTime quiet;
  OutputRecord outputs;
  std::string outputsFile;  // the record file outputs was loaded from
  bool recordErrorLogged = false;
  std::set<std::string> unopenable;
  FolderWatch events;     // files closed after writing, where the system tells
  std::string eventsFor;  // the input folder events were asked for
};

namespace {

using WatcherState = InputWatcher::State;

// A close after writing restarts the quiet time of that file.
void TakeCloseEvents(WatcherState* watcher, const char* inDir, long long now) {
  if (watcher->eventsFor != inDir) {
    watcher->eventsFor = inDir;
    watcher->events.Open(inDir);
  }
  std::vector<std::string> names;
  bool overflowed = false;
  watcher->events.Closed(&names, &overflowed);
  char path[kPathSize];
  for (const std::string& name : names) {
    JoinPath(path, sizeof path, inDir, name.c_str());
    watcher->quiet.Changed(path, now);
  }
}

// What a pass keeps while it runs.
struct PassState {
  WatcherState* watcher = nullptr;
  long long now = 0;                 // the pass's clock reading (ns since 1970)
  bool oneFolder = false;            // the input folder is the output folder
  bool inHome = false;               // the input folder is the home folder
  OutputGuard own;                   // the converter's own files
  std::vector<std::string> outputs;  // output paths taken in this pass
};

// A file taken for conversion: claimed, its output name reserved.
struct Job {
  std::string inPath;
  std::string outPath;
  FileIdentity taken;  // the file as it was when taken
  RecordingState recording = RecordingState::kComplete;
  ConverterSettings settings;
  std::unique_ptr<FileLock> claim;  // held until the conversion has ended
};


// One pass at a time in a process, whichever watcher makes it: the decode
// files are the process's, and a pass empties them as it begins.
std::mutex g_passMutex;

// The decode file of a worker: the temporary file for the first, beside it
// "<name>-job<n>.tmp" for worker n - 1 (the name's owner owns these too).
std::string WorkerTemporaryPath(int worker) {
  std::string path = TemporaryFilePath();
  if (worker == 0) return path;
  std::string suffix = "-job" + std::to_string(worker + 1);
  size_t dot = path.rfind(".tmp");
  return dot == std::string::npos ? path + suffix : path.insert(dot, suffix);
}

// Clears the mark as of taken. A mark that cannot be stored holds in memory
// for this run; the failure is logged once until storing works again.
void MarkTaken(WatcherState* watcher, const char* inPath, const FileIdentity& taken) {
  if (watcher->context->ClearMarkAs(inPath, taken) == 0) {
    watcher->markErrorLogged.store(false);
    return;
  }
  FileIdentity now;
  if (GetFileIdentity(inPath, &now) != 0) return;  // gone: nothing to mark
  if (!watcher->markErrorLogged.exchange(true)) {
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
// was taken (same identity, size and time), was read whole and its header
// stated how much audio it holds.
void FinishOriginal(const char* inPath, const FileIdentity& taken, ConversionResult result,
                    RecordingState recording, const ConverterSettings& settings) {
  if (settings.DeleteAfterConversion != 1) return;
  FileIdentity now;
  if (GetFileIdentity(inPath, &now) != 0 || !(now == taken)) {
    LogLine("%s: Changed while it was converted, not deleted", inPath);
    return;
  }
  if (result == ConversionResult::kIncomplete) {
    LogLine("%s: Holds less audio than its header gives, not deleted", inPath);
    return;
  }
  if (recording == RecordingState::kUnpatched) {
    LogLine("%s: Its header does not give the size of its audio, not deleted", inPath);
    return;
  }
  DeleteOriginal(inPath);
}

// A file that cannot be opened: logged once per run with the system's reason.
void ReportUnopenable(WatcherState* watcher, const char* inPath, int error) {
  if (!watcher->unopenable.insert(inPath).second) return;
  char reason[256];
  SystemErrorText(error, reason, sizeof reason);
  LogLine("%s: cannot be opened: %s", inPath, reason);
}

bool OutputTaken(const PassState& state, const char* outPath) {
  for (const std::string& taken : state.outputs) {
    if (SameEntryName(taken.c_str(), outPath)) return true;
  }
  return false;
}

// Decides whether the entry is to be converted now; when it is, claims it,
// reserves its output name and fills *job (kTaken). Called with the watcher's
// lock held.
Outcome TakeEntry(const char* inDir, const FolderEntry& entry, PassState* state, Job* job) {
  if (entry.isDirectory || entry.isLink || IsPartialOutputName(entry.name))
    return Outcome::kSkipped;
  // A path cut to the buffer would name another file: refuse it whole.
  std::string fullPath = std::string(inDir) + PathSeparator() + entry.name;
  WatcherState* watcher = state->watcher;
  WatcherContext* context = watcher->context;
  if (fullPath.size() >= kPathSize) {
    if (!context->IsMarked(fullPath.c_str())) return Outcome::kSkipped;
    LogLine("%s: Path too long, skipped", fullPath.c_str());
    (void)context->ClearMark(fullPath.c_str());  // a failure: the next run says it again
    return Outcome::kFailed;
  }
  char inPath[kPathSize];
  JoinPath(inPath, sizeof inPath, inDir, entry.name);
  if (!context->IsMarked(inPath)) return Outcome::kSkipped;
  // The converter's own files, when the input folder is its home folder.
  if (state->inHome && state->own.Check(inPath, nullptr) != 0) return Outcome::kSkipped;

  // Finished: quiet for the quiet time (longer for a recording whose header
  // promised nothing yet) and no writer seen.
  FileIdentity look;
  if (GetFileIdentity(inPath, &look) != 0) return Outcome::kSkipped;
  int openError = 0;
  WriterState writer = context->Writer(inPath, &openError);
  if (writer == WriterState::kCannotOpen) {
    if (!PathExists(inPath)) return Outcome::kSkipped;
    ReportUnopenable(watcher, inPath, openError);
    return Outcome::kFailed;
  }
  watcher->unopenable.erase(inPath);
  RecordingState recording = CheckRecording(inPath, look.size);
  FileLook facts;
  facts.identity = look;
  facts.modified = FileModifiedNanoseconds(look);
  facts.writerSeen = writer == WriterState::kWriting;
  facts.inProgress = RecordingInProgress(recording);
  QuietVerdict verdict = watcher->quiet.Look(inPath, facts, state->now);
  if (verdict == QuietVerdict::kWriting) return Outcome::kBusy;
  if (verdict == QuietVerdict::kWaiting)
    return facts.inProgress ? Outcome::kRecordingWaiting : Outcome::kWaiting;

  // The other settings are read per file, so a confirmed dialog counts at once.
  ConverterSettings settings;
  GetSettings(&settings);
  if (settings.OutDir[0] == '\0') return Outcome::kSkipped;

  // Claimed before it is read: no other converter of the machine takes it
  // meanwhile. Under the claim it must still be new (another converter may have
  // just finished it) and still the file looked at.
  auto claim = std::make_unique<FileLock>();
  if (claim->TryClaim(inPath) != 0) return Outcome::kClaimed;
  FileIdentity taken;
  if (GetFileIdentity(inPath, &taken) != 0 || !(taken == look)) return Outcome::kWaiting;
  if (!context->IsMarked(inPath)) return Outcome::kSkipped;

  char outPath[kPathSize];
  if (!MakeOutputPath(outPath, sizeof outPath, settings.OutDir, entry.name, settings.Extension)) {
    LogLine("%s: Output path too long, skipped", inPath);
    MarkTaken(watcher, inPath, taken);
    return Outcome::kFailed;
  }
  // An output that would be the input itself takes no name from another file.
  if (SameFile(inPath, outPath) == 1) {
    LogLine("%s: Output would overwrite the input file, skipped", inPath);
    MarkTaken(watcher, inPath, taken);
    return Outcome::kFailed;
  }
  if (OutputTaken(*state, outPath)) {
    LogLine("%s: Output %s already made from another file in this pass, skipped", inPath, outPath);
    MarkTaken(watcher, inPath, taken);
    return Outcome::kFailed;
  }
  std::string refusal =
      OutputRefusal(watcher->outputs, state->own, inPath, outPath, state->oneFolder);
  if (!refusal.empty()) {
    LogLine("%s: %s", inPath, refusal.c_str());
    MarkTaken(watcher, inPath, taken);
    return Outcome::kFailed;
  }
  if (recording == RecordingState::kNoAudio) {
    LogLine("%s: Holds no audio, not converted", inPath);
    MarkTaken(watcher, inPath, taken);
    return Outcome::kFailed;
  }
  state->outputs.push_back(outPath);
  job->inPath = inPath;
  job->outPath = outPath;
  job->taken = taken;
  job->recording = recording;
  job->settings = settings;
  job->claim = std::move(claim);
  return Outcome::kTaken;
}

// Converts a taken file with temporary as its decode file and finishes it:
// the mark, the record of outputs, the original. Any thread; takes the
// watcher's lock for what the watcher keeps.
Outcome RunJob(const Job& job, const char* temporary, bool oneFolder, WatcherState* watcher,
               void* progressUser) {
  const char* inPath = job.inPath.c_str();
  const char* outPath = job.outPath.c_str();
  ConversionResult result = ConvertFile(inPath, outPath, job.settings, temporary, progressUser);
  // A stopped conversion leaves the mark set: a later run takes the file.
  if (result == ConversionResult::kStopped) return Outcome::kStopped;
  // The mark as of the moment the file was taken, stored while the claim still
  // holds: a write since then leaves it new. Stored only now, so a converter
  // that dies in the middle leaves the file to the next one.
  MarkTaken(watcher, inPath, job.taken);
  std::lock_guard<std::mutex> lock(watcher->lock);
  watcher->quiet.Forget(inPath);
  if (!OutputMade(result)) return Outcome::kFailed;
  FileIdentity made;
  if (GetFileIdentity(outPath, &made) == 0) {
    watcher->outputs.Made(outPath, inPath, made);
    if (watcher->outputs.Save(watcher->outputsFile.c_str()) != 0 && !watcher->recordErrorLogged) {
      watcher->recordErrorLogged = true;
      LogLine("ERROR saving %s: which input made which output holds until the program ends",
              watcher->outputsFile.c_str());
    }
    // An output in the input folder is not new input.
    if (oneFolder) MarkTaken(watcher, outPath, made);
  }
  FinishOriginal(inPath, job.taken, result, job.recording, job.settings);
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
    case Outcome::kRecordingWaiting:
      ++summary->waiting;
      ++summary->recordingsWaiting;
      break;
    case Outcome::kClaimed:
      ++summary->claimed;
      break;
    case Outcome::kStopped:
      ++summary->stopped;
      break;
    case Outcome::kTaken:
    case Outcome::kSkipped:
      break;
  }
}

// The files of a pass one after another on this thread, as the converter
// always did.
void ConvertOneByOne(const char* inDir, const std::vector<FolderEntry>& entries,
                     const char* temporary, PassState* state, PassSummary* summary) {
  for (const FolderEntry& entry : entries) {
    if (WatcherStopRequested()) break;
    Job job;
    Outcome outcome;
    {
      std::lock_guard<std::mutex> lock(state->watcher->lock);
      outcome = TakeEntry(inDir, entry, state, &job);
    }
    if (outcome == Outcome::kTaken)
      outcome = RunJob(job, temporary, state->oneFolder, state->watcher, nullptr);
    Count(outcome, summary);
  }
}

// The files of a pass on as many workers as there are temporary files: this
// thread takes each file in turn and hands it to a free worker; the pass ends
// when every conversion has.
void ConvertAtOnce(const char* inDir, const std::vector<FolderEntry>& entries,
                   const std::vector<std::string>& temporaries, PassState* state,
                   PassSummary* summary) {
  int workers = static_cast<int>(temporaries.size());
  std::vector<WorkerProgress> progress(temporaries.size());
  for (int worker = 0; worker < workers; ++worker) progress[worker].worker = worker;
  g_statusTexts.StartWorkers(workers);
  std::mutex countLock;  // guards summary
  {
    ConversionPool pool(workers);
    for (const FolderEntry& entry : entries) {
      if (WatcherStopRequested()) break;
      // A file is taken only when a worker is free to read it at once, so
      // that what was judged quiet is what is converted.
      pool.WaitForFreeWorker();
      if (WatcherStopRequested()) break;
      auto job = std::make_shared<Job>();
      Outcome outcome;
      {
        std::lock_guard<std::mutex> lock(state->watcher->lock);
        outcome = TakeEntry(inDir, entry, state, job.get());
      }
      if (outcome != Outcome::kTaken) {
        std::lock_guard<std::mutex> lock(countLock);
        Count(outcome, summary);
        continue;
      }
      pool.Submit([&, job](int worker) {
        Outcome done = RunJob(*job, temporaries[worker].c_str(), state->oneFolder, state->watcher,
                              &progress[worker]);
        job->claim.reset();
        g_statusTexts.ClearWorker(worker);
        std::lock_guard<std::mutex> lock(countLock);
        Count(done, summary);
      });
    }
    pool.Finish();
  }
  g_statusTexts.EndWorkers();
}

// The result of a conversion whose decode or encode step ended without an
// output: stopped when the step was, or when a stop request came while it
// failed (the mark then stays for a later run); else failed.
ConversionResult StepEnded(ConversionResult step) {
  return step == ConversionResult::kStopped || WatcherStopRequested() ? ConversionResult::kStopped
                                                                      : ConversionResult::kFailed;
}

void SleepInterval() {
  for (unsigned waited = 0; waited < kPassInterval && !WatcherStopRequested();
       waited += kStopPoll) {
    SleepMilliseconds(kStopPoll);
  }
}

}  // namespace

void SetStatusLine(StatusLine* status) { g_statusTexts.SetLine(status); }

int ShowProgress(void* user, const char* text) {
  int worker = user != nullptr ? static_cast<const WorkerProgress*>(user)->worker : -1;
  g_statusTexts.Progress(worker, text);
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

ConversionResult ConvertFile(const char* inPath, const char* outPath,
                             const ConverterSettings& settings, const char* temporary,
                             void* progressUser) {
  if (SameFile(inPath, outPath) == 1) {
    LogLine("%s: Output would overwrite the input file, skipped", inPath);
    return ConversionResult::kFailed;
  }
  StreamInfo info;
  int probed = ProbeInputFile(inPath, &info);
  if (probed == kProbeUnknownFormat) LogLine("%s: Unknown file format", inPath);
  if (probed == kProbeCannotOpen) LogLine("%s: Error opening file", inPath);
  if (probed != 0) return ConversionResult::kFailed;

  const char* waveIn = inPath;
  if (info.layer == 2 || info.layer == 3) {
    ConversionResult decoded = DecodeMpegAudio(inPath, temporary, info.channels, info.frequency,
                                               ShowProgress, progressUser);
    // An incomplete decode fails the conversion: the original stays.
    if (decoded != ConversionResult::kDone) return StepEnded(decoded);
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
    LogLine("ERROR %s: Cannot create: the folder's path leaves no room for a partial file",
            outPath);
    return ConversionResult::kFailed;
  }
  AudioSettings audio;
  GetAudioSettings(&audio);
  char outcome[2 * kPathSize + 160];
  LoudnessOutcome loudness;
  bool measured = false;
  ConversionResult encoded = EncodeWithAudioSettings(waveIn, partial, outPath, &info, audio,
                                                     outcome, sizeof outcome, &loudness, &measured,
                                                     progressUser);
  if (!OutputMade(encoded)) {
    DeletePath(partial);  // a failed or stopped conversion leaves no output behind
    return StepEnded(encoded);
  }
  if (PathSize(partial) == 0) {
    DeletePath(partial);  // no audio: no output, and nothing to delete an original for
    LogLine("%s: Holds no audio, not converted", inPath);
    return ConversionResult::kFailed;
  }
  int error = 0;
  if (PutOutputInPlace(partial, outPath, &error) != 0) {
    char reason[256];
    SystemErrorText(error, reason, sizeof reason);
    LogLine("ERROR writing file %s: %s", outPath, reason);
    return ConversionResult::kFailed;
  }
  // The outcome line only now that the output is in place, then its loudness.
  LogLine("%s", outcome);
  if (measured) {
    char record[kPathSize];
    JoinPath(record, sizeof record, HomeFolder(), kLoudnessRecordName);
    (void)RecordLoudness(record, inPath, outPath, loudness);
  }
  return encoded;
}

InputWatcher::InputWatcher(WatcherContext* context) : state_(std::make_unique<State>()) {
  // The system's context keeps nothing: one serves every watcher.
  static WatcherContext& system = *new WatcherContext;
  state_->context = context != nullptr ? context : &system;
}

InputWatcher::~InputWatcher() = default;

void InputWatcher::Pass(PassSummary* summary) {
  *summary = PassSummary{};
  WatcherState& watcher = *state_;
  std::lock_guard<std::mutex> passLock(g_passMutex);
  ConverterSettings settings;
  GetSettings(&settings);
  if (settings.InDir[0] == '\0' || settings.OutDir[0] == '\0') return;
  WatchSettings watch;
  GetWatchSettings(&watch);
  watcher.quiet.SetQuiet(watch.QuietSeconds * kNanosecondsPerSecond);
  std::vector<FolderEntry> entries;
  PassState state;
  state.watcher = &watcher;
  state.now = watcher.context->Now();
  state.oneFolder = SameFile(settings.InDir, settings.OutDir) == 1;
  state.inHome = SameFile(settings.InDir, HomeFolder()) == 1;
  TakeCloseEvents(&watcher, settings.InDir, state.now);
  if (ListFolder(settings.InDir, &entries) == 0) {
    summary->listed = true;
    AudioSettings audio;
    GetAudioSettings(&audio);
    int workers = audio.ConversionsAtOnce;
    std::vector<std::string> temporaries;
    for (int worker = 0; worker < workers; ++worker) {
      temporaries.push_back(WorkerTemporaryPath(worker));
      DeletePath(temporaries.back().c_str());
    }
    KeepConverterFiles(&state.own, HomeFolder(), temporaries[0].c_str());
    for (size_t worker = 1; worker < temporaries.size(); ++worker)
      state.own.Keep(temporaries[worker].c_str(), "the temporary file");
    // The decode files of workers that an earlier run with more conversions
    // at once left behind (stopped hard) are ours as well.
    for (int worker = workers > 1 ? workers : 1; worker < kMaxConversionsAtOnce; ++worker) {
      std::string left = WorkerTemporaryPath(worker);
      DeletePath(left.c_str());
    }
    char record[kPathSize];
    JoinPath(record, sizeof record, HomeFolder(), kOutputRecordName);
    if (watcher.outputsFile != record) {
      watcher.outputs = OutputRecord();
      watcher.outputs.Load(record);
      watcher.outputsFile = record;
    }
    if (workers == 1) {
      ConvertOneByOne(settings.InDir, entries, temporaries[0].c_str(), &state, summary);
    } else {
      ConvertAtOnce(settings.InDir, entries, temporaries, &state, summary);
    }
    // The marks were written as each file finished; a sync that fails stays
    // due and is tried again at the next pass.
    (void)watcher.context->FlushMarks();
  }
  watcher.quiet.EndPass();
  g_statusTexts.Show(kStatusIdle);
}

void InputWatcher::Run() {
  while (!WatcherStopRequested()) {
    PassSummary summary;
    Pass(&summary);
    SleepInterval();
  }
}

namespace {

// Made once and never destroyed, as the status texts: the watcher's thread
// runs for the whole life of the process.
InputWatcher& ProcessWatcher() {
  static InputWatcher& watcher = *new InputWatcher;
  return watcher;
}

}  // namespace

void WatcherPass(PassSummary* summary) { ProcessWatcher().Pass(summary); }

void WatcherThread() {
  for (;;) {
    PassSummary summary;
    WatcherPass(&summary);
    SleepMilliseconds(kPassInterval);
  }
}

void RunWatcher() { ProcessWatcher().Run(); }
