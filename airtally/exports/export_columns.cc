// Export columns by name. See export_columns.h.
#include "airtally/exports/export_columns.h"

#include <cstring>
#include <string_view>

#include "recdb/songs_database.h"

namespace {

struct NamedColumn {
  const char* name;
  ColumnKind kind;
  int fieldId;
};

// Several names share one field: "compilation" and "album" give the same id, as do "music" and
// "composer" and "lyrics" and "lyricist"; kColumnNames lists these pairs joined by '|'.
constexpr NamedColumn kNamedColumns[] = {
    {"date", ColumnKind::kDate, 0},
    {"start", ColumnKind::kStart, 0},
    {"duration", ColumnKind::kDuration, 0},
    {"seconds", ColumnKind::kSeconds, 0},
    {"text", ColumnKind::kText, 0},
    {"artist", ColumnKind::kArtist, 0},
    {"title", ColumnKind::kTitle, 0},
    {"logged_artist", ColumnKind::kLoggedArtist, 0},
    {"logged_title", ColumnKind::kLoggedTitle, 0},
    {"file", ColumnKind::kFile, 0},
    {"in_catalogue", ColumnKind::kInCatalogue, 0},
    {"station", ColumnKind::kStation, 0},
    {"compilation", ColumnKind::kField, kSongCompilation},
    {"album", ColumnKind::kField, kSongCompilation},
    {"music", ColumnKind::kField, kSongMusic},
    {"composer", ColumnKind::kField, kSongMusic},
    {"lyrics", ColumnKind::kField, kSongLyrics},
    {"lyricist", ColumnKind::kField, kSongLyrics},
    {"type", ColumnKind::kField, kSongType},
    {"misc", ColumnKind::kField, kSongMiscInfo},
    {"comments", ColumnKind::kField, kSongComments},
};

// The plays export's columns without a choice, with their headers.
struct StandardColumn {
  const char* header;
  ColumnKind kind;
  int fieldId;
};
// Artist and Title here are the logged texts; the catalogue's versions come only from the named
// columns "artist" and "title".
constexpr StandardColumn kStandardColumns[] = {
    {"Date", ColumnKind::kDate, 0},
    {"Start", ColumnKind::kStart, 0},
    {"Duration", ColumnKind::kDuration, 0},
    {"Seconds", ColumnKind::kSeconds, 0},
    {"Text", ColumnKind::kText, 0},
    {"Artist", ColumnKind::kLoggedArtist, 0},
    {"Title", ColumnKind::kLoggedTitle, 0},
    {"File", ColumnKind::kFile, 0},
    {"Compilation", ColumnKind::kField, kSongCompilation},
    {"Music", ColumnKind::kField, kSongMusic},
    {"Lyrics", ColumnKind::kField, kSongLyrics},
    {"Type", ColumnKind::kField, kSongType},
    {"Misc", ColumnKind::kField, kSongMiscInfo},
};

// Folds only ASCII A to Z; every other byte must match exactly.
bool SameFolded(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i] >= 'A' && a[i] <= 'Z' ? static_cast<char>(a[i] - 'A' + 'a') : a[i];
    char y = b[i] >= 'A' && b[i] <= 'Z' ? static_cast<char>(b[i] - 'A' + 'a') : b[i];
    if (x != y) return false;
  }
  return true;
}

// Only spaces are trimmed, so a tab stays part of the item.
std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

// Calls take(item) for every comma-separated item of list that is not empty;
// stops at the first for which it returns false.
template <typename Take>
bool ForEachItem(const char* list, Take take) {
  // A null list counts as empty. An empty item, as in "a,,b" or after a trailing comma, is skipped
  // without calling take.
  std::string_view rest(list != nullptr ? list : "");
  while (!rest.empty()) {
    size_t comma = rest.find(',');
    std::string_view item = Trimmed(rest.substr(0, comma));
    rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    if (!item.empty() && !take(item)) return false;
  }
  return true;
}

// The id of the Text field of the current catalogue type named name, or 0.
int TextFieldNamed(std::string_view name) {
  // Walks the catalogue's field table until its end marker or a missing name, matching Text fields
  // only, so a field of any other type gives 0.
  for (int i = 0; kSongsFieldsType1[i].type != FieldType::End; ++i) {
    if (kSongsFieldNamesType1[i] == nullptr) break;
    if (kSongsFieldsType1[i].type == FieldType::Text && SameFolded(name, kSongsFieldNamesType1[i])) {
      return kSongsFieldsType1[i].id;
    }
  }
  return 0;
}

struct MappedName {
  std::string_view name;
  int fieldId;
};

}  // namespace

const char kColumnNames[] =
    "date,start,duration,seconds,text,artist,title,logged_artist,logged_title,file,"
    "in_catalogue,station,compilation|album,music|composer,lyrics|lyricist,type,misc,comments";

bool IsPerPlayColumn(ColumnKind kind) {
  return kind == ColumnKind::kDate || kind == ColumnKind::kStart ||
         kind == ColumnKind::kDuration || kind == ColumnKind::kSeconds;
}

bool ParseColumns(const char* list, const char* map, bool standard,
                  std::vector<ExportColumn>* columns, std::string* refused) {
  // columns is cleared even when the parse then fails, so a refused list leaves it empty or partly
  // filled.
  columns->clear();
  std::vector<MappedName> mapped;
  // Each map item must have the form name = field, where field names a Text field. An item without
  // '=', with an unknown field or with an empty name goes whole into *refused. The mapped names
  // are views into map and are used only within this call.
  bool mapOk = ForEachItem(map, [&](std::string_view item) {
    size_t equals = item.find('=');
    int id = equals == std::string_view::npos ? 0 : TextFieldNamed(Trimmed(item.substr(equals + 1)));
    std::string_view name = equals == std::string_view::npos ? item : Trimmed(item.substr(0, equals));
    if (id == 0 || name.empty()) {
      refused->assign(item);
      return false;
    }
    mapped.push_back({name, id});
    return true;
  });
  if (!mapOk) return false;
  // An empty or all-space list gives the standard columns when standard is set, and no columns
  // otherwise.
  if (Trimmed(list != nullptr ? list : "").empty()) {
    if (!standard) return true;
    for (const StandardColumn& c : kStandardColumns) columns->push_back({c.kind, c.fieldId, c.header});
    return true;
  }
  return ForEachItem(list, [&](std::string_view item) {
    // Mapped names are tried first, so a map entry named like a built-in column, such as "artist",
    // replaces that column.
    for (const MappedName& m : mapped) {
      if (SameFolded(item, m.name)) {
        // The header is the item as typed after trimming, with its letter case kept.
        columns->push_back({ColumnKind::kField, m.fieldId, std::string(item)});
        return true;
      }
    }
    for (const NamedColumn& c : kNamedColumns) {
      if (SameFolded(item, c.name)) {
        columns->push_back({c.kind, c.fieldId, std::string(item)});
        return true;
      }
    }
    refused->assign(item);
    return false;
  });
}
