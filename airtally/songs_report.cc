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
#include "airtally/song_pairing.h"
#include "common/tally.h"
#include "common/text_util.h"
#include "common/time_text.h"
#include "platform/file.h"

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

// Reads the play lines back from the report file. False when it cannot be read.
bool TallyReport(const char* songsPath, SongTallyTable* tally) {
  FileBytes bytes;
  if (ReadWholeFile(songsPath, &bytes) != 0) return false;
  ForEachLogLine(bytes.data, bytes.size, OnReportLine, tally);
  return true;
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

}  // namespace

int RunSongsReport(const ReportSettings& settings, const char* logsdir, const char* songsPath,
                   int fromDay, int toDay) {
  return RunSongsReportAndExport(settings, logsdir, songsPath, fromDay, toDay, nullptr);
}

int RunSongsReportAndExport(const ReportSettings& settings, const char* logsdir,
                            const char* songsPath, int fromDay, int toDay, PlayExport* e) {
  bool report = songsPath != nullptr && songsPath[0] != '\0';
  if (!report && e == nullptr) return 0;
  uint32_t totalSeconds = 0;
  {
    File out;
    if (report && out.Open(songsPath, FileMode::kWrite, true) != 0) return -1;
    SongRun run;
    if (BeginSongRun(&run, &settings, report ? &out : nullptr) != 0) return -1;
    run.exportTo = e;
    OpenCatalogue(settings);
    ForEachDayFile(
        logsdir, fromDay, toDay,
        [](const char* path, void* context) { ScanSongsLog(static_cast<SongRun*>(context), path); },
        &run);
    totalSeconds = run.totalSeconds;
  }  // plays still open at the end of the period are not written
  if (!report) {
    CloseCatalogue();
    return 0;
  }

  SongTallyTable tally;
  tally.entries.reset(new (std::nothrow) SongTally[kMaxTalliedSongs]);
  if (!tally.entries || !TallyReport(songsPath, &tally)) {
    CloseCatalogue();
    return 0;
  }
  std::stable_sort(tally.entries.get(), tally.entries.get() + tally.count,
                   [](const SongTally& a, const SongTally& b) { return a.head.count > b.head.count; });

  File out;
  if (out.Open(songsPath, settings.Onlytop ? FileMode::kWrite : FileMode::kAppend, true) != 0) {
    CloseCatalogue();
    return -1;
  }
  WriteTopAndTotal(&out, settings, tally, totalSeconds);
  out.Close();
  CloseCatalogue();
  return 0;
}
