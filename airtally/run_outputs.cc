// What a report run must never write over. See run_outputs.h.
#include "airtally/run_outputs.h"

#include <cstddef>

#include "airtally/exports/export_settings.h"
#include "airtally/report_dialog_layout.h"
#include "airtally/report_settings.h"
#include "common/config_store.h"
#include "common/day_log.h"
#include "common/time_text.h"
#include "platform/file.h"
#include "platform/file_identity.h"
#include "platform/pending_file.h"
#include "recdb/rxdb_format.h"

namespace {

// One output to check: the field and dialog control a refusal names, the words a later clashing
// output uses for it, and its path, where an empty path means the output was not asked for.
struct RunOutput {
  const char* field;  // in messages
  int controlId;
  const char* what;  // as a later output's refusal names it
  const char* path;
};

}  // namespace

// Every path kept here makes a later Claim of the same path fail, so no report or export can
// replace a day file, the catalogue, the settings file or their backups.
void KeepRunInputs(const ReportSettings& s, OutputGuard* guard) {
  guard->KeepFolder(s.Logsdir, "a day file", IsDayFileName);
  if (s.DataFolder[0] != '\0') {
    char catalogue[kPathSize];
    JoinPath(catalogue, sizeof catalogue, s.DataFolder, "Songs.db");
    guard->Keep(catalogue, "the catalogue");
    char backup[kPathSize];
    // The catalogue's backup is guarded only when CompanionPath returns true; otherwise only the
    // catalogue itself is kept.
    if (CompanionPath(catalogue, ".bak", backup, sizeof backup)) {
      guard->Keep(backup, "the catalogue's backup");
    }
  }
  // The settings file is always found through ConfigFilePath(nullptr), whatever name was passed
  // when loading.
  std::string settings = ConfigFilePath(nullptr);
  guard->Keep(settings.c_str(), "the settings file");
  guard->Keep((settings + ".bak").c_str(), "the settings file's backup");
}

int CheckRunOutputs(const ReportSettings& s, const ExportSettings* exports,
                    OutputRefusal* refusal, const std::vector<std::string>* asRun) {
  // Each check starts with a fresh guard, so claims made by an earlier check never carry over.
  OutputGuard guard;
  KeepRunInputs(s, &guard);
  // The claim order decides which output a clash is blamed on: when the spots and songs paths are
  // the same, the songs report is refused as replacing the spots report.
  std::vector<RunOutput> outputs = {
      {"Output file for SPOTS", kIdSpots, "the spots report", s.Spots},
      {"Output file for SONGS", kIdSongs, "the songs report", s.Songs},
  };
  if (exports != nullptr) {
    // The spots export before the plays export, as the run writes them.
    for (const char* option : {"--spots-csv", "--plays-csv"}) {
      const ExportSettingRow* row = FindExportOption(option);
      outputs.push_back({row->option, 0, row->what, ExportText(*exports, *row)});
    }
    // The other file rows follow in table order; the two exports already added are skipped by
    // their offsets so that neither is claimed twice.
    for (const ExportSettingRow& row : kExportSettingRows) {
      if (row.kind != ExportSettingKind::kFile || row.offset == offsetof(ExportSettings, SpotsCsv) ||
          row.offset == offsetof(ExportSettings, PlaysCsv)) {
        continue;
      }
      outputs.push_back({row.option, 0, row.what, ExportText(*exports, row)});
    }
    const char* folder = exports->AsRunFolder;
    // An as-run folder that is set but is not a folder is refused before any output is claimed,
    // with no dialog control to point at.
    if (folder[0] != '\0' && !IsDirectoryPath(folder)) {
      refusal->field = "--asrun";
      refusal->controlId = 0;
      refusal->path = folder;
      refusal->reason = "it is not a folder";
      return -1;
    }
    if (asRun != nullptr) {
      for (const std::string& path : *asRun) {
        outputs.push_back({"--asrun", 0, "an as-run proof", path.c_str()});
      }
    }
  }
  for (const RunOutput& o : outputs) {
    if (o.path[0] == '\0') continue;
    std::string reason;
    OutputClash clash;
    // This test runs before the claim, so a folder or device path is refused as such and never
    // takes a claim.
    if (IsNonFileEntry(o.path)) {
      reason = "it is a folder or a device, not a file";
    } else if (guard.Claim(o.path, o.what, &clash) != 0) {
      reason = "it would replace " + clash.what + " \"" + clash.path + "\"";
    } else {
      // The output is now claimed, and any later output with the same path clashes with it.
      continue;
    }
    refusal->field = o.field;
    refusal->controlId = o.controlId;
    refusal->path = o.path;
    refusal->reason = reason;
    // Only the first refusal is reported; later outputs are not checked.
    return -1;
  }
  return 0;
}

OutputResult CreateOutput(PendingFile* file, const char* path, bool text, int* error) {
  PlatformResult r = file->Create(path, text);
  *error = file->LastError();
  // This result is tested first, so a folder or device gives -4 rather than -1.
  if (r == PlatformResult::kNotAFile) return kOutputNotAFile;
  return r == PlatformResult::kOk ? kOutputWritten : kOutputNotCreated;
}

OutputResult CommitOutput(PendingFile* file, int* error) {
  // *error is written only when the commit fails; on success it keeps what the caller put there.
  if (file->Commit() == PlatformResult::kOk) return kOutputWritten;
  *error = file->LastError();
  return kOutputNotWritten;
}
