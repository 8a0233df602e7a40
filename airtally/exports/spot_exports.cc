// Exports from the spots report's table. See spot_exports.h.
#include "airtally/exports/spot_exports.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <utility>

#include "airtally/exports/csv_writer.h"
#include "airtally/exports/export_choices.h"
#include "airtally/exports/html_writer.h"
#include "airtally/log_scan.h"
#include "airtally/report_settings.h"
#include "airtally/spots_report.h"
#include "common/path.h"
#include "common/time_text.h"

namespace {

constexpr size_t kNameBytes = 120;  // of a file name made from an advertiser

uint32_t Duration(const SpotPlay& p) {
  return p.end > p.start ? p.end - p.start : p.end - p.start + kMsPerDay;
}

std::string Folded(std::string_view text) {
  std::string folded(text);
  for (char& c : folded) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return folded;
}

// The advertiser of a spot name: the text before the first occurrence of
// group (the whole name without one, or when group is empty).
std::string_view AdvertiserOf(std::string_view name, const std::string& group) {
  if (group.empty()) return name;
  size_t at = name.find(group);
  std::string_view prefix = at == std::string_view::npos ? name : name.substr(0, at);
  return prefix.empty() ? name : prefix;
}

bool IsReservedName(const std::string& name) {
  std::string stem = Folded(name.substr(0, name.find('.')));
  for (const char* reserved : {"con", "prn", "aux", "nul"}) {
    if (stem == reserved) return true;
  }
  return stem.size() == 4 && (stem.compare(0, 3, "com") == 0 || stem.compare(0, 3, "lpt") == 0) &&
         stem[3] >= '0' && stem[3] <= '9';
}

// A file name of the advertiser's text.
std::string FileNameOf(std::string_view advertiser, const ExportChoices& choices) {
  std::string name;
#if defined(_WIN32)
  name.assign(advertiser);  // the ANSI API takes the logs' code page as it is
#else
  TextEncoder encoder;
  if (encoder.Open(true, choices.format.logEncoding)) {
    name.assign(encoder.Encode(advertiser));
  } else {
    name.assign(advertiser);
  }
#endif
  for (char& c : name) {
    unsigned char u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F || std::string_view("\\/:*?\"<>|").find(c) != std::string_view::npos) {
      c = '_';
    }
  }
  if (name.size() > kNameBytes) {
    size_t cut = kNameBytes;
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
    name.resize(cut);
  }
  while (!name.empty() && (name.back() == ' ' || name.back() == '.')) name.pop_back();
  while (!name.empty() && (name.front() == ' ' || name.front() == '.')) name.erase(0, 1);
  if (name.empty()) name = "_";
  if (IsReservedName(name)) name.push_back('_');
  return name;
}

void WriteFacts(HtmlWriter* page, const char* label, const char* id, std::string_view text,
                bool fromLogs) {
  page->Markup("<tr><th>");
  page->Markup(label);
  page->Markup("</th><td id=\"");
  page->Markup(id);
  page->Markup("\">");
  if (fromLogs) {
    page->Escaped(text);
  } else {
    std::string escaped;
    AppendHtmlEscaped(text, &escaped);
    page->Markup(escaped);
  }
  page->Markup("</td></tr>\n");
}

std::string PeriodText(const ReportSettings& s) {
  char from[32], to[32];
  std::string period = FormatDate(s.FromDate, from, sizeof from);
  period += " to ";
  period += FormatDate(s.ToDate, to, sizeof to);
  int first = s.FromTime - 1, last = s.ToTime - 1;
  if (first > 0 || last < 1439) {
    char window[64];
    std::snprintf(window, sizeof window, ", daily %d:%02d to %d:%02d", first / 60, first % 60,
                  last / 60, last % 60);
    period += window;
  }
  return period;
}

// text put at out; the end of it.
char* Put(char* out, std::string_view text) {
  if (!text.empty()) std::memcpy(out, text.data(), text.size());
  return out + text.size();
}

// The date, start, duration and seconds cells of a spot play; the last two
// empty without an end.
void WriteAired(CsvWriter* csv, const SpotPlay& p) {
  csv->Date(p.day);
  csv->Clock(p.start);
  if (p.end != kNoEnd) {
    uint32_t duration = Duration(p);
    csv->Clock(duration);
    csv->Seconds(duration);
  } else {
    csv->Plain("");
    csv->Plain("");
  }
}

// The airings of a proof in the order of their starts.
struct Airing {
  const SpotPlay* play;
  const std::string* spot;
};

std::vector<Airing> AiringsOf(const SpotTable& table, const AsRunProof& proof) {
  std::vector<Airing> airings;
  for (size_t i : proof.spots) {
    for (const SpotPlay& p : table.spots[i].plays) airings.push_back({&p, &table.spots[i].name});
  }
  auto earlier = [](const Airing& a, const Airing& b) {
    return a.play->day != b.play->day ? a.play->day < b.play->day : a.play->start < b.play->start;
  };
  // One spot's plays come in that order already, as a rule.
  if (!std::is_sorted(airings.begin(), airings.end(), earlier)) {
    std::stable_sort(airings.begin(), airings.end(), earlier);
  }
  return airings;
}

// A spot play's date, start, duration and seconds as a CSV row holds them,
// joined by the delimiter ("date,start,duration,seconds"; "date,start,,"
// without an end), where PutAired put them; a page takes the date and the
// times from them.
constexpr size_t kAiredRoom = 16 + 3 * (1 + kClockRoom);
struct AiredText {
  const char* bytes;
  size_t size;  // of all the cells, delimiters included
  size_t date;  // the date's length; the start follows a delimiter after it
  size_t start;
  size_t length;  // the duration's, after the start's delimiter; 0 without an end
  std::string_view Cells() const { return std::string_view(bytes, size); }
  std::string_view Date() const { return std::string_view(bytes, date); }
  std::string_view Start() const { return std::string_view(bytes + date + 1, start); }
  std::string_view Length() const { return std::string_view(bytes + date + 1 + start + 1, length); }
};

// The date's text of the last day made, kept while the day stays the same.
struct DayText {
  bool have = false;
  uint32_t day = 0;
  char text[16];
  size_t length = 0;
};

// The cells of p put at at, which has room for kAiredRoom bytes; their end.
char* PutAired(char* at, const SpotPlay& p, char delimiter, char mark, DayText* day,
               AiredText* out) {
  if (!day->have || p.day != day->day) {
    day->day = p.day;
    day->have = true;
    day->length = IsoDateText(p.day, day->text).size();
  }
  out->bytes = at;
  std::memcpy(at, day->text, sizeof day->text);  // the whole array: a copy of fixed size
  char* c = at + day->length;
  out->date = day->length;
  *c++ = delimiter;
  char* start = c;
  c = PutClock(c, p.start);
  out->start = static_cast<size_t>(c - start);
  *c++ = delimiter;
  out->length = 0;
  if (p.end != kNoEnd) {
    uint32_t duration = Duration(p);
    char* length = c;
    c = PutClock(c, duration);
    out->length = static_cast<size_t>(c - length);
    *c++ = delimiter;
    c = PutSeconds(c, duration, mark);
  } else {
    *c++ = delimiter;  // two empty cells
  }
  out->size = static_cast<size_t>(c - at);
  return c;
}

void WriteProofCsvHead(CsvWriter* csv) {
  for (const char* name :
       {"Station", "Advertiser", "Spot", "Date", "Start", "Duration", "Seconds", "Note"}) {
    csv->Plain(name);
  }
  csv->EndRow();
}

void WriteProofPageHead(HtmlWriter* page, const AsRunProof& proof, const ExportChoices& choices,
                        const ReportSettings& settings) {
  page->Markup(
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>As-run: ");
  page->Escaped(proof.advertiser);
  page->Markup(
      "</title>\n<style>\nbody{font-family:sans-serif;margin:2em;color:#000;background:#fff}\n"
      "table{border-collapse:collapse;margin:1em 0}\n"
      "th,td{border:1px solid #888;padding:.2em .6em;text-align:left}\n"
      "td.n{text-align:right}\n@media print{body{margin:0}}\n</style>\n</head>\n<body>\n"
      "<h1>As-run proof</h1>\n<table id=\"facts\">\n");
  WriteFacts(page, "Station", "station", choices.station, true);
  WriteFacts(page, "Advertiser", "advertiser", proof.advertiser, true);
  WriteFacts(page, "Period", "period", PeriodText(settings), false);
  page->Markup(
      "</table>\n<table id=\"airings\">\n<thead><tr><th>Date</th><th>Start</th><th>Length</th>"
      "<th>Spot</th></tr></thead>\n<tbody>\n");
}

void WriteProofPageTail(HtmlWriter* page, const AsRunTotals& totals) {
  char total[32];
  std::string summary = "</tbody>\n</table>\n<p>Plays: <span id=\"plays\">" +
                        std::to_string(totals.plays) + "</span>, of which end missed: " +
                        "<span id=\"missed\">" + std::to_string(totals.missedEnds) +
                        "</span>. Total time: <span id=\"total\">" +
                        std::string(ClockText(totals.milliseconds, total)) +
                        "</span></p>\n</body>\n</html>\n";
  page->Markup(summary);
}

// What a proof's rows repeat per spot: the CSV's station, advertiser and
// spot cells joined by the delimiter, and the page's spot cell with the
// row's end.
struct SpotCells {
  const std::string* name;
  std::string csv;
  std::string page;
};

// The rows of a proof's airings, each airing's date and times made once
// for both files; page null: the CSV alone.
void WriteProofRows(const std::vector<Airing>& airings, const AsRunProof& proof,
                    const ExportChoices& choices, CsvWriter* csv, HtmlWriter* page) {
  std::string station, advertiser, spotCell;
  csv->MakeTextCell(choices.station, &station);
  csv->MakeTextCell(proof.advertiser, &advertiser);
  std::vector<SpotCells> spots;
  // The CSV takes the made cells as they are unless its format quotes them.
  bool madeCells = !MadeCellsQuoted(choices.format);
  char delimiter = choices.format.delimiter;
  char mark = DecimalMark(choices.format);
  std::string endMissed;
  csv->MakePlainCell("End missed", &endMissed);
  DayText day;
  AiredText aired;
  for (const Airing& a : airings) {
    auto spot = std::find_if(spots.begin(), spots.end(),
                             [&a](const SpotCells& s) { return s.name == a.spot; });
    if (spot == spots.end()) {
      SpotCells made{a.spot, station, {}};
      csv->MakeTextCell(*a.spot, &spotCell);
      for (const std::string* cell : {&advertiser, &spotCell}) {
        made.csv.push_back(delimiter);
        made.csv.append(*cell);
      }
      if (page != nullptr) {
        page->MakeEscaped(*a.spot, &made.page);
        made.page.insert(0, "</td><td>");
        made.page.append("</td></tr>\n");
      }
      spots.push_back(std::move(made));
      spot = spots.end() - 1;
    }
    // The CSV row put whole with the cells made in it, unless its format
    // quotes them; then they are made aside for the page.
    char aside[kAiredRoom];
    char* end = nullptr;
    if (madeCells) {
      end = csv->PutRoom(spot->csv.size() + 1 + kAiredRoom + 1 + endMissed.size());
      end = Put(end, spot->csv);
      *end++ = delimiter;
      end = PutAired(end, *a.play, delimiter, mark, &day, &aired);
      *end++ = delimiter;  // the note: empty, or "End missed"
      if (a.play->end == kNoEnd) end = Put(end, endMissed);
    } else {
      PutAired(aside, *a.play, delimiter, mark, &day, &aired);
      csv->Cell(spot->csv);
      WriteAired(csv, *a.play);
      if (a.play->end != kNoEnd) {
        csv->Cell("");  // an empty note: the delimiter alone
      } else {
        csv->Cell(endMissed);
      }
    }
    if (page != nullptr) {
      // The page's row as its cells would make it (the date and times hold
      // nothing to escape), before the CSV row ends and its room is reused.
      char row[128];  // at most 8 + 16 + 9 + kClockRoom + 9 + kClockRoom bytes
      char* p = row;
      p = Put(p, "<tr><td>");
      p = Put(p, aired.Date());
      p = Put(p, "</td><td>");
      p = Put(p, aired.Start());
      p = Put(p, "</td><td>");
      p = Put(p, a.play->end != kNoEnd ? aired.Length() : std::string_view("End missed"));
      page->Row(std::string_view(row, static_cast<size_t>(p - row)));
      page->Row(spot->page);
    }
    if (madeCells) {
      csv->EndPutRow(end);
    } else {
      csv->EndRow();
    }
  }
}

}  // namespace

int WriteSpotExport(const SpotTable& table, const char* path, const CsvFormat& format, int* error) {
  CsvWriter csv;
  int r = csv.Open(path, format);
  *error = csv.LastError();
  if (r != 0) return r;
  for (const char* name : {"Date", "Start", "Duration", "Seconds", "Spot"}) csv.Plain(name);
  csv.EndRow();
  std::string name;  // the spot's cell, made once for its plays
  // Rows put whole with their cells made in them, unless the format quotes
  // those.
  bool madeCells = !MadeCellsQuoted(format);
  char mark = DecimalMark(format);
  DayText day;
  AiredText aired;
  for (const SpotEntry& spot : table.spots) {
    csv.MakeTextCell(spot.name, &name);
    for (const SpotPlay& p : spot.plays) {
      if (madeCells) {
        char* end = csv.PutRoom(kAiredRoom + 1 + name.size());
        end = PutAired(end, p, format.delimiter, mark, &day, &aired);
        *end++ = format.delimiter;
        csv.EndPutRow(Put(end, name));
      } else {
        WriteAired(&csv, p);
        csv.Cell(name);
        csv.EndRow();
      }
    }
  }
  r = csv.Close();
  *error = csv.LastError();
  return r;
}

std::vector<AsRunProof> PlanAsRunProofs(const SpotTable& table, const char* folder,
                                        const ExportChoices& choices) {
  std::vector<AsRunProof> proofs;
  std::vector<std::string> keys;  // folded advertisers, beside proofs
  for (size_t i = 0; i < table.spots.size(); ++i) {
    std::string_view advertiser = AdvertiserOf(table.spots[i].name, choices.asRunGroup);
    std::string key = Folded(advertiser);
    auto at = std::find(keys.begin(), keys.end(), key);
    if (at != keys.end()) {
      proofs[static_cast<size_t>(at - keys.begin())].spots.push_back(i);
      continue;
    }
    keys.push_back(key);
    AsRunProof proof;
    proof.advertiser.assign(advertiser);
    proof.spots.push_back(i);
    proofs.push_back(std::move(proof));
  }
  std::vector<std::string> taken;  // folded file names
  for (AsRunProof& proof : proofs) {
    std::string base = FileNameOf(proof.advertiser, choices);
    std::string name = base;
    for (int n = 2; std::find(taken.begin(), taken.end(), Folded(name)) != taken.end(); ++n) {
      name = base + " (" + std::to_string(n) + ")";
    }
    taken.push_back(Folded(name));
    char path[kPathSize * 2];
    JoinPath(path, sizeof path, folder, (name + ".csv").c_str());
    proof.csvPath = path;
    JoinPath(path, sizeof path, folder, (name + ".html").c_str());
    proof.htmlPath = path;
  }
  return proofs;
}

int WriteAsRunProof(const SpotTable& table, const AsRunProof& proof, const ExportChoices& choices,
                    const ReportSettings& settings, AsRunWriters* writers, AsRunTotals* totals,
                    int* error, std::string* failedPath) {
  std::vector<Airing> airings = AiringsOf(table, proof);
  *totals = AsRunTotals();
  for (const Airing& a : airings) {
    ++totals->plays;
    if (a.play->end == kNoEnd) {
      ++totals->missedEnds;
    } else {
      totals->milliseconds += Duration(*a.play);
    }
  }
  // Both files are written side by side from one pass over the airings; the
  // CSV file is put in place first, and the page only after it.
  CsvWriter& csv = writers->csv;
  HtmlWriter& page = writers->page;
  int r = csv.Open(proof.csvPath.c_str(), choices.format);
  *error = csv.LastError();
  if (r != 0) {
    *failedPath = proof.csvPath;
    return r;
  }
  int pageOpened = page.Open(proof.htmlPath.c_str(), choices.format.logEncoding);
  int pageError = page.LastError();
  WriteProofCsvHead(&csv);
  if (pageOpened == 0) WriteProofPageHead(&page, proof, choices, settings);
  WriteProofRows(airings, proof, choices, &csv, pageOpened == 0 ? &page : nullptr);
  r = csv.Close();
  *error = csv.LastError();
  if (r != 0) {
    *failedPath = proof.csvPath;
    page.Abandon();
    return r;
  }
  if (pageOpened != 0) {
    *error = pageError;
    *failedPath = proof.htmlPath;
    return pageOpened;
  }
  WriteProofPageTail(&page, *totals);
  r = page.Close();
  *error = page.LastError();
  if (r != 0) *failedPath = proof.htmlPath;
  return r;
}
