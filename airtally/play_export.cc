// The plays and spots exports. See play_export.h.
#include "airtally/play_export.h"

#include <cstring>
#include <string_view>

#include "airtally/catalogue.h"
#include "airtally/song_pairing.h"
#include "airtally/spots_report.h"
#include "common/text_util.h"
#include "common/time_text.h"

namespace {

constexpr char kFilePart[] = " (File ";
constexpr char kArtistTitle[] = " - ";

struct FieldColumn {
  int bit;
  const char* label;  // as the catalogue hook writes it
};
constexpr FieldColumn kFieldColumns[5] = {
    {kDumpCompilation, "Compilation "},
    {kDumpMusic, "Music "},
    {kDumpLyrics, "Lyrics "},
    {kDumpType, "Type "},
    {kDumpMisc, ""},
};

// Two or more digits of value at out; returns the end.
char* PutDigits(char* out, uint32_t value, int width) {
  char digits[12];
  int n = 0;
  do {
    digits[n++] = static_cast<char>('0' + value % 10u);
    value /= 10u;
  } while (value != 0 && n < 12);
  while (n < width) digits[n++] = '0';
  while (n > 0) *out++ = digits[--n];
  return out;
}

// HH:MM:SS.mmm (one row holds three of these; snprintf would be most of its cost).
void WriteClock(CsvWriter* csv, uint32_t ms) {
  char text[32];
  uint32_t s = ms / 1000u;
  char* p = PutDigits(text, s / 3600u, 2);
  *p++ = ':';
  p = PutDigits(p, s / 60u % 60u, 2);
  *p++ = ':';
  p = PutDigits(p, s % 60u, 2);
  *p++ = '.';
  p = PutDigits(p, ms % 1000u, 3);
  csv->Plain(std::string_view(text, static_cast<size_t>(p - text)));
}

// YYYY-MM-DD; empty for a day number that names no day.
void WriteDate(CsvWriter* csv, uint32_t dayNumber) {
  int d = 0, m = 0, y = 0;
  if (SplitDayNumber(static_cast<int>(dayNumber), &d, &m, &y) == 0) {
    csv->Plain("");
    return;
  }
  char text[16];
  char* p = PutDigits(text, static_cast<uint32_t>(y), 4);
  *p++ = '-';
  p = PutDigits(p, static_cast<uint32_t>(m), 2);
  *p++ = '-';
  p = PutDigits(p, static_cast<uint32_t>(d), 2);
  csv->Plain(std::string_view(text, static_cast<size_t>(p - text)));
}

// Start, duration and seconds; the last two empty without an end.
void WriteTimes(CsvWriter* csv, uint32_t start, bool ended, uint32_t duration) {
  WriteClock(csv, start);
  if (ended) {
    WriteClock(csv, duration);
    csv->Seconds(duration);
  } else {
    csv->Plain("");
    csv->Plain("");
  }
}

// The file name of a logged text: after " (File ", up to the first ',' or,
// without one, all but the closing parenthesis. Empty without a file part.
std::string_view FileOfText(std::string_view text) {
  size_t part = text.find(kFilePart);
  if (part == std::string_view::npos) return {};
  std::string_view file = text.substr(part + std::strlen(kFilePart));
  size_t comma = file.find(',');
  if (comma != std::string_view::npos) return file.substr(0, comma);
  return file.empty() ? file : file.substr(0, file.size() - 1);
}

// The five fields of the file of name, through the catalogue hook one field
// at a time: the hook answers "title (Label value)" for a file it knows and
// the name unchanged for one it does not.
const CatalogueColumns& LookUp(PlayExport* e, const char* name, std::string_view file) {
  e->key.assign(file.data(), file.size());
  auto found = e->catalogue.find(e->key);
  if (found != e->catalogue.end()) return found->second;
  CatalogueColumns columns;
  size_t keep = static_cast<size_t>(std::strstr(name, kFilePart) - name) + 2;  // title, " ("
  char* described = e->described;
  for (int i = 0; i < 5; ++i) {
    e->lookup.DumpFields = kFieldColumns[i].bit;
    if (!CatalogueDescribeSong(e->lookup, name, described, sizeof e->described)) break;
    if (std::strcmp(described, name) == 0) break;  // not in the catalogue
    std::string_view text(described);
    size_t from = keep + std::strlen(kFieldColumns[i].label);
    if (text.size() < from + 1 || text.back() != ')') continue;
    columns.values[i] = std::string(text.substr(from, text.size() - from - 1));
  }
  return e->catalogue.emplace(e->key, std::move(columns)).first->second;
}

}  // namespace

int BeginPlayExport(PlayExport* e, const char* path, const CsvFormat& format,
                    const ReportSettings& settings) {
  e->lookup = settings;
  e->catalogue.clear();
  int r = e->csv.Open(path, format);
  if (r != 0) return r;
  for (const char* name : {"Date", "Start", "Duration", "Seconds", "Text", "Artist", "Title",
                           "File", "Compilation", "Music", "Lyrics", "Type", "Misc"}) {
    e->csv.Plain(name);
  }
  e->csv.EndRow();
  return 0;
}

void ExportPlay(PlayExport* e, const OpenPlay& play) {
  CsvWriter* csv = &e->csv;
  std::string_view text(play.name);
  WriteDate(csv, play.day);
  WriteTimes(csv, play.start, play.duration != 0, play.duration);
  csv->Text(text);
  std::string_view song = text.substr(0, text.find(kFilePart));
  size_t dash = song.find(kArtistTitle);
  if (dash == std::string_view::npos) {
    csv->Plain("");
    csv->Text(song);
  } else {
    csv->Text(song.substr(0, dash));
    csv->Text(song.substr(dash + std::strlen(kArtistTitle)));
  }
  std::string_view file = FileOfText(text);
  csv->Text(file);
  if (CatalogueIsOpen() && !file.empty()) {
    const CatalogueColumns& columns = LookUp(e, play.name, file);
    for (const std::string& value : columns.values) csv->Text(value);
  } else {
    for (int i = 0; i < 5; ++i) csv->Plain("");
  }
  csv->EndRow();
}

int EndPlayExport(PlayExport* e) { return e->csv.Close(); }

int WriteSpotExport(const SpotTable& table, const char* path, const CsvFormat& format, int* error) {
  CsvWriter csv;
  int r = csv.Open(path, format);
  *error = csv.LastError();
  if (r != 0) return r;
  for (const char* name : {"Date", "Start", "Duration", "Seconds", "Spot"}) csv.Plain(name);
  csv.EndRow();
  for (const SpotEntry& spot : table.spots) {
    for (const SpotPlay& p : spot.plays) {
      WriteDate(&csv, p.day);
      bool ended = p.end != kNoEnd;
      uint32_t duration = p.end > p.start ? p.end - p.start : p.end - p.start + 86400000u;
      WriteTimes(&csv, p.start, ended, duration);
      csv.Text(spot.name);
      csv.EndRow();
    }
  }
  r = csv.Close();
  *error = csv.LastError();
  return r;
}
