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
  std::memcpy(out, text.data(), text.size());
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

// The cells of the k-th play of aired.
std::string_view CellsOf(const AiredCells& aired, size_t k) {
  return std::string_view(aired.bytes.data() + aired.plays[k].at, aired.plays[k].size);
}

// The airings of a proof in the order of their starts.
struct Airing {
  const SpotPlay* play;
  const std::string* spot;
  size_t cells;  // its index into AiredCells::plays (0 when none were made)
};

std::vector<Airing> AiringsOf(const SpotTable& table, const AiredCells& aired,
                              const AsRunProof& proof) {
  std::vector<Airing> airings;
  for (size_t i : proof.spots) {
    size_t first = aired.made ? aired.first[i] : 0;
    const std::vector<SpotPlay>& plays = table.spots[i].plays;
    for (size_t j = 0; j < plays.size(); ++j) {
      airings.push_back({&plays[j], &table.spots[i].name, aired.made ? first + j : 0});
    }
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

int WriteProofCsv(const std::vector<Airing>& airings, const AiredCells& aired,
                  const AsRunProof& proof, const ExportChoices& choices, int* error) {
  CsvWriter csv;
  int r = csv.Open(proof.csvPath.c_str(), choices.format);
  *error = csv.LastError();
  if (r != 0) return r;
  for (const char* name :
       {"Station", "Advertiser", "Spot", "Date", "Start", "Duration", "Seconds", "Note"}) {
    csv.Plain(name);
  }
  csv.EndRow();
  // The texts repeated on every row are made into cells once: station,
  // advertiser and spot joined by the delimiter, per spot.
  std::string station, advertiser, spotCell;
  csv.MakeTextCell(choices.station, &station);
  csv.MakeTextCell(proof.advertiser, &advertiser);
  std::vector<std::pair<const std::string*, std::string>> spots;  // name, cells
  for (const Airing& a : airings) {
    auto spot = std::find_if(spots.begin(), spots.end(),
                             [&a](const auto& s) { return s.first == a.spot; });
    if (spot == spots.end()) {
      csv.MakeTextCell(*a.spot, &spotCell);
      std::string cells = station;
      for (const std::string* cell : {&advertiser, &spotCell}) {
        cells.push_back(choices.format.delimiter);
        cells.append(*cell);
      }
      spots.emplace_back(a.spot, std::move(cells));
      spot = spots.end() - 1;
    }
    csv.Cell(spot->second);
    if (aired.made) {
      csv.Cell(CellsOf(aired, a.cells));
    } else {
      WriteAired(&csv, *a.play);
    }
    if (a.play->end != kNoEnd) {
      csv.Cell("");  // an empty note: the delimiter alone
    } else {
      csv.Plain("End missed");
    }
    csv.EndRow();
  }
  r = csv.Close();
  *error = csv.LastError();
  return r;
}

int WriteProofPage(const std::vector<Airing>& airings, const AiredCells& aired,
                   const AsRunProof& proof, const ExportChoices& choices,
                   const ReportSettings& settings, const AsRunTotals& totals, int* error) {
  HtmlWriter page;
  int r = page.Open(proof.htmlPath.c_str(), choices.format.logEncoding);
  *error = page.LastError();
  if (r != 0) return r;
  page.Markup(
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>As-run: ");
  page.Escaped(proof.advertiser);
  page.Markup(
      "</title>\n<style>\nbody{font-family:sans-serif;margin:2em;color:#000;background:#fff}\n"
      "table{border-collapse:collapse;margin:1em 0}\n"
      "th,td{border:1px solid #888;padding:.2em .6em;text-align:left}\n"
      "td.n{text-align:right}\n@media print{body{margin:0}}\n</style>\n</head>\n<body>\n"
      "<h1>As-run proof</h1>\n<table id=\"facts\">\n");
  WriteFacts(&page, "Station", "station", choices.station, true);
  WriteFacts(&page, "Advertiser", "advertiser", proof.advertiser, true);
  WriteFacts(&page, "Period", "period", PeriodText(settings), false);
  page.Markup(
      "</table>\n<table id=\"airings\">\n<thead><tr><th>Date</th><th>Start</th><th>Length</th>"
      "<th>Spot</th></tr></thead>\n<tbody>\n");
  // Each row made here as the writer's cells would make it (the date and
  // times hold nothing to escape): its date and times, taken from the CSV
  // cells when they were made, then the spot's cell and the row's end, made
  // once per spot.
  std::vector<std::pair<const std::string*, std::string>> spots;  // name, row's end
  uint32_t day = 0;
  bool haveDay = false;
  char date[16];
  size_t dateLength = 0;
  for (const Airing& a : airings) {
    auto spot = std::find_if(spots.begin(), spots.end(),
                             [&a](const auto& s) { return s.first == a.spot; });
    if (spot == spots.end()) {
      std::string end;
      page.MakeEscaped(*a.spot, &end);
      end.insert(0, "</td><td>");
      end.append("</td></tr>\n");
      spots.emplace_back(a.spot, std::move(end));
      spot = spots.end() - 1;
    }
    std::string_view when, start, length;
    char startText[kClockRoom], lengthText[kClockRoom];
    if (aired.made) {
      const AiredCells::Play& c = aired.plays[a.cells];
      const char* bytes = aired.bytes.data() + c.at;
      when = std::string_view(bytes, c.date);
      start = std::string_view(bytes + c.date + 1, c.start);
      length = std::string_view(bytes + c.date + 1 + c.start + 1, c.length);
    } else {
      if (!haveDay || a.play->day != day) {
        day = a.play->day;
        haveDay = true;
        dateLength = IsoDateText(day, date).size();
      }
      when = std::string_view(date, dateLength);
      start = std::string_view(startText,
                               static_cast<size_t>(PutClock(startText, a.play->start) - startText));
      if (a.play->end != kNoEnd) {
        char* end = PutClock(lengthText, Duration(*a.play));
        length = std::string_view(lengthText, static_cast<size_t>(end - lengthText));
      }
    }
    if (a.play->end == kNoEnd) length = "End missed";
    char row[128];  // at most 8 + 16 + 9 + kClockRoom + 9 + kClockRoom bytes
    char* p = row;
    p = Put(p, "<tr><td>");
    p = Put(p, when);
    p = Put(p, "</td><td>");
    p = Put(p, start);
    p = Put(p, "</td><td>");
    p = Put(p, length);
    page.Row(std::string_view(row, static_cast<size_t>(p - row)));
    page.Row(spot->second);
  }
  char total[32];
  std::string summary = "</tbody>\n</table>\n<p>Plays: <span id=\"plays\">" +
                        std::to_string(totals.plays) + "</span>, of which end missed: " +
                        "<span id=\"missed\">" + std::to_string(totals.missedEnds) +
                        "</span>. Total time: <span id=\"total\">" +
                        std::string(ClockText(totals.milliseconds, total)) +
                        "</span></p>\n</body>\n</html>\n";
  page.Markup(summary);
  r = page.Close();
  *error = page.LastError();
  return r;
}

}  // namespace

AiredCells MakeAiredCells(const SpotTable& table, const CsvFormat& format) {
  AiredCells aired;
  if (MadeCellsQuoted(format)) return aired;
  aired.made = true;
  size_t count = 0;
  for (const SpotEntry& spot : table.spots) count += spot.plays.size();
  aired.plays.reserve(count);
  aired.first.reserve(table.spots.size());
  aired.bytes.reserve(count * 48);  // a day's date, two times and seconds as a rule
  char delimiter = format.delimiter;
  char mark = DecimalMark(format);
  char date[16];
  size_t dateLength = 0;
  uint32_t day = 0;
  bool haveDay = false;
  for (const SpotEntry& spot : table.spots) {
    aired.first.push_back(aired.plays.size());
    for (const SpotPlay& p : spot.plays) {
      if (!haveDay || p.day != day) {
        day = p.day;
        haveDay = true;
        dateLength = IsoDateText(day, date).size();
      }
      char cells[sizeof date + 3 * (1 + kClockRoom)];
      AiredCells::Play play{aired.bytes.size(), 0, static_cast<uint8_t>(dateLength), 0, 0};
      char* c = Put(cells, std::string_view(date, dateLength));
      *c++ = delimiter;
      char* start = c;
      c = PutClock(c, p.start);
      play.start = static_cast<uint8_t>(c - start);
      *c++ = delimiter;
      if (p.end != kNoEnd) {
        uint32_t duration = Duration(p);
        char* length = c;
        c = PutClock(c, duration);
        play.length = static_cast<uint8_t>(c - length);
        *c++ = delimiter;
        c = PutSeconds(c, duration, mark);
      } else {
        *c++ = delimiter;  // two empty cells
      }
      play.size = static_cast<uint8_t>(c - cells);
      aired.bytes.append(cells, play.size);
      aired.plays.push_back(play);
    }
  }
  return aired;
}

int WriteSpotExport(const SpotTable& table, const AiredCells& aired, const char* path,
                    const CsvFormat& format, int* error) {
  CsvWriter csv;
  int r = csv.Open(path, format);
  *error = csv.LastError();
  if (r != 0) return r;
  for (const char* name : {"Date", "Start", "Duration", "Seconds", "Spot"}) csv.Plain(name);
  csv.EndRow();
  std::string name;  // the spot's cell, made once for its plays
  for (size_t i = 0; i < table.spots.size(); ++i) {
    const SpotEntry& spot = table.spots[i];
    csv.MakeTextCell(spot.name, &name);
    for (size_t j = 0; j < spot.plays.size(); ++j) {
      if (aired.made) {
        csv.Cell(CellsOf(aired, aired.first[i] + j));
      } else {
        WriteAired(&csv, spot.plays[j]);
      }
      csv.Cell(name);
      csv.EndRow();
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

int WriteAsRunProof(const SpotTable& table, const AiredCells& aired, const AsRunProof& proof,
                    const ExportChoices& choices, const ReportSettings& settings,
                    AsRunTotals* totals, int* error, std::string* failedPath) {
  std::vector<Airing> airings = AiringsOf(table, aired, proof);
  *totals = AsRunTotals();
  for (const Airing& a : airings) {
    ++totals->plays;
    if (a.play->end == kNoEnd) {
      ++totals->missedEnds;
    } else {
      totals->milliseconds += Duration(*a.play);
    }
  }
  int r = WriteProofCsv(airings, aired, proof, choices, error);
  if (r != 0) {
    *failedPath = proof.csvPath;
    return r;
  }
  r = WriteProofPage(airings, aired, proof, choices, settings, *totals, error);
  if (r != 0) *failedPath = proof.htmlPath;
  return r;
}
