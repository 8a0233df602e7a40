// The plays export and the titles tally. See play_export.h.
#include "airtally/exports/play_export.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "airtally/catalogue.h"
#include "common/tally.h"
#include "recdb/songs_database.h"

namespace {

constexpr char kFilePart[] = " (File ";
constexpr char kArtistTitle[] = " - ";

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

// The performer and title of a logged text, split at the first " - " of the
// song (the text without its file part); without one the performer is empty.
void SplitLogged(std::string_view text, std::string_view* artist, std::string_view* title) {
  std::string_view song = text.substr(0, text.find(kFilePart));
  size_t dash = song.find(kArtistTitle);
  if (dash == std::string_view::npos) {
    *artist = {};
    *title = song;
  } else {
    *artist = song.substr(0, dash);
    *title = song.substr(dash + std::strlen(kArtistTitle));
  }
}

// The catalogue's row of a file, looked up once per run. nullptr while no
// catalogue is open or the text names no file.
const CatalogueRow* LookUp(PlayExport* e, std::string_view file) {
  if (!CatalogueIsOpen() || file.empty()) return nullptr;
  e->key.assign(file.data(), file.size());
  auto found = e->catalogue.find(e->key);
  if (found != e->catalogue.end()) return &found->second;
  CatalogueRow row;
  int position = CatalogueFindFile(file);
  row.fields.resize(e->fieldIds.size());
  if (position >= 0) {
    row.found = true;
    CatalogueFieldText(position, kSongArtist, &row.artist);
    CatalogueFieldText(position, kSongTitle, &row.title);
    for (size_t i = 0; i < e->fieldIds.size(); ++i) {
      CatalogueFieldText(position, e->fieldIds[i], &row.fields[i]);
    }
  }
  return &e->catalogue.emplace(e->key, std::move(row)).first->second;
}

const CatalogueRow* Known(const PlayExport& e, std::string_view file) {
  if (file.empty()) return nullptr;
  auto found = e.catalogue.find(std::string(file));
  return found == e.catalogue.end() ? nullptr : &found->second;
}

// The texts of one play that its columns are cut from, found once per row.
struct PlayTexts {
  std::string_view text;
  std::string_view artist;  // logged
  std::string_view title;   // logged
  std::string_view file;
  const CatalogueRow* row;
};

// file: FileOfText(text), found before.
PlayTexts TextsOf(std::string_view text, std::string_view file, const CatalogueRow* row) {
  PlayTexts t{text, {}, {}, file, row};
  SplitLogged(text, &t.artist, &t.title);
  return t;
}

// The value of a text column of a play; in_catalogue and station included.
std::string_view TextValue(const PlayExport& e, const ExportColumn& c, const PlayTexts& t) {
  bool found = t.row != nullptr && t.row->found;
  switch (c.kind) {
    case ColumnKind::kText: return t.text;
    case ColumnKind::kArtist: return found ? std::string_view(t.row->artist) : t.artist;
    case ColumnKind::kTitle: return found ? std::string_view(t.row->title) : t.title;
    case ColumnKind::kLoggedArtist: return t.artist;
    case ColumnKind::kLoggedTitle: return t.title;
    case ColumnKind::kFile: return t.file;
    case ColumnKind::kInCatalogue: return found ? "yes" : "no";
    case ColumnKind::kStation: return e.choices->station;
    case ColumnKind::kField: {
      if (!found) return {};
      auto at = std::find(e.fieldIds.begin(), e.fieldIds.end(), c.fieldId);
      return t.row->fields[static_cast<size_t>(at - e.fieldIds.begin())];
    }
    default: return {};
  }
}

// A column's cell that the play's texts give (not one of the per-play
// columns): its text, and whether it is written as a plain cell rather than
// as a log text. A title's row (titleText not null) has its report text as
// "text".
struct TextCell {
  std::string_view text;
  bool plain;
};

TextCell TextCellOf(const PlayExport& e, const ExportColumn& c, const PlayTexts& texts,
                    const std::string* titleText) {
  switch (c.kind) {
    case ColumnKind::kInCatalogue: return {TextValue(e, c, texts), true};
    case ColumnKind::kText:
      return {titleText != nullptr ? std::string_view(*titleText) : texts.text, false};
    default: return {TextValue(e, c, texts), false};
  }
}

// The cell of a per-play column.
void WritePlayCell(CsvWriter* out, ColumnKind kind, const OpenPlay& play) {
  switch (kind) {
    case ColumnKind::kDate: out->Date(play.day); break;
    case ColumnKind::kStart: out->Clock(play.start); break;
    case ColumnKind::kDuration:
      if (play.duration != 0) {
        out->Clock(play.duration);
      } else {
        out->Plain("");
      }
      break;
    case ColumnKind::kSeconds:
      if (play.duration != 0) {
        out->Seconds(play.duration);
      } else {
        out->Plain("");
      }
      break;
    default: break;
  }
}

// The cells of the columns for a title's row: its first play's texts, its
// report text as "text", without the per-play columns.
void WriteTitleCells(const PlayExport& e, TableWriter* out, const PlayTexts& texts,
                     const std::string& titleText) {
  for (const ExportColumn& c : e.choices->columns) {
    if (IsPerPlayColumn(c.kind)) continue;
    TextCell cell = TextCellOf(e, c, texts, &titleText);
    if (cell.plain) {
      out->Plain(cell.text);
    } else {
      out->Text(cell.text);
    }
  }
}

// The cells of a logged text's plays made once, at its first play: one text
// per run of columns between the per-play ones, the cells joined by the
// delimiter as the row writes them.
std::vector<std::string> MadeCells(PlayExport* e, const PlayTexts& texts) {
  std::vector<std::string> runs;
  std::string cell;
  bool inRun = false;
  for (const ExportColumn& c : e->choices->columns) {
    if (IsPerPlayColumn(c.kind)) {
      inRun = false;
      continue;
    }
    TextCell made = TextCellOf(*e, c, texts, nullptr);
    if (made.plain) {
      e->csv.MakePlainCell(made.text, &cell);
    } else {
      e->csv.MakeTextCell(made.text, &cell);
    }
    if (inRun) {
      runs.back().push_back(e->choices->format.delimiter);
      runs.back().append(cell);
    } else {
      runs.push_back(cell);
    }
    inRun = true;
  }
  return runs;
}

// A play's row from the cells made at its text's first play: what a row of
// every column's own cell would be, put whole when the format quotes none
// of the dates and times.
void WritePlayRow(PlayExport* e, const OpenPlay& play, const LoggedText& facts) {
  const std::vector<std::string>& runs = facts.cells;
  size_t run = 0;
  if (!e->putRows) {
    for (ColumnKind step : e->rowSteps) {
      if (step == ColumnKind::kText) {
        e->csv.Cell(runs[run++]);
      } else {
        WritePlayCell(&e->csv, step, play);
      }
    }
    e->csv.EndRow();
    return;
  }
  if (!e->haveDay || e->day != play.day) {
    e->dayLength = IsoDateText(play.day, e->dayText).size();
    e->day = play.day;
    e->haveDay = true;
  }
  char delimiter = e->choices->format.delimiter;
  char mark = DecimalMark(e->choices->format);
  char* p = e->csv.PutRoom(facts.cellBytes + e->rowSteps.size() * (1 + kClockRoom));
  bool first = true;
  for (ColumnKind step : e->rowSteps) {
    if (!first) *p++ = delimiter;
    first = false;
    switch (step) {
      case ColumnKind::kText: {
        const std::string& cells = runs[run++];
        if (!cells.empty()) std::memcpy(p, cells.data(), cells.size());
        p += cells.size();
        break;
      }
      case ColumnKind::kDate:
        std::memcpy(p, e->dayText, sizeof e->dayText);  // the whole array: a copy of fixed size
        p += e->dayLength;
        break;
      case ColumnKind::kStart: p = PutClock(p, play.start); break;
      case ColumnKind::kDuration:
        if (play.duration != 0) p = PutClock(p, play.duration);
        break;
      case ColumnKind::kSeconds:
        if (play.duration != 0) p = PutSeconds(p, play.duration, mark);
        break;
      default: break;
    }
  }
  e->csv.EndPutRow(p);
}

void WriteHeader(const PlayExport& e, CsvWriter* csv, bool title) {
  for (const ExportColumn& c : e.choices->columns) {
    if (!title || !IsPerPlayColumn(c.kind)) csv->Plain(c.header);
  }
}

std::string Folded(std::string_view text) {
  std::string folded(text);
  for (char& c : folded) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return folded;
}

// The title of a logged text met for the first time: the one of the same
// report text, or a new one with this play as its first.
size_t TitleOfNewText(PlayExport* e, const OpenPlay& play) {
  std::string text = DescribeSong(*e->settings, play.name);
  while (text.size() > 1 && text.back() == ' ') text.pop_back();  // as the Top list reads it
  auto [at, added] = e->titleOfText.emplace(Folded(text), e->titles.size());
  if (added) {
    TitleTally t;
    t.text = std::move(text);
    t.first = play;
    e->titles.push_back(std::move(t));
  }
  return at->second;
}

void TallyPlay(PlayExport* e, const OpenPlay& play, size_t title) {
  TitleTally& t = e->titles[title];
  ++t.plays;
  if (play.duration <= 60000u) ++t.shortPlays;
  t.milliseconds += play.duration;
  t.lastDay = play.day;
  t.lastStart = play.start;
}

// The texts of a title's first play.
PlayTexts TitleTexts(const PlayExport& e, const TitleTally& t) {
  std::string_view text(t.first.name);
  std::string_view file = FileOfText(text);
  return TextsOf(text, file, Known(e, file));
}

void WriteWhen(TableWriter* out, uint32_t day, uint32_t start) {
  char date[16], clock[32];
  std::string when(IsoDateText(day, date));
  when.push_back(' ');
  when.append(ClockText(start, clock));
  out->Plain(when);
}

// The names of the required columns a title lacks, separated by spaces.
std::string Lacking(const PlayExport& e, const TitleTally& t) {
  PlayTexts texts = TitleTexts(e, t);
  std::string lacking;
  for (const ExportColumn& c : e.choices->required) {
    std::string_view value = TextValue(e, c, texts);
    if (!value.empty() && !(c.kind == ColumnKind::kInCatalogue && value == "no")) continue;
    if (!lacking.empty()) lacking.push_back(' ');
    lacking.append(c.header);
  }
  return lacking;
}

}  // namespace

int BeginPlayExport(PlayExport* e, const char* playsPath, bool tallyTitles,
                    const ExportChoices& choices, const ReportSettings& settings) {
  e->settings = &settings;
  e->choices = &choices;
  e->catalogue.clear();
  e->titles.clear();
  e->logged.clear();
  e->bySong.clear();
  e->titleOfText.clear();
  e->fieldIds.clear();
  for (const std::vector<ExportColumn>* list : {&choices.columns, &choices.required}) {
    for (const ExportColumn& c : *list) {
      if (c.kind == ColumnKind::kField &&
          std::find(e->fieldIds.begin(), e->fieldIds.end(), c.fieldId) == e->fieldIds.end()) {
        e->fieldIds.push_back(c.fieldId);
      }
    }
  }
  e->rowSteps.clear();
  for (const ExportColumn& c : choices.columns) {
    if (IsPerPlayColumn(c.kind)) {
      e->rowSteps.push_back(c.kind);
    } else if (e->rowSteps.empty() || e->rowSteps.back() != ColumnKind::kText) {
      e->rowSteps.push_back(ColumnKind::kText);
    }
  }
  e->tallyTitles = tallyTitles;
  e->putRows = !MadeCellsQuoted(choices.format);
  e->haveDay = false;
  e->writePlays = playsPath != nullptr && playsPath[0] != '\0';
  if (!e->writePlays) return 0;
  int r = e->csv.Open(playsPath, choices.format);
  if (r != 0) {
    e->writePlays = false;
    return r;
  }
  WriteHeader(*e, &e->csv, false);
  e->csv.EndRow();
  return 0;
}

void ExportPlay(PlayExport* e, const OpenPlay& play, int song) {
  // A song's text is looked up once per play, or not at all when the
  // catalogue's number of it leads to it: its row, title and cells were
  // found at its first.
  size_t number = static_cast<size_t>(song);
  const LoggedText* facts =
      song >= 0 && number < e->bySong.size() ? e->bySong[number] : nullptr;
  if (facts == nullptr) {
    std::string_view name(play.name);
    auto known = e->logged.find(name);
    if (known == e->logged.end()) {
      std::string_view file = FileOfText(name);
      LoggedText made;
      made.row = LookUp(e, file);
      if (e->tallyTitles) made.title = TitleOfNewText(e, play);
      if (e->writePlays) {
        made.cells = MadeCells(e, TextsOf(name, file, made.row));
        for (const std::string& cells : made.cells) made.cellBytes += cells.size();
      }
      known = e->logged.emplace(std::string(name), std::move(made)).first;
    }
    facts = &known->second;
    if (song >= 0) {
      if (number >= e->bySong.size()) e->bySong.resize(number + 1, nullptr);
      e->bySong[number] = facts;
    }
  }
  if (e->writePlays) WritePlayRow(e, play, *facts);
  if (e->tallyTitles) TallyPlay(e, play, facts->title);
}

int EndPlayExport(PlayExport* e) { return e->writePlays ? e->csv.Close() : 0; }

std::vector<const TitleTally*> TitlesInTopOrder(const PlayExport& e) {
  std::vector<const TitleTally*> order;
  order.reserve(e.titles.size());
  for (const TitleTally& t : e.titles) order.push_back(&t);
  std::sort(order.begin(), order.end(), [](const TitleTally* a, const TitleTally* b) {
    if (a->plays != b->plays) return a->plays > b->plays;
    return TallyCompare(a->text.c_str(), b->text.c_str()) < 0;
  });
  return order;
}

int WriteTitlesExport(const PlayExport& e, const char* path, int* error, TitleTotals* totals) {
  CsvWriter csv;
  int r = csv.Open(path, e.choices->format);
  *error = csv.LastError();
  if (r != 0) return r;
  WriteHeader(e, &csv, true);
  for (const char* name : {"Plays", "Seconds", "Short plays", "First play", "Last play"}) {
    csv.Plain(name);
  }
  csv.EndRow();
  for (const TitleTally* t : TitlesInTopOrder(e)) {
    WriteTitleCells(e, &csv, TitleTexts(e, *t), t->text);
    csv.Plain(std::to_string(t->plays));
    csv.Seconds(t->milliseconds);
    csv.Plain(std::to_string(t->shortPlays));
    WriteWhen(&csv, t->first.day, t->first.start);
    WriteWhen(&csv, t->lastDay, t->lastStart);
    csv.EndRow();
    ++totals->titles;
    totals->plays += t->plays;
    totals->milliseconds += t->milliseconds;
  }
  r = csv.Close();
  *error = csv.LastError();
  return r;
}

int WriteMissingExport(const PlayExport& e, const char* path, int* error, TitleTotals* totals) {
  CsvWriter csv;
  int r = csv.Open(path, e.choices->format);
  *error = csv.LastError();
  if (r != 0) return r;
  WriteHeader(e, &csv, true);
  csv.Plain("Missing");
  csv.Plain("Plays");
  csv.EndRow();
  totals->missing = 0;
  for (const TitleTally* t : TitlesInTopOrder(e)) {
    std::string lacking = Lacking(e, *t);
    if (lacking.empty()) continue;
    WriteTitleCells(e, &csv, TitleTexts(e, *t), t->text);
    csv.Plain(lacking);
    csv.Plain(std::to_string(t->plays));
    csv.EndRow();
    ++totals->missing;
  }
  r = csv.Close();
  *error = csv.LastError();
  return r;
}
