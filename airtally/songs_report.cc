// The songs report: the play lines of the period, tallied into the Top list as
// they are written, then the Top list and the total. Single-threaded.
#include "airtally/songs_report.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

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

// Plays of one exact song text, waiting to be counted into the tally.
struct WrittenSong {
  uint64_t hash;
  std::string text;
  int32_t plays;
  int32_t shortPlays;
};
constexpr size_t kWrittenSlots = 8192;  // a power of two
constexpr size_t kMaxWrittenSongs = kWrittenSlots / 2;

// The tally of the play lines, and its owner's duty to free it. Plays are
// first gathered per exact text (a hash and a comparison per play) and
// counted into the tally, which orders without case, in the order the texts
// were first written: that gives the tally that counting play by play gives
// (the first spelling of each song kept, the same songs left out past its
// limit). The gathered texts are counted in whenever kMaxWrittenSongs are
// waiting, and at the end.
struct SongTallyTable {
  std::unique_ptr<SongTally[]> entries;
  int count = 0;
  std::vector<WrittenSong> written;
  std::vector<int32_t> slots = std::vector<int32_t>(kWrittenSlots, -1);  // into written
  bool incomplete = false;  // a song could not be counted in (no memory)
  ~SongTallyTable() {
    if (entries) TallyFree(entries.get(), sizeof(SongTally), count);
  }
};

// Counts plays of text, shortPlays of them short; a new song past the
// tally's limit is not counted.
void CountPlays(SongTallyTable* tally, const char* text, int32_t plays, int32_t shortPlays) {
  SongTally* entry = nullptr;
  if (tally->count >= kMaxTalliedSongs) {
    int lo = 0, hi = tally->count - 1;
    while (lo <= hi && entry == nullptr) {
      int middle = (lo + hi) / 2;
      int order = TallyCompare(text, tally->entries[middle].head.text);
      if (order == 0) {
        entry = &tally->entries[middle];
      } else if (order < 0) {
        hi = middle - 1;
      } else {
        lo = middle + 1;
      }
    }
    if (entry == nullptr) return;
    entry->head.count += plays;
  } else {
    SongTally key{{const_cast<char*>(text), 0}, 0};
    int index = TallyAdd(&key.head, tally->entries.get(), sizeof(SongTally), &tally->count);
    if (index < 0) {  // no memory for the song's text: the Top list would lack it
      tally->incomplete = true;
      return;
    }
    entry = &tally->entries[index];
    entry->head.count += plays - 1;  // TallyAdd counted one
  }
  entry->shortPlays += shortPlays;
}

void CountWrittenSongs(SongTallyTable* tally) {
  for (const WrittenSong& song : tally->written) {
    CountPlays(tally, song.text.c_str(), song.plays, song.shortPlays);
  }
  tally->written.clear();
  tally->slots.assign(kWrittenSlots, -1);
}

// Tallies a song text of the play lines; short: the play counts as a short one.
void TallySong(SongTallyTable* tally, std::string_view song, bool isShort) {
  while (song.size() > 1 && song.back() == ' ') song.remove_suffix(1);
  uint64_t hash = HashBytes(song.data(), song.size());
  size_t slot = static_cast<size_t>(hash) & (kWrittenSlots - 1);
  while (tally->slots[slot] >= 0) {
    WrittenSong& seen = tally->written[static_cast<size_t>(tally->slots[slot])];
    if (seen.hash == hash && seen.text == song) {
      ++seen.plays;
      seen.shortPlays += isShort ? 1 : 0;
      return;
    }
    slot = (slot + 1) & (kWrittenSlots - 1);
  }
  if (tally->written.size() >= kMaxWrittenSongs) {
    CountWrittenSongs(tally);
    slot = static_cast<size_t>(hash) & (kWrittenSlots - 1);
  }
  tally->slots[slot] = static_cast<int32_t>(tally->written.size());
  tally->written.push_back(WrittenSong{hash, std::string(song), 1, isShort ? 1 : 0});
}

bool IsShortDuration(std::string_view text) {
  char durationText[100];
  FormatText(durationText, sizeof durationText, "%.*s",
             static_cast<int>(std::min<size_t>(text.size(), 99)), text.data());
  return ParseDuration(durationText) <= 60000u;
}

// A line of the report as its reading would find it: "start\tduration\tsong".
void TallyReportLine(SongTallyTable* tally, std::string_view line) {
  size_t tab1 = line.find('\t');
  if (tab1 == std::string_view::npos) return;
  size_t tab2 = line.find('\t', tab1 + 1);
  if (tab2 == std::string_view::npos) return;
  TallySong(tally, line.substr(tab2 + 1), IsShortDuration(line.substr(tab1 + 1, tab2 - tab1 - 1)));
}

// The Top list is tallied from the play lines as they are written, as if the
// report were read back as a day file is: lines split at each newline, a CR
// before it dropped unless the write put it there (text mode on Windows: the
// CR of the text itself then stays). A song text never holds a NUL.
void OnPlayLineWritten(std::string_view written, uint32_t duration, void* context) {
  auto* tally = static_cast<SongTallyTable*>(context);
  bool first = true;
  while (!written.empty()) {
    size_t newline = written.find('\n');
    if (newline == std::string_view::npos) return;
    std::string_view line = written.substr(0, newline);
    written.remove_prefix(newline + 1);
    if (!kTextWritesCrLf && !line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!first) {  // a catalogue field with a newline: the rest reads as lines of its own
      TallyReportLine(tally, line);
      continue;
    }
    first = false;
    // The first line is the play's: its times hold no tab, and a duration of
    // 1 ms to 2^31 ms reads back as the value written (no end reads as 1 ms).
    size_t tab1 = line.find('\t');
    size_t tab2 = line.find('\t', tab1 + 1);
    uint32_t value = duration + 1u;
    bool isShort = true;
    if (duration != 0) {
      isShort = value >= 1u && value <= 0x7FFFFFFFu
                    ? value <= 60000u
                    : IsShortDuration(line.substr(tab1 + 1, tab2 - tab1 - 1));
    }
    TallySong(tally, line.substr(tab2 + 1), isShort);
  }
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

// After the scan: the tally of the play lines (made as they were written) in
// Top order, then the Top list and the total appended to the report or, with
// Onlytop, written alone to a file of their own; then the report is put in
// place. Returns what CreateOutput and CommitOutput return, or
// kOutputNotWritten when a song could not be counted.
OutputResult FinishSongsReport(const ReportSettings& settings, const char* songsPath,
                               PendingFile* plays, SongTallyTable* tally, uint32_t totalSeconds,
                               int* error) {
  File& file = plays->file();
  if (file.HadError()) {
    *error = file.LastError();
    return kOutputNotWritten;
  }
  CountWrittenSongs(tally);
  if (tally->incomplete) {  // a report with a wrong Top list is not written
    *error = OutOfMemoryError();
    return kOutputNotWritten;
  }
  std::stable_sort(
      tally->entries.get(), tally->entries.get() + tally->count,
      [](const SongTally& a, const SongTally& b) { return a.head.count > b.head.count; });

  PendingFile onlyTop;  // the plays' file is then dropped
  PendingFile* out = plays;
  if (settings.Onlytop) {
    OutputResult created = CreateOutput(&onlyTop, songsPath, true, error);
    if (created != kOutputWritten) return created;
    out = &onlyTop;
  }
  WriteTopAndTotal(&out->file(), settings, *tally, totalSeconds);
  return CommitOutput(out, error);
}

}  // namespace

// What the steps keep between the beginning and the end of a run: the
// report's file and the tally of its play lines.
struct SongsReportState {
  const ReportSettings* settings = nullptr;
  const char* songsPath = nullptr;
  PendingFile plays;
  SongTallyTable tally;
  bool report = false;
  bool catalogueOpen = false;
  OutputResult created = kOutputWritten;
  int error = 0;
  ~SongsReportState() {
    if (catalogueOpen) CloseCatalogue();
  }
};

SongsReportSteps::SongsReportSteps() = default;
SongsReportSteps::~SongsReportSteps() = default;

void BeginSongsReport(SongsReportSteps* steps, const ReportSettings& settings,
                      const char* songsPath, PlayExport* e) {
  steps->state = std::make_unique<SongsReportState>();
  SongsReportState& st = *steps->state;
  st.settings = &settings;
  st.songsPath = songsPath;
  st.report = songsPath != nullptr && songsPath[0] != '\0';
  steps->scan = false;
  if (!st.report && e == nullptr) return;
  st.created = st.report ? CreateOutput(&st.plays, songsPath, true, &st.error) : kOutputWritten;
  if (st.created != kOutputWritten) {
    if (e == nullptr) return;
    st.report = false;  // the export is still written whole from the scan
  }
  if (st.report) st.tally.entries.reset(new (std::nothrow) SongTally[kMaxTalliedSongs]);
  BeginSongRun(&steps->run, &settings, st.report ? &st.plays.file() : nullptr);
  steps->run.exportTo = e;
  if (st.tally.entries) {
    steps->run.lineWritten = OnPlayLineWritten;
    steps->run.lineContext = &st.tally;
  }
  OpenCatalogue(settings);
  st.catalogueOpen = true;
  steps->scan = true;
}

OutputResult EndSongsReport(SongsReportSteps* steps, int* error) {
  SongsReportState& st = *steps->state;
  *error = st.error;
  if (!steps->scan) return st.created;
  // Plays still open at the end of the period are not written.
  uint32_t totalSeconds = steps->run.totalSeconds;
  steps->run = SongRun();
  OutputResult result = st.created;
  if (st.report && st.tally.entries) {
    result =
        FinishSongsReport(*st.settings, st.songsPath, &st.plays, &st.tally, totalSeconds, error);
  } else if (st.report) {  // no room for the tally: the export is still written
    *error = OutOfMemoryError();
    result = kOutputNotWritten;
  }
  CloseCatalogue();
  st.catalogueOpen = false;
  return result;
}

OutputResult RunSongsReport(const ReportSettings& settings, const char* logsdir,
                            const char* songsPath, int fromDay, int toDay) {
  int error = 0;
  return RunSongsReportAndExport(settings, logsdir, songsPath, fromDay, toDay, nullptr, &error);
}

OutputResult RunSongsReportAndExport(const ReportSettings& settings, const char* logsdir,
                                     const char* songsPath, int fromDay, int toDay, PlayExport* e,
                                     int* error) {
  SongsReportSteps steps;
  BeginSongsReport(&steps, settings, songsPath, e);
  if (steps.scan) {
    ForEachDayFile(
        logsdir, fromDay, toDay,
        [](const char* path, void* context) { ScanSongsLog(static_cast<SongRun*>(context), path); },
        &steps.run);
  }
  return EndSongsReport(&steps, error);
}
