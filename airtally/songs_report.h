// The songs report: every play of the period day by day, then the Top list
// ranked by plays with the short plays, then the total songs time.
//
// One report per call, on the calling thread; the catalogue hooks and the
// DescribeSong buffer are process-wide, so songs reports do not run in
// parallel.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "airtally/run_outputs.h"
#include "airtally/song_pairing.h"
#include "common/tally.h"

struct PlayExport;
struct ReportSettings;

constexpr int kMaxTalliedSongs = 66666;

// One song of the Top list: the tally's head (the song text, owned by the
// tally, and the number of plays), then the short plays: plays below one
// minute, plays without an end included.
struct SongTally {
  TallyHead head;
  int32_t shortPlays;
};

// Writes the songs report to songsPath for the days fromDay to toDay (both
// included; none when fromDay is greater), reading the day files of logsdir.
// Uses FromTime, ToTime, Top, Onlytop, DataFolder and DumpFields of settings.
// The report is written through a temporary file beside songsPath (the Top
// list is tallied from its play lines as they are written) and put in place
// once whole; a failure leaves the previous file as it was. An empty songsPath
// writes nothing and returns kOutputWritten. Returns kOutputWritten,
// kOutputNotCreated, kOutputNotAFile or kOutputNotWritten (also when a song
// could not be counted for want of memory: the Top list would be wrong).
OutputResult RunSongsReport(const ReportSettings& settings, const char* logsdir,
                            const char* songsPath, int fromDay, int toDay);

// The same run feeding the plays export e as well (nullptr: none), with the
// system's code of a failure in *error. With an empty songsPath, or one that
// cannot be created, only the export is written (the scan runs for it
// alone). The report is byte for byte what RunSongsReport writes.
OutputResult RunSongsReportAndExport(const ReportSettings& settings, const char* logsdir,
                                     const char* songsPath, int fromDay, int toDay, PlayExport* e,
                                     int* error);

// The same run in steps, for a caller that reads each day file once for
// several reports: BeginSongsReport, then ScanSongsLogBytes(&steps->run, ...)
// for every day file in order when steps->scan, then EndSongsReport, which
// returns what RunSongsReportAndExport returns. Steps dropped unfinished
// leave the previous report as it was.
struct SongsReportState;
struct SongsReportSteps {
  SongRun run;
  bool scan = false;  // a report or an export reads the day files
  std::unique_ptr<SongsReportState> state;
  SongsReportSteps();
  ~SongsReportSteps();
};
void BeginSongsReport(SongsReportSteps* steps, const ReportSettings& settings,
                      const char* songsPath, PlayExport* e);
OutputResult EndSongsReport(SongsReportSteps* steps, int* error);
