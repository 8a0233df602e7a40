// Song start and end pairing and the play lines of the songs report. One run
// at a time per SongRun; the DescribeSong buffer is process-wide, so songs
// reports run on one thread.
#include "airtally/song_pairing.h"

#include <cstring>

#include "airtally/catalogue.h"
#include "airtally/log_scan.h"
#include "airtally/exports/play_export.h"
#include "airtally/report_settings.h"
#include "common/text_util.h"
#include "common/time_text.h"
#include "platform/file.h"

namespace {

constexpr char kFilePart[] = " (File ";
constexpr char kEndNotFound[] = "*END NOT FOUND*";
// A play line: two times of at most 31 characters, the song text, three
// separators.
constexpr size_t kPlayLineSize = 32 + 32 + kDescribedSongSize + 3;

// Markers in the order they are tested; the first the line ends with decides.
enum SongEvent { kStart, kEnd, kFlush };
constexpr const char* kSongMarkers[] = {
    ": Song started\n",
    ": Song manually started\n",
    ": Song ended\n",
    ": Song manually ended\n",
    "All ended (Panic button pressed)\n",
    "Orvo terminated\n",
    "Orvo started\n",
};
constexpr SongEvent kSongMarkerEvents[] = {kStart, kStart, kEnd, kEnd, kFlush, kFlush, kFlush};
constexpr int kSongMarkerCount = sizeof kSongMarkers / sizeof kSongMarkers[0];

char g_described[kDescribedSongSize];

OpenPlay& PlayAt(SongRun* run, int index) {
  return run->plays[static_cast<size_t>(run->front + index) % run->plays.size()];
}

// Makes room for one more play: the ring grows (doubling, up to the limit)
// and is laid out from its front again.
void MakeRoom(SongRun* run) {
  if (static_cast<size_t>(run->count) < run->plays.size()) return;
  size_t room = run->plays.empty() ? 16 : run->plays.size() * 2;
  if (room > static_cast<size_t>(kMaxOpenPlays)) room = kMaxOpenPlays;
  std::vector<OpenPlay> grown(room);
  for (int i = 0; i < run->count; ++i) grown[static_cast<size_t>(i)] = PlayAt(run, i);
  run->plays.swap(grown);
  run->front = 0;
}

// Writes the front play (to the report and the export, each when there is
// one) and removes it from the queue. The export is told the catalogue's
// number of the song that the report's text of it gave, so that it need
// not look the song up again.
void WriteFrontPlay(SongRun* run) {
  OpenPlay& p = PlayAt(run, 0);
  int song = -1;
  if (p.duration != 0) run->totalSeconds += p.duration / 1000u;
  if (run->out != nullptr) {
    if (p.day != run->lastHeadingDay) {
      char date[32];
      FormatDate(static_cast<int>(p.day), date, sizeof date);
      run->out->Printf(run->lastHeadingDay == 0 ? "%s\n\n" : "\n\n%s\n\n", date);
      run->lastHeadingDay = p.day;
    }
    // "start\tduration\tsong\n", built here and written at once.
    char line[kPlayLineSize];
    size_t n = 0;
    FormatDuration(p.start + 1u, line, 32, kShowMilliseconds | kShowMinutes);
    n = std::strlen(line);
    line[n++] = '\t';
    if (p.duration != 0) {
      FormatDuration(p.duration + 1u, line + n, 32, kShowMilliseconds | kShowMinutes);
      n += std::strlen(line + n);
    } else {
      std::memcpy(line + n, kEndNotFound, sizeof kEndNotFound - 1);
      n += sizeof kEndNotFound - 1;
    }
    line[n++] = '\t';
    const char* text = DescribeSong(*run->settings, p.name, &song);
    size_t length = std::strlen(text);
    if (length > sizeof line - 1 - n) length = sizeof line - 1 - n;  // never: the text fits
    std::memcpy(line + n, text, length);
    n += length;
    line[n++] = '\n';
    run->out->Write(line, n);
    if (run->lineWritten != nullptr) {
      run->lineWritten(std::string_view(line, n), p.duration, run->lineContext);
    }
  }
  if (run->exportTo != nullptr) ExportPlay(run->exportTo, p, song);
  run->front = static_cast<int>(static_cast<size_t>(run->front + 1) % run->plays.size());
  --run->count;
}

struct SongScan {
  SongRun* run;
  uint32_t day;
};

void OnSongLine(std::string_view line, void* context) {
  auto* scan = static_cast<SongScan*>(context);
  SongRun* run = scan->run;
  int marker = FindLogMarker(line, kSongMarkers, kSongMarkerCount);
  if (marker < 0) return;
  SongEvent event = kSongMarkerEvents[marker];
  if (event == kFlush) {
    FlushAllPlays(run);
    return;
  }
  size_t cut = line.size() - (std::strlen(kSongMarkers[marker]) - 1);
  LogEvent e;
  if (!ReadLogEvent(line, cut, &e)) return;
  if (event == kStart) {
    SongStarted(run, e.name, e.time, scan->day);
  } else {
    SongEnded(run, e.name, e.time);
  }
}

}  // namespace

int BeginSongRun(SongRun* run, const ReportSettings* settings, File* out) {
  run->settings = settings;
  run->out = out;
  run->exportTo = nullptr;
  run->plays.clear();
  run->front = 0;
  run->count = 0;
  run->lastHeadingDay = 0;
  run->totalSeconds = 0;
  return 0;
}

void SongStarted(SongRun* run, std::string_view name, uint32_t time, uint32_t day) {
  // The window in milliseconds, as unsigned numbers: a start minute of 0
  // (an unset value) wraps to the top and takes nothing.
  uint32_t from = (static_cast<uint32_t>(run->settings->FromTime) - 1u) * 60000u;
  uint32_t to = static_cast<uint32_t>(run->settings->ToTime) * 60000u;
  if (time < from || time >= to) return;
  if (run->count >= kMaxOpenPlays) return;
  MakeRoom(run);
  OpenPlay& p = PlayAt(run, run->count);
  size_t n = name.size() < kSongNameSize - 1 ? name.size() : kSongNameSize - 1;
  if (n > 0) std::memcpy(p.name, name.data(), n);
  p.name[n] = '\0';
  p.start = time;
  p.duration = 0;
  p.day = day;
  ++run->count;
}

void SongEnded(SongRun* run, std::string_view name, uint32_t time) {
  // A stored name holds at most 299 characters; a longer end text is compared
  // by as many.
  if (name.size() > kSongNameSize - 1) name = name.substr(0, kSongNameSize - 1);
  for (int i = 0; i < run->count; ++i) {
    OpenPlay& p = PlayAt(run, i);
    if (p.duration != 0) continue;
    if (std::strlen(p.name) < name.size() ||
        (!name.empty() && std::memcmp(p.name, name.data(), name.size()) != 0)) {
      continue;
    }
    p.duration = time > p.start ? time - p.start : time - p.start + kMsPerDay;
    break;
  }
  while (run->count > 0 && PlayAt(run, 0).duration != 0) WriteFrontPlay(run);
}

void FlushAllPlays(SongRun* run) {
  while (run->count > 0) WriteFrontPlay(run);
}

void ScanSongsLogBytes(SongRun* run, const uint8_t* data, size_t size, int day) {
  SongScan scan{run, static_cast<uint32_t>(day)};
  ForEachLogLine(data, size, OnSongLine, &scan);
}

void ScanSongsLog(SongRun* run, const char* path) {
  FileBytes bytes;
  if (ReadWholeFile(path, &bytes) != 0) return;
  ScanSongsLogBytes(run, bytes.data, bytes.size, DayOfLogPath(path));
}

const char* DescribeSong(const ReportSettings& settings, const char* name, int* song) {
  if (CatalogueDescribeSong(settings, name, g_described, sizeof g_described, song)) {
    return g_described;
  }
  CopyText(g_described, sizeof g_described, name);
  if ((settings.DumpFields & kDumpFile) == 0) {
    char* filePart = std::strstr(g_described, kFilePart);
    if (filePart != nullptr) *filePart = '\0';
  }
  return g_described;
}
