// Song plays from the day files: every start is queued, matched to its end by
// name, and written as one line under the day's heading once every earlier
// play has ended. Also the total songs time of the report.
//
// A SongRun is the state of one songs report run (queue, last heading day,
// total) and belongs to one thread. It starts empty for every run and carries
// over from one day file to the next.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

class File;
struct PlayExport;
struct ReportSettings;

constexpr int kMaxOpenPlays = 10000;
constexpr size_t kSongNameSize = 300;  // 299 characters of a song text are kept

struct OpenPlay {
  char name[kSongNameSize];  // the start line's song text, cut to 299 characters
  uint32_t start;            // time of day of the start, ms since midnight
  uint32_t duration;         // ms; 0 while no end has been seen
  uint32_t day;              // day number of the day file of the start
};

// Receives each play line as it was written to the songs report, newline
// included, with the play's duration (0: no end was found).
using PlayLineVisitor = void (*)(std::string_view line, uint32_t duration, void* context);

struct SongRun {
  const ReportSettings* settings = nullptr;  // FromTime, ToTime, DumpFields
  File* out = nullptr;                       // the songs report; nullptr: none
  PlayExport* exportTo = nullptr;            // the plays export; nullptr: none
  PlayLineVisitor lineWritten = nullptr;     // told of every play line written to out
  void* lineContext = nullptr;
  // The queue, in the order of the starts: a ring from `front`, `count` long,
  // whose room grows as needed up to kMaxOpenPlays.
  std::vector<OpenPlay> plays;
  int front = 0;
  int count = 0;
  uint32_t lastHeadingDay = 0;  // 0: no heading written yet
  uint32_t totalSeconds = 0;    // whole seconds of the plays written
};

// Prepares an empty run over settings that writes to out (which the caller
// opens and closes). Returns 0.
int BeginSongRun(SongRun* run, const ReportSettings* settings, File* out);

// Takes the start when it lies in the daily window and the queue has room.
void SongStarted(SongRun* run, std::string_view name, uint32_t time, uint32_t day);
// Ends the first open play whose name begins with name (the first 299
// characters of a longer name), then writes every ended play at the front.
void SongEnded(SongRun* run, std::string_view name, uint32_t time);
// Writes every play of the queue, ended or not, and empties it.
void FlushAllPlays(SongRun* run);

// Reads one day file's bytes for the day number given. Never reads outside
// data[0, size).
void ScanSongsLogBytes(SongRun* run, const uint8_t* data, size_t size, int day);
// Reads the day file at path; its day comes from the path's last 12
// characters (DDMMYYYY.log). A file that cannot be read adds nothing.
void ScanSongsLog(SongRun* run, const char* path);

// The text written for a song: the catalogue's form while a catalogue is open;
// otherwise the name itself when the "File" field is selected, else the name
// without its " (File " part. The result lives in a process-wide buffer valid
// until the next call. *song (when song is not null): the catalogue's number
// of the name (CatalogueDescribeSong), -1 for none.
const char* DescribeSong(const ReportSettings& settings, const char* name, int* song = nullptr);
