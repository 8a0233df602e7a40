// Spot plays collected per spot from the day files and written as one report.
// Single-threaded per table.
#include "airtally/spots_report.h"

#include <cstring>

#include "airtally/log_scan.h"
#include "airtally/report_settings.h"
#include "airtally/run_outputs.h"
#include "common/tally.h"
#include "common/text_util.h"
#include "common/time_text.h"
#include "platform/file.h"
#include "platform/pending_file.h"

namespace {

// Each marker ends in a newline; the index FindLogMarker returns picks the event from
// kSpotMarkerEvents, so the two arrays must stay in the same order.
constexpr const char* kSpotMarkers[] = {
    ": Spot started\n",
    ": Spot ended\n",
    "All ended (Panic button pressed)\n",
    "Orvo terminated\n",
    "Orvo started\n",
};
enum SpotEvent { kStart, kEnd, kEndAll };
// Written instead of a length for a play that never got an end.
constexpr char kEndMissed[] = "End missed";
constexpr SpotEvent kSpotMarkerEvents[] = {kStart, kEnd, kEndAll, kEndAll, kEndAll};
constexpr int kSpotMarkerCount = sizeof kSpotMarkers / sizeof kSpotMarkers[0];

// The texts compared as TallyCompare does, over string views.
int CompareNames(std::string_view a, std::string_view b) {
  size_t n = a.size() < b.size() ? a.size() : b.size();
  for (size_t i = 0; i < n; ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]);
    unsigned char y = static_cast<unsigned char>(b[i]);
    if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y - 'A' + 'a');
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

// Binary search: the index of the spot, or -1 with *insertAt its sorted place.
int FindSpot(const SpotTable& table, std::string_view name, size_t* insertAt) {
  // Searches the half-open range [lo, hi); taking middle as lo + (hi - lo) / 2 keeps the sum from
  // overflowing.
  size_t lo = 0, hi = table.spots.size();
  while (lo < hi) {
    size_t middle = lo + (hi - lo) / 2;
    int order = CompareNames(name, table.spots[middle].name);
    if (order == 0) return static_cast<int>(middle);
    if (order < 0) {
      hi = middle;
    } else {
      lo = middle + 1;
    }
  }
  // On a miss lo is the first spot whose name sorts after name, so inserting there keeps the
  // vector sorted.
  if (insertAt != nullptr) *insertAt = lo;
  return -1;
}

void AddPlay(SpotEntry* spot, const SpotPlay& play) {
  // Room grows in steps of kSpotPlayStep places.
  if (spot->plays.size() == spot->plays.capacity()) {
    spot->plays.reserve(spot->plays.size() + kSpotPlayStep);
  }
  spot->plays.push_back(play);
}

uint32_t PlayDuration(const SpotPlay& p) {
  // An end at or before the start is taken as past midnight: a start at 23:59:00 (86340000 ms) and
  // an end at 0:01:00 (60000 ms) give 60000 - 86340000 + 86400000 = 120000 ms; the unsigned wrap
  // cancels out.
  return p.end > p.start ? p.end - p.start : p.end - p.start + 86400000u;
}

// "%d:%02d:%02d.%03d" of milliseconds; totals past 2^31 ms keep counting up
// instead of turning negative.
char* FormatPlayTime(uint32_t ms, char* buffer, size_t capacity) {
  // Values that fit a signed 32-bit number use FormatClock as they are.
  if (ms <= 0x7FFFFFFFu) return FormatClock(static_cast<int32_t>(ms), buffer, capacity);
  // For 3000000000 ms: 3000000 s give 833 hours, 20 minutes, 0 seconds and 0 ms, written
  // "833:20:00.000".
  uint32_t seconds = ms / 1000u;
  FormatText(buffer, capacity, "%u:%02u:%02u.%03u", seconds / 3600u, seconds / 60u % 60u,
             seconds % 60u, ms % 1000u);
  return buffer;
}

// Context handed to the line callback: the table, and the day every play read from this file
// belongs to.
struct SpotScan {
  SpotTable* table;
  uint32_t day;
};

void OnSpotLine(std::string_view line, void* context) {
  auto* scan = static_cast<SpotScan*>(context);
  int marker = FindLogMarker(line, kSpotMarkers, kSpotMarkerCount);
  if (marker < 0) return;
  // Cut is the line's length less the marker's length without its newline; ReadLogEvent reads the
  // time and name from the part before it.
  size_t cut = line.size() - (std::strlen(kSpotMarkers[marker]) - 1);
  LogEvent e;
  // Lines whose time or name cannot be read are skipped.
  if (!ReadLogEvent(line, cut, &e)) return;
  switch (kSpotMarkerEvents[marker]) {
    case kStart: SpotStarted(scan->table, e.name, e.time, scan->day); break;
    case kEnd: SpotEnded(scan->table, e.name, e.time); break;
    case kEndAll: EndAllSpots(scan->table, e.time); break;
  }
}

}  // namespace

void BeginSpotTable(SpotTable* table, const ReportSettings* settings) {
  table->settings = settings;
  table->spots.clear();
  table->totalSeconds = 0;
}

void SpotStarted(SpotTable* table, std::string_view name, uint32_t time, uint32_t day) {
  // The window is in ms since midnight: FromTime 61 and ToTime 120 give from 3600000 and to
  // 7200000, both included.
  uint32_t from = (static_cast<uint32_t>(table->settings->FromTime) - 1u) * 60000u;
  uint32_t to = static_cast<uint32_t>(table->settings->ToTime) * 60000u;
  if (time < from || time > to) return;
  SpotPlay play{day, time, kNoEnd};
  size_t insertAt = 0;
  int index = FindSpot(*table, name, &insertAt);
  if (index >= 0) {
    AddPlay(&table->spots[static_cast<size_t>(index)], play);
    return;
  }
  // Spots already in the table still gain plays when the table is full.
  if (table->spots.size() >= static_cast<size_t>(kMaxSpots)) return;
  SpotEntry entry;
  entry.name = std::string(name);
  AddPlay(&entry, play);
  // Inserting at the sorted place keeps FindSpot's binary search valid; the entry keeps the
  // spelling met first.
  table->spots.insert(table->spots.begin() + static_cast<std::ptrdiff_t>(insertAt),
                      std::move(entry));
}

void SpotEnded(SpotTable* table, std::string_view name, uint32_t time) {
  int index = FindSpot(*table, name, nullptr);
  if (index < 0) return;
  // Every entry is created holding one play, so back() always has one; only the last play can take
  // an end, and an end after it has one is ignored.
  SpotPlay& last = table->spots[static_cast<size_t>(index)].plays.back();
  if (last.end == kNoEnd) last.end = time;
}

// Reached from the panic and Orvo lines: every spot with an open last play is ended at that time.
void EndAllSpots(SpotTable* table, uint32_t time) {
  for (SpotEntry& spot : table->spots) {
    SpotPlay& last = spot.plays.back();
    if (last.end == kNoEnd) last.end = time;
  }
}

void ScanSpotsLogBytes(SpotTable* table, const uint8_t* data, size_t size, int day) {
  SpotScan scan{table, static_cast<uint32_t>(day)};
  ForEachLogLine(data, size, OnSpotLine, &scan);
}

void ScanSpotsLog(SpotTable* table, const char* path) {
  FileBytes bytes;
  // A nonzero result from ReadWholeFile leaves the table as it was.
  if (ReadWholeFile(path, &bytes) != 0) return;
  ScanSpotsLogBytes(table, bytes.data, bytes.size, DayOfLogPath(path));
}

void WriteSpotsReport(SpotTable* table, File* out) {
  bool details = table->settings->SpotDetails != 0;
  for (const SpotEntry& spot : table->spots) {
    out->Printf("Spot name: %s\n", spot.name.c_str());
    if (details) out->Printf("\n");
    uint32_t total = 0;
    for (const SpotPlay& p : spot.plays) {
      // A play without an end adds 0 to the total but is still counted, so it lowers the mean.
      uint32_t duration = p.end != kNoEnd ? PlayDuration(p) : 0;
      total += duration;
      if (!details) continue;
      // "date\tstart\tlength\n" or "date\tstart\tEnd missed\n", built here and
      // written at once.
      char line[3 * 32];
      size_t n = std::strlen(FormatDate(static_cast<int>(p.day), line, 32));
      line[n++] = '\t';
      n += std::strlen(FormatPlayTime(p.start, line + n, 32));
      line[n++] = '\t';
      if (p.end != kNoEnd) {
        n += std::strlen(FormatPlayTime(duration, line + n, 32));
      } else {
        // No NUL is copied, since the line is written by its length n.
        std::memcpy(line + n, kEndMissed, sizeof kEndMissed - 1);
        n += sizeof kEndMissed - 1;
      }
      line[n++] = '\n';
      out->Write(line, n);
    }
    char totalText[32], meanText[32];
    FormatPlayTime(total, totalText, sizeof totalText);
    // Every entry holds at least one play, so the division never sees zero.
    FormatPlayTime(total / static_cast<uint32_t>(spot.plays.size()), meanText, sizeof meanText);
    if (details) out->Printf("\n");
    out->Printf("%d times, total playing time %s, mean playing time %s\n\n",
                static_cast<int>(spot.plays.size()), totalText, meanText);
    if (details) out->Printf("\n");
    // Each spot's milliseconds are cut to whole seconds before adding: a spot with 1999 ms adds 1
    // s, so the grand total can fall below the sum of the times shown.
    table->totalSeconds += total / 1000u;
  }
  uint32_t t = table->totalSeconds;
  out->Printf("\n\nTotal spots time %d:%02d:%02d\n", static_cast<int>(t / 3600u),
              static_cast<int>(t / 60u % 60u), static_cast<int>(t % 60u));
}

OutputResult RunSpotsReport(const ReportSettings& settings, const char* logsdir,
                            const char* spotsPath, int fromDay, int toDay) {
  int reportError = 0;
  return RunSpotsReportWith(settings, logsdir, spotsPath, fromDay, toDay, nullptr, nullptr,
                            &reportError);
}

OutputResult RunSpotsReportWith(const ReportSettings& settings, const char* logsdir,
                                const char* spotsPath, int fromDay, int toDay,
                                SpotTableVisitor visit, void* context, int* reportError) {
  *reportError = 0;
  SpotTable table;
  BeginSpotTable(&table, &settings);
  bool report = spotsPath != nullptr && spotsPath[0] != '\0';
  // With neither a report nor a visitor no day file is read.
  if (!report && visit == nullptr) return kOutputWritten;
  // The lambda captures nothing, so it serves as the plain callback; the table travels as the
  // context.
  ForEachDayFile(
      logsdir, fromDay, toDay,
      [](const char* path, void* table) { ScanSpotsLog(static_cast<SpotTable*>(table), path); },
      &table);
  return FinishSpotsReport(&table, spotsPath, visit, context, reportError);
}

OutputResult FinishSpotsReport(SpotTable* table, const char* spotsPath, SpotTableVisitor visit,
                               void* context, int* reportError) {
  *reportError = 0;
  // A visitor that returns false ends the run with no report, yet the result is kOutputWritten.
  if (visit != nullptr && !visit(*table, context)) return kOutputWritten;
  if (spotsPath == nullptr || spotsPath[0] == '\0') return kOutputWritten;
  PendingFile out;
  // A failure to create is returned as it is, with the system's code already in *reportError.
  OutputResult created = CreateOutput(&out, spotsPath, true, reportError);
  if (created != kOutputWritten) return created;
  WriteSpotsReport(table, &out.file());
  // The temporary file is put in place only here, after the whole report has been written.
  return CommitOutput(&out, reportError);
}
