// The songs report's two passes: the play lines of the period, then the tally
// of those lines into the Top list and the total. Single-threaded.
#include "airtally/songs_report.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <string_view>

#include "airtally/catalogue.h"
#include "airtally/log_scan.h"
#include "airtally/report_settings.h"
#include "airtally/run_outputs.h"
#include "airtally/song_pairing.h"
#include "common/tally.h"
#include "common/text_util.h"
#include "common/time_text.h"
#include "platform/file.h"
#include "platform/pending_file.h"

namespace {

// The tally of the play lines read back, and its owner's duty to free it.
struct SongTallyTable {
  std::unique_ptr<SongTally[]> entries;
  int count = 0;
  ~SongTallyTable() {
    if (entries) TallyFree(entries.get(), sizeof(SongTally), count);
  }
};

// Counts one play of text; a new song past the tally's limit is not counted.
SongTally* CountPlay(SongTallyTable* tally, const char* text) {
  if (tally->count >= kMaxTalliedSongs) {
    int lo = 0, hi = tally->count - 1;
    while (lo <= hi) {
      int middle = (lo + hi) / 2;
      int order = TallyCompare(text, tally->entries[middle].head.text);
      if (order == 0) {
        ++tally->entries[middle].head.count;
        return &tally->entries[middle];
      }
      if (order < 0) {
        hi = middle - 1;
      } else {
        lo = middle + 1;
      }
    }
    return nullptr;
  }
  SongTally key{{const_cast<char*>(text), 0}, 0};
  int index = TallyAdd(&key.head, tally->entries.get(),
                       sizeof(SongTally), &tally->count);
  return index >= 0 ? &tally->entries[index] : nullptr;
}

// One play line read back: "start\tduration\tsong".
void TallyPlayLine(SongTallyTable* tally, std::string_view line) {
  size_t tab1 = line.find('\t');
  if (tab1 == std::string_view::npos) return;
  size_t tab2 = line.find('\t', tab1 + 1);
  if (tab2 == std::string_view::npos) return;
  char durationText[100];
  std::string_view field = line.substr(tab1 + 1, tab2 - tab1 - 1);
  FormatText(durationText, sizeof durationText, "%.*s",
             static_cast<int>(std::min<size_t>(field.size(), 99)), field.data());
  uint32_t duration = ParseDuration(durationText);
  std::string song(line.substr(tab2 + 1));
  while (song.size() > 1 && song.back() == ' ') song.pop_back();
  SongTally* entry = CountPlay(tally, song.c_str());
  if (entry != nullptr && duration <= 60000u) ++entry->shortPlays;
}

void OnReportLine(std::string_view line, void* context) {
  TallyPlayLine(static_cast<SongTallyTable*>(context), line);
}

void WriteTopAndTotal(File* out, const ReportSettings& settings, const SongTallyTable& tally,
                      uint32_t totalSeconds) {
  int top = settings.Top;
  int n = top < tally.count ? top : tally.count;
  if (n < 0) n = 0;
  out->Printf("\n\nTop %d\n\n", n);
  for (int i = 0; i < n; ++i) {
    const SongTally& e = tally.entries[i];
    out->Printf("%3d %6d %6d\t%s\n", i + 1, e.head.count, e.shortPlays, e.head.text);
  }
  out->Printf("\n\nTotal songs time %d:%02d:%02d\n", static_cast<int>(totalSeconds / 3600u),
              static_cast<int>(totalSeconds / 60u % 60u), static_cast<int>(totalSeconds % 60u));
}

// The second pass: the play lines read back from the report's own temporary
// file and tallied, then the Top list and the total appended to it or, with
// Onlytop, written alone to a file of their own; then the report is put in
// place. Returns 0 or what CreateOutput and CommitOutput return.
int FinishSongsReport(const ReportSettings& settings, const char* songsPath, PendingFile* plays,
                      uint32_t totalSeconds, int* error) {
  File& file = plays->file();
  if (file.HadError() || file.Seek(0, 2) != 0) {  // the seek hands the buffer to the system
    *error = file.LastError();
    return kOutputNotWritten;
  }
  SongTallyTable tally;
  tally.entries.reset(new (std::nothrow) SongTally[kMaxTalliedSongs]);
  if (!tally.entries) {
    *error = OutOfMemoryError();
    return kOutputNotWritten;
  }
  FileBytes bytes;
  if (ReadWholeFile(plays->temporaryPath(), &bytes) != 0) {
    *error = LastSystemError();
    return kOutputNotWritten;
  }
  ForEachLogLine(bytes.data, bytes.size, OnReportLine, &tally);
  std::stable_sort(
      tally.entries.get(), tally.entries.get() + tally.count,
      [](const SongTally& a, const SongTally& b) { return a.head.count > b.head.count; });

  PendingFile onlyTop;  // the plays' file is then dropped
  PendingFile* out = plays;
  if (settings.Onlytop) {
    int created = CreateOutput(&onlyTop, songsPath, true, error);
    if (created != 0) return created;
    out = &onlyTop;
  }
  WriteTopAndTotal(&out->file(), settings, tally, totalSeconds);
  return CommitOutput(out, error);
}

}  // namespace

int RunSongsReport(const ReportSettings& settings, const char* logsdir, const char* songsPath,
                   int fromDay, int toDay) {
  int error = 0;
  return RunSongsReportAndExport(settings, logsdir, songsPath, fromDay, toDay, nullptr, &error);
}

int RunSongsReportAndExport(const ReportSettings& settings, const char* logsdir,
                            const char* songsPath, int fromDay, int toDay, PlayExport* e,
                            int* error) {
  *error = 0;
  bool report = songsPath != nullptr && songsPath[0] != '\0';
  if (!report && e == nullptr) return 0;
  PendingFile plays;
  int created = report ? CreateOutput(&plays, songsPath, true, error) : 0;
  if (created != 0) {
    if (e == nullptr) return created;
    report = false;  // the export is still written whole from the scan
  }
  uint32_t totalSeconds = 0;
  {
    SongRun run;
    BeginSongRun(&run, &settings, report ? &plays.file() : nullptr);
    run.exportTo = e;
    OpenCatalogue(settings);
    ForEachDayFile(
        logsdir, fromDay, toDay,
        [](const char* path, void* context) { ScanSongsLog(static_cast<SongRun*>(context), path); },
        &run);
    totalSeconds = run.totalSeconds;
  }  // plays still open at the end of the period are not written
  int result =
      report ? FinishSongsReport(settings, songsPath, &plays, totalSeconds, error) : created;
  CloseCatalogue();
  return result;
}
