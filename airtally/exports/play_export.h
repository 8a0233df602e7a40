// The plays export (one CSV row per song play of the period and daily window,
// in the order of the songs report) and the tally of titles behind the titles
// export and the completeness check, all fed by the songs report's own scan:
// song_pairing.h calls ExportPlay as it writes each play.
//
// Columns are listed in docs/exports.md. One export per run, on the thread of
// the report that feeds it; the catalogue lookups go through the songs
// report's open catalogue, each file once per run.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "airtally/exports/csv_writer.h"
#include "airtally/exports/export_choices.h"
#include "airtally/report_settings.h"
#include "airtally/song_pairing.h"
#include "common/text_util.h"

// What the catalogue holds for one file: whether it holds the file, its
// Artist and Title, and the fields the columns name (in fieldIds' order).
struct CatalogueRow {
  bool found = false;
  std::string artist;
  std::string title;
  std::vector<std::string> fields;
};

// One title of the tally: the songs report's text of it (as its Top list
// counts it), its first play, and its counts.
struct TitleTally {
  std::string text;
  OpenPlay first;
  uint32_t plays = 0;
  uint32_t shortPlays = 0;  // below one minute, or without an end (as the Top list counts)
  uint64_t milliseconds = 0;
  uint32_t lastDay = 0;
  uint32_t lastStart = 0;
};

// What a logged song text leads to, found at its first play: its catalogue
// row (nullptr: none looked up), its title (kNoTitle while titles are not
// tallied) and, for the plays file, the cells of its columns as written: one
// text per run of columns between the per-play ones (date, start, duration,
// seconds), its cells joined by the delimiter.
constexpr size_t kNoTitle = static_cast<size_t>(-1);
struct LoggedText {
  const CatalogueRow* row = nullptr;
  size_t title = kNoTitle;
  std::vector<std::string> cells;
  size_t cellBytes = 0;  // of all the cells
};

// Hashes std::string keys and the string_views looked up in them alike.
struct TextHash {
  using is_transparent = void;
  size_t operator()(std::string_view text) const {
    return static_cast<size_t>(HashBytes(text.data(), text.size()));
  }
};

struct PlayExport {
  const ReportSettings* settings = nullptr;
  const ExportChoices* choices = nullptr;
  CsvWriter csv;
  bool writePlays = false;
  bool tallyTitles = false;
  std::vector<int> fieldIds;  // catalogue fields the columns and the check read
  // A plays row, step by step: the per-play columns as they are, kText for
  // each run of the other columns (one of LoggedText::cells).
  std::vector<ColumnKind> rowSteps;
  bool putRows = false;  // rows put whole (CsvWriter::PutRoom): the format quotes no made cell
  // The date of the last row put whole, and its text.
  bool haveDay = false;
  uint32_t day = 0;
  char dayText[16] = {};
  size_t dayLength = 0;
  std::unordered_map<std::string, CatalogueRow> catalogue;   // by file name
  std::unordered_map<std::string, LoggedText, TextHash, std::equal_to<>> logged;  // by text
  std::vector<const LoggedText*> bySong;  // by the catalogue's number of the text; null: not yet
  std::unordered_map<std::string, size_t> titleOfText;       // folded report text -> title
  std::vector<TitleTally> titles;                            // in the order first played
  std::string key;  // scratch room for lookups
};

// Prepares the export: the plays file at playsPath (nullptr or empty: none)
// with its header row, and the tally of titles when tallyTitles. Returns 0
// or what CsvWriter::Open returns; the system's code of a failure is
// e->csv.LastError().
[[nodiscard]] int BeginPlayExport(PlayExport* e, const char* playsPath, bool tallyTitles,
                                  const ExportChoices& choices, const ReportSettings& settings);
// One play that the songs report writes now; song: the catalogue's number of
// its text (CatalogueDescribeSong), -1 for none.
void ExportPlay(PlayExport* e, const OpenPlay& play, int song = -1);
// Finishes the plays file and puts it in place: 0 when there is none, else
// what CsvWriter::Close returns.
[[nodiscard]] int EndPlayExport(PlayExport* e);

// The titles in the order of the Top list: most plays first, equal counts
// in the order of their texts (letter case folded).
std::vector<const TitleTally*> TitlesInTopOrder(const PlayExport& e);

struct TitleTotals {
  size_t titles = 0;
  uint64_t plays = 0;
  uint64_t milliseconds = 0;
  size_t missing = 0;  // titles lacking a required column
};

// The titles export: one row per title, the chosen columns of its first play
// (without the per-play ones; "text" is the report's text), then Plays,
// Seconds, Short plays, First play, Last play. Returns 0 or what CsvWriter
// returns, with the system's code in *error; *totals filled.
[[nodiscard]] int WriteTitlesExport(const PlayExport& e, const char* path, int* error,
                                    TitleTotals* totals);
// The completeness check: every title lacking a required column, its columns
// as in the titles export, then Missing (the names lacking) and Plays.
// *totals' missing counts them.
[[nodiscard]] int WriteMissingExport(const PlayExport& e, const char* path, int* error,
                                     TitleTotals* totals);
