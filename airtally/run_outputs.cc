// What a report run must never write over. See run_outputs.h.
#include "airtally/run_outputs.h"

#include "airtally/export_settings.h"
#include "airtally/report_dialog_layout.h"
#include "airtally/report_settings.h"
#include "common/config_store.h"
#include "common/day_log.h"
#include "common/time_text.h"
#include "platform/file_identity.h"
#include "platform/pending_file.h"
#include "recdb/rxdb_format.h"

namespace {

struct RunOutput {
  const char* field;  // in messages
  int controlId;
  const char* what;  // as a later output's refusal names it
  const char* path;
};

}  // namespace

void KeepRunInputs(const ReportSettings& s, OutputGuard* guard) {
  guard->KeepFolder(s.Logsdir, "a day file", IsDayFileName);
  if (s.DataFolder[0] != '\0') {
    char catalogue[kPathSize];
    JoinPath(catalogue, sizeof catalogue, s.DataFolder, "Songs.db");
    guard->Keep(catalogue, "the catalogue");
    char backup[kPathSize];
    if (CompanionPath(catalogue, ".bak", backup, sizeof backup)) {
      guard->Keep(backup, "the catalogue's backup");
    }
  }
  std::string settings = ConfigFilePath(nullptr);
  guard->Keep(settings.c_str(), "the settings file");
  guard->Keep((settings + ".bak").c_str(), "the settings file's backup");
}

int CheckRunOutputs(const ReportSettings& s, const ExportSettings* exports,
                    OutputRefusal* refusal) {
  OutputGuard guard;
  KeepRunInputs(s, &guard);
  const RunOutput outputs[] = {
      {"Output file for SPOTS", kIdSpots, "the spots report", s.Spots},
      {"Output file for SONGS", kIdSongs, "the songs report", s.Songs},
      {"--spots-csv", 0, "the spots export", exports != nullptr ? exports->SpotsCsv : ""},
      {"--plays-csv", 0, "the plays export", exports != nullptr ? exports->PlaysCsv : ""},
  };
  for (const RunOutput& o : outputs) {
    if (o.path[0] == '\0') continue;
    std::string reason;
    OutputClash clash;
    if (IsNonFileEntry(o.path)) {
      reason = "it is a folder or a device, not a file";
    } else if (guard.Claim(o.path, o.what, &clash) != 0) {
      reason = "it would replace " + clash.what + " \"" + clash.path + "\"";
    } else {
      continue;
    }
    refusal->field = o.field;
    refusal->controlId = o.controlId;
    refusal->path = o.path;
    refusal->reason = reason;
    return -1;
  }
  return 0;
}

int CreateOutput(PendingFile* file, const char* path, bool text, int* error) {
  int r = file->Create(path, text);
  *error = file->LastError();
  if (r == kPendingNotAFile) return kOutputNotAFile;
  return r == 0 ? 0 : kOutputNotCreated;
}

int CommitOutput(PendingFile* file, int* error) {
  if (file->Commit() == 0) return 0;
  *error = file->LastError();
  return kOutputNotWritten;
}
