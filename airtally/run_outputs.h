// The outputs of a report run against everything the run reads or keeps: every
// day file of the logs folder, whatever the period; the catalogue Songs.db and
// its backup; Orvo.cnf and its backup; and the outputs claimed before each
// one. The dialog's "Create" and airtally-cli fill the guard here, in one
// place, before any output is created. Main thread only.
#pragma once

#include <string>
#include <vector>

#include "common/output_guard.h"

struct ExportSettings;
struct ReportSettings;

// How writing one output ended: the report program's result. The system's
// code of a failure travels beside it. The numbers are the reports' own (0
// and -1 as the main dialog's runs return them) and stay what they were, so
// that the exports' records and the command line keep reading them as ints.
enum [[nodiscard]] OutputResult : int {
  kOutputWritten = 0,      // written, or none asked for
  kOutputNotCreated = -1,  // its temporary file could not be created
  kOutputNotWritten = -3,  // a write, the flush, the close or the rename failed, or the
                           // content could not be made whole (no memory for the Top list)
  kOutputNotAFile = -4,    // the path names a folder or a device (no system code)
};

class PendingFile;

// Creates the temporary file of the output path (pending_file.h): 0,
// kOutputNotCreated with the system's code in *error, or kOutputNotAFile.
OutputResult CreateOutput(PendingFile* file, const char* path, bool text, int* error);
// Puts the output in place: 0, or kOutputNotWritten with the system's code in
// *error (the previous file is then as it was).
OutputResult CommitOutput(PendingFile* file, int* error);

// Keeps in guard what a run on settings reads or keeps.
void KeepRunInputs(const ReportSettings& settings, OutputGuard* guard);

// The first output refused, and why.
struct OutputRefusal {
  const char* field = "";  // "Output file for SPOTS", ..., "--plays-csv"
  int controlId = 0;       // the dialog's edit; 0 for the exports, which have none
  std::string path;        // the output as given
  std::string reason;      // "it would replace the catalogue \"...\"" and the like
};

// Claims the outputs in this order: the spots report, the songs report,
// then, with exports, the spots export, the plays export, the titles export,
// the completeness check and the files of the as-run proofs (asRun, known
// after the scan; nullptr before it). An empty path is no output. An output
// is refused when it would replace something kept or claimed before it, or
// when it names a folder or a device; the as-run folder when it is not a
// folder. 0 when every output is free; -1 with *refusal filled for the first
// that is not.
[[nodiscard]] int CheckRunOutputs(const ReportSettings& settings, const ExportSettings* exports,
                    OutputRefusal* refusal, const std::vector<std::string>* asRun = nullptr);
