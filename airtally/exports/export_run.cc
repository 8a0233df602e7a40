// The reports and the exports from one reading of the logs. See
// export_run.h.
#include "airtally/exports/export_run.h"

#include "airtally/exports/play_export.h"
#include "airtally/exports/spot_exports.h"
#include "airtally/exports/table_writer.h"
#include "airtally/log_scan.h"
#include "airtally/songs_report.h"
#include "airtally/spots_report.h"
#include "platform/file.h"

namespace {

// The context FinishSpotsReport hands to OnSpotTable as a void pointer. ok starts true and turns
// false once any export is refused or fails. FinishSpotsPass then combines it with the report's
// own result.
struct SpotsPass {
  const ReportSettings* s;
  const ExportSettings* x;
  const ExportChoices* choices;
  ExportRunLog* log;
  bool ok = true;
};

// result and error keep their defaults of 0, so an outcome counts as written until a result is
// stored in it.
OutputOutcome Outcome(const char* name, const char* failure, const char* path) {
  OutputOutcome o;
  o.name = name;
  o.failure = failure;
  o.path = path;
  return o;
}

// ok is taken before the move, so the answer does not depend on the moved-from outcome.
bool Record(ExportRunLog* log, OutputOutcome outcome) {
  bool ok = outcome.result == 0;
  log->outcomes.push_back(std::move(outcome));
  return ok;
}

// ClockText fills the 32-byte buffer, and the text is copied out before the buffer goes.
std::string TimeText(uint64_t ms) {
  char text[32];
  return std::string(ClockText(ms, text));
}

// The spots export and the as-run proofs from the table, before the report.
bool OnSpotTable(const SpotTable& table, void* context) {
  auto* pass = static_cast<SpotsPass*>(context);
  const ExportSettings& x = *pass->x;
  std::vector<AsRunProof> proofs;
  // The as-run files depend on the advertisers in the table, so they can only be planned here,
  // after the scan. Every csv and html path is checked as one list before anything below is
  // written.
  if (x.AsRunFolder[0] != '\0') {
    proofs = PlanAsRunProofs(table, x.AsRunFolder, *pass->choices);
    std::vector<std::string> paths;
    for (const AsRunProof& p : proofs) {
      paths.push_back(p.csvPath);
      paths.push_back(p.htmlPath);
    }
    if (CheckRunOutputs(*pass->s, &x, &pass->log->refusal, &paths) != 0) {
      // Marks the whole run as refused, and FinishSpotsPass returns false as soon as
      // FinishSpotsReport comes back.
      pass->log->refused = true;
      pass->ok = false;
      return false;
    }
  }
  // The report's outcome goes first, with result 0 for now. FinishSpotsPass noted this index
  // (reportAt) before the call and fills in the real result and error afterwards.
  pass->log->outcomes.push_back(Outcome("Spots report", "Spots report", pass->s->Spots));
  if (x.SpotsCsv[0] != '\0') {
    OutputOutcome o = Outcome("Spots export", "spots export", x.SpotsCsv);
    o.result = WriteSpotExport(table, x.SpotsCsv, pass->choices->format, &o.error);
    // Record is evaluated first, so the outcome is logged even when an earlier step already
    // failed.
    pass->ok = Record(pass->log, std::move(o)) && pass->ok;
  }
  if (x.AsRunFolder[0] != '\0') {
    AsRunTotals all;
    AsRunWriters writers;
    bool written = true;
    // A proof is recorded only when it fails. When all succeed, they are recorded once, as the
    // folder. Plays and milliseconds are summed for every proof, failed or not.
    for (const AsRunProof& proof : proofs) {
      AsRunTotals totals;
      OutputOutcome o = Outcome("As-run proof", "as-run proof", "");
      o.result = WriteAsRunProof(table, proof, *pass->choices, *pass->s, &writers, &totals, &o.error,
                                 &o.path);
      all.plays += totals.plays;
      all.milliseconds += totals.milliseconds;
      if (o.result != 0) {
        written = false;
        Record(pass->log, std::move(o));
      }
    }
    if (written) Record(pass->log, Outcome("As-run proofs", "as-run proofs", x.AsRunFolder));
    pass->ok = pass->ok && written;
    // With 3 proofs and 120 plays this reads "As-run proofs: 3 advertisers, 120 plays, total "
    // followed by the clock text of the summed milliseconds.
    pass->log->totals.push_back("As-run proofs: " + std::to_string(proofs.size()) +
                                " advertisers, " + std::to_string(all.plays) + " plays, total " +
                                TimeText(all.milliseconds));
  }
  return true;
}

// The day files are scanned for spots when any one of the three spots outputs is set.
bool WantsSpotsScan(const ReportSettings& s, const ExportSettings& x) {
  return s.Spots[0] != '\0' || x.SpotsCsv[0] != '\0' || x.AsRunFolder[0] != '\0';
}

// After the scan: the spots export and the as-run proofs, then the spots
// report, each recorded in log.
bool FinishSpotsPass(const ReportSettings& s, const ExportSettings& x, const ExportChoices& choices,
                     SpotTable* table, ExportRunLog* log) {
  SpotsPass pass{&s, &x, &choices, log};
  // OnSpotTable is passed only when an export is asked for. Without one, the callback is nullptr
  // and the report outcome is added below instead.
  bool exports = x.SpotsCsv[0] != '\0' || x.AsRunFolder[0] != '\0';
  // OnSpotTable pushes the report outcome before any other, so it lands at this index.
  size_t reportAt = log->outcomes.size();
  int reportError = 0;
  int result =
      FinishSpotsReport(table, s.Spots, exports ? OnSpotTable : nullptr, &pass, &reportError);
  // A refused as-run file leaves no report outcome in the log.
  if (log->refused) return false;
  if (!exports) {
    log->outcomes.push_back(Outcome("Spots report", "Spots report", s.Spots));
    reportAt = log->outcomes.size() - 1;
  }
  log->outcomes[reportAt].result = result;
  log->outcomes[reportAt].error = reportError;
  return pass.ok && result == 0;
}

// The songs report and the exports it feeds: begun before the scan (their
// files created), finished after it.
struct SongsPass {
  // e points at playExport when the export began, or when titles are wanted. When it is nullptr,
  // BeginSongsReport is given no export. plays carries the plays outcome from Begin to Finish.
  PlayExport playExport;
  PlayExport* e = nullptr;
  OutputOutcome plays;
  SongsReportSteps report;
};

void BeginSongsPass(const ReportSettings& s, const ExportSettings& x, const ExportChoices& choices,
                    SongsPass* pass) {
  // The titles and completeness exports both read the titles gathered in playExport. So the play
  // export is begun even when no plays CSV is set.
  bool titles = x.TitlesCsv[0] != '\0' || x.MissingCsv[0] != '\0';
  pass->plays = Outcome("Plays export", "plays export", x.PlaysCsv);
  if (x.PlaysCsv[0] != '\0' || titles) {
    pass->plays.result = BeginPlayExport(&pass->playExport, x.PlaysCsv, titles, choices, s);
    pass->plays.error = pass->playExport.csv.LastError();
    // With titles wanted, e is set even if BeginPlayExport failed, so the songs report still feeds
    // playExport for those exports.
    if (pass->plays.result == 0 || titles) pass->e = &pass->playExport;
  }
  BeginSongsReport(&pass->report, s, s.Songs, pass->e);
}

bool FinishSongsPass(const ReportSettings& s, const ExportSettings& x, SongsPass* pass,
                     ExportRunLog* log) {
  bool ok = true;
  const PlayExport& playExport = pass->playExport;
  OutputOutcome report = Outcome("Songs report", "Songs report", s.Songs);
  // The report is ended first. The plays export is ended only if it began, and a failed begin
  // keeps its own result and error.
  report.result = EndSongsReport(&pass->report, &report.error);
  ok = Record(log, std::move(report)) && ok;
  if (x.PlaysCsv[0] != '\0') {
    OutputOutcome& plays = pass->plays;
    if (plays.result == 0) {
      plays.result = EndPlayExport(&pass->playExport);
      plays.error = playExport.csv.LastError();
    }
    ok = Record(log, std::move(plays)) && ok;
  }
  // The titles and completeness exports share one totals. The completeness line reads only
  // totals.missing.
  TitleTotals totals;
  if (x.TitlesCsv[0] != '\0') {
    OutputOutcome o = Outcome("Titles export", "titles export", x.TitlesCsv);
    o.result = WriteTitlesExport(playExport, x.TitlesCsv, &o.error, &totals);
    ok = Record(log, std::move(o)) && ok;
    log->totals.push_back("Titles export: " + std::to_string(totals.titles) + " titles, " +
                          std::to_string(totals.plays) + " plays, total " +
                          TimeText(totals.milliseconds));
  }
  if (x.MissingCsv[0] != '\0') {
    OutputOutcome o = Outcome("Completeness check", "completeness check", x.MissingCsv);
    o.result = WriteMissingExport(playExport, x.MissingCsv, &o.error, &totals);
    ok = Record(log, std::move(o)) && ok;
    // For example: "Completeness check: 4 of 50 titles lack a required column (isrc)".
    log->totals.push_back("Completeness check: " + std::to_string(totals.missing) + " of " +
                          std::to_string(playExport.titles.size()) +
                          " titles lack a required column (" + x.Require + ")");
  }
  return ok;
}

// The scans a day file feeds; nullptr for one not wanted.
struct DayScans {
  SpotTable* spots;
  SongRun* songs;
};

// Reads a day file once for every scan that wants it.
void ScanDayFile(const char* path, void* context) {
  // An unreadable day file is skipped without a trace. Both scans get the same bytes and the same
  // day from DayOfLogPath.
  auto* scans = static_cast<DayScans*>(context);
  FileBytes bytes;
  if (ReadWholeFile(path, &bytes) != 0) return;
  int day = DayOfLogPath(path);
  if (scans->spots != nullptr) ScanSpotsLogBytes(scans->spots, bytes.data, bytes.size, day);
  if (scans->songs != nullptr) ScanSongsLogBytes(scans->songs, bytes.data, bytes.size, day);
}

void ScanDays(const ReportSettings& s, DayScans scans) {
  // When neither scan is wanted, the log folder is not walked at all.
  if (scans.spots == nullptr && scans.songs == nullptr) return;
  ForEachDayFile(s.Logsdir, s.FromDate, s.ToDate, ScanDayFile, &scans);
}

}  // namespace

bool RunSpotsAndExports(const ReportSettings& s, const ExportSettings& x,
                        const ExportChoices& choices, ExportRunLog* log) {
  SpotTable table;
  BeginSpotTable(&table, &s);
  ScanDays(s, {WantsSpotsScan(s, x) ? &table : nullptr, nullptr});
  return FinishSpotsPass(s, x, choices, &table, log);
}

bool RunSongsAndExports(const ReportSettings& s, const ExportSettings& x,
                        const ExportChoices& choices, ExportRunLog* log) {
  SongsPass pass;
  BeginSongsPass(s, x, choices, &pass);
  // pass.report.scan, set by BeginSongsReport, decides whether the songs report reads the logs.
  ScanDays(s, {nullptr, pass.report.scan ? &pass.report.run : nullptr});
  return FinishSongsPass(s, x, &pass, log);
}

bool RunReportsAndExports(const ReportSettings& s, const ExportSettings& x,
                          const ExportChoices& choices, ExportRunLog* log) {
  // Both halves from one reading of the logs. The songs' files are created
  // before the scan and dropped unwritten when an as-run file is refused.
  SongsPass songs;
  // The songs outputs are begun, and their files created, before the one shared scan of the day
  // files.
  BeginSongsPass(s, x, choices, &songs);
  SpotTable table;
  BeginSpotTable(&table, &s);
  ScanDays(s, {WantsSpotsScan(s, x) ? &table : nullptr,
               songs.report.scan ? &songs.report.run : nullptr});
  bool spots = FinishSpotsPass(s, x, choices, &table, log);
  // A refused as-run file returns before FinishSongsPass, so the songs report and its exports are
  // not finished.
  if (log->refused) return false;
  bool songsWritten = FinishSongsPass(s, x, &songs, log);
  return spots && songsWritten;
}
