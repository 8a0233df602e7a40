// One run of the reports with the exports, as airtally-cli and the dialogs'
// "Create" start it: the spots (the spots report, the spots export, the
// as-run proofs) and the songs (the songs report, the plays export, the
// titles export, the completeness check), both fed by one reading of each
// day file when run together, each by its own when run alone. What
// became of each output is logged for the front end to show; the engine
// shows nothing itself. Main thread only (the songs catalogue is
// process-wide).
#pragma once

#include <string>
#include <vector>

#include "airtally/exports/export_choices.h"
#include "airtally/exports/export_settings.h"
#include "airtally/report_settings.h"
#include "airtally/run_outputs.h"

struct OutputOutcome {
  const char* name;     // "Spots report", "Plays export", "As-run proofs", ...
  const char* failure;  // as a failure names it: "Spots report", "plays export", ...
  std::string path;     // the output ("" for a report not asked for)
  int result = 0;       // 0, kOutputNotCreated, kOutputNotWritten, kOutputNotAFile
  int error = 0;        // the system's code of a failure
};

struct ExportRunLog {
  std::vector<OutputOutcome> outcomes;  // in the order the run writes them
  std::vector<std::string> totals;      // one line per summary ("Titles export: ...")
  bool refused = false;                 // an as-run file would replace something kept
  OutputRefusal refusal;                // then: which, and why (nothing was written)
};

// Runs the spots report and its exports, then the songs report and its
// exports, for s with the exports x read into choices, from one reading of
// the logs (the songs' files are created before it). The outputs have
// been checked with CheckRunOutputs; the as-run proofs' files, known only
// after the scan, are checked before anything is written. True when every
// output asked for was written.
// Its two halves, for the dialogs' two report runs: the spots (stops with
// log->refused when an as-run file is refused, nothing written) and the songs.
bool RunSpotsAndExports(const ReportSettings& s, const ExportSettings& x,
                        const ExportChoices& choices, ExportRunLog* log);
bool RunSongsAndExports(const ReportSettings& s, const ExportSettings& x,
                        const ExportChoices& choices, ExportRunLog* log);
bool RunReportsAndExports(const ReportSettings& s, const ExportSettings& x,
                          const ExportChoices& choices, ExportRunLog* log);
