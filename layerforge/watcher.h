// The watcher: the converter's one worker thread. Once a second it lists the
// input folder and converts every new file (archive mark set) into an MPEG-1
// Layer II file in the output folder once it is finished (quiet for the quiet
// time, no writer holding it; quiet_time.h):
// claim it, clear the mark, probe, decode MPEG input to the temporary WAVE
// file, encode into a partial output put in place whole, delete the original
// when asked and only after a complete read of the file that was taken. Every
// outcome becomes a log line (LogLine); progress texts go to the status line.
//
// With "ConversionsAtOnce" (AudioSettings) above 1 a pass hands the files it
// takes to as many conversion workers (conversion_pool.h), each with its own
// temporary decode file, and ends when all of them have; with 1 it converts
// them itself, one after another.
//
// Threads: WatcherThread / RunWatcher / WatcherPass run on the watcher thread
// only; they read the settings through GetSettings. Conversions run on it or
// on the pass's workers. The status line is the front end's: the watcher and
// the workers hand texts to its StatusLine, which must pass them on to the
// thread that owns the control. RequestWatcherStop may come from any thread or
// a signal handler; it cuts every running conversion short.
#pragma once

#include <cstddef>
#include <memory>

#include "layerforge/conversion_result.h"
#include "layerforge/status_texts.h"

struct ConverterSettings;
class WatcherContext;


// Installs the status line (before the worker starts; nullptr: none).
void SetStatusLine(StatusLine* status);

// The progress callback handed to the decoder and the encoder. user is
// nullptr for the one conversion of the status line, or a worker's own value
// when several convert at once: the line then shows every worker's latest
// text. Shows the text when it differs from the text shown last. Answers 0,
// so a conversion is never cut short, unless a stop was requested
// (RequestWatcherStop), which the command-line front end does on Ctrl-C.
int ShowProgress(void* user, const char* text);

// What one pass did.
struct PassSummary {
  bool listed = false;        // both folders set and the input folder could be listed
  int converted = 0;          // complete outputs
  int failed = 0;             // files that gave a failure line (or cannot be opened)
  int busy = 0;               // skipped because another program still writes them
  int waiting = 0;            // new or changed lately: not yet quiet for the quiet time
  int recordingsWaiting = 0;  // of those, recordings whose header promised nothing yet
  int claimed = 0;            // being converted by another converter
  int stopped = 0;            // cut short by a stop request; their marks stay set
};

// A watcher of the input folder of the settings in force: what it has seen
// of each file from pass to pass (when it last changed, which input made
// which output, which files could not be opened) and the context it asks
// for the time, the marks and the writers (watcher_context.h). The
// converter's programs use the one of WatcherPass and RunWatcher below;
// tests make their own. One pass at a time in a process, whichever watcher
// makes it (the decode files are the process's): a pass of another watcher
// waits for the one under way to end.
class InputWatcher {
 public:
  // context: nullptr for the system's; else it must outlive the watcher.
  explicit InputWatcher(WatcherContext* context = nullptr);
  ~InputWatcher();
  InputWatcher(const InputWatcher&) = delete;
  InputWatcher& operator=(const InputWatcher&) = delete;

  // One pass over the input folder (no sleep). A file is taken once it has
  // been quiet for the quiet time ("QuietSeconds", WatchSettings) since this
  // watcher first saw it, since a pass saw it change and since its
  // modification time, and no writer holds it; a WAVE whose header promised
  // nothing yet waits kInProgressFactor times as long.
  void Pass(PassSummary* summary);
  // Passes until a stop is requested; returns after the pass that saw it.
  void Run();

  struct State;

 private:
  std::unique_ptr<State> state_;
};

// The process's watcher (the system's context): one pass, as above.
void WatcherPass(PassSummary* summary);

// The thread procedure of the windowed front ends: passes of the process's
// watcher with a one-second sleep between them, for the whole life of the
// process.
void WatcherThread();

// Passes of the process's watcher until a stop is requested; returns after
// the pass that saw it.
void RunWatcher();
// Asks RunWatcher to stop and a running conversion to be cut short. Safe in a
// signal handler.
void RequestWatcherStop();
void ClearWatcherStop();
bool WatcherStopRequested();

// The temporary WAVE file of MPEG input: "mpegdecoded.tmp" in the home folder
// while this process owns that name; when another running converter owns it,
// "mpegdecoded-<process id>.tmp". Chosen on first use (again when the home
// folder changes); path of at most 259 characters. With several conversions
// at once the first worker uses it and worker n - 1 the same name with
// "-job<n>" before ".tmp".
const char* TemporaryFilePath();

// The output path for an entry name: out folder joined with the name, whose
// text after its last '.' becomes extension when extension is not empty and
// the name has a '.'. Returns false when the path had to be cut to capacity.
bool MakeOutputPath(char* out, size_t capacity, const char* outDir, const char* name,
                    const char* extension);

// Converts one file: refuses an output path that names the input file itself,
// probes (logging "%s: Unknown file format" / "%s: Error opening file"),
// decodes MPEG input into temporary, applies the channel choice and bitrate of
// settings and encodes into a partial file that is put in place as outPath
// (output_file.h). Returns kDone after "MPEG software encoded Ok" when all of
// the input was read, kIncomplete when the output is whole but the input held
// less than its header gave, kFailed on failure (logged; MPEG input whose
// decode was incomplete fails too), kStopped when a stop request cut it short;
// after a failure or a stop no partial output is left. Worker thread (or a
// program without one). progressUser goes to ShowProgress with the progress
// texts (nullptr: the one conversion of the status line).
ConversionResult ConvertFile(const char* inPath, const char* outPath,
                             const ConverterSettings& settings, const char* temporary,
                             void* progressUser = nullptr);
