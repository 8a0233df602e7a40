// The songs catalogue hooks of the songs report: Songs.db is loaded once per
// report, its on-line songs sorted by file name (view 2), and every song text
// that names a file gets the selected catalogue fields appended.
// Single-threaded, like the songs report that calls it.
#include "airtally/catalogue.h"

#include <cstring>
#include <memory>
#include <new>

#include "airtally/report_settings.h"
#include "common/path.h"
#include "common/text_util.h"
#include "common/time_text.h"
#include "recdb/songs_database.h"

namespace {

constexpr char kFilePart[] = " (File ";

struct CatalogueField {
  int bit;
  int id;
  const char* label;
};
constexpr CatalogueField kCatalogueFields[] = {
    {kDumpCompilation, kSongCompilation, "Compilation "},
    {kDumpMusic, kSongMusic, "Music "},
    {kDumpLyrics, kSongLyrics, "Lyrics "},
    {kDumpType, kSongType, "Type "},
    {kDumpMisc, kSongMiscInfo, ""},
};

std::unique_ptr<SongsDatabase> g_catalogue;
// Positions of the fields of kCatalogueFields in the open catalogue's field
// table (-1 when its type lacks one), found once when it opens.
int g_fieldPositions[sizeof kCatalogueFields / sizeof kCatalogueFields[0]];

// Appends text to buffer[capacity], whose text is *length long, cutting to
// fit; keeps *length up to date.
void Append(char* buffer, size_t capacity, size_t* length, const char* text, size_t n) {
  if (*length + 1 >= capacity) return;
  size_t room = capacity - 1 - *length;
  if (n > room) n = room;
  std::memcpy(buffer + *length, text, n);
  *length += n;
  buffer[*length] = '\0';
}

void Append(char* buffer, size_t capacity, size_t* length, const char* text) {
  Append(buffer, capacity, length, text, std::strlen(text));
}

}  // namespace

void OpenCatalogue(const ReportSettings& settings) {
  CloseCatalogue();
  if (settings.DataFolder[0] == '\0' || settings.DumpFields <= kDumpFile) return;
  char path[kPathSize];
  JoinPath(path, sizeof path, settings.DataFolder, "Songs.db");
  std::unique_ptr<SongsDatabase> db(new (std::nothrow) SongsDatabase(nullptr));
  if (db == nullptr) return;
  if (db->Load(path) != 0) {
    db->ShowLastError();
    return;
  }
  db->BuildView(1);
  for (size_t i = 0; i < sizeof kCatalogueFields / sizeof kCatalogueFields[0]; ++i) {
    g_fieldPositions[i] = db->FindField(kCatalogueFields[i].id);
  }
  g_catalogue = std::move(db);
}

bool CatalogueIsOpen() { return g_catalogue != nullptr; }

bool CatalogueDescribeSong(const ReportSettings& settings, const char* name, char* buffer,
                           size_t capacity) {
  if (g_catalogue == nullptr) return false;
  CopyText(buffer, capacity, name);
  const char* part = std::strstr(name, kFilePart);
  if (part == nullptr) return true;
  const char* file = part + std::strlen(kFilePart);
  size_t length = std::strlen(file);
  if (const char* comma = std::strchr(file, ',')) {
    length = static_cast<size_t>(comma - file);
  } else if (length > 0) {
    --length;  // the closing parenthesis
  }
  // Nothing to look up: the name ends at " (File " or names no file.
  if (length == 0) return true;
  char key[kPathSize];
  if (length >= sizeof key) length = sizeof key - 1;
  std::memcpy(key, file, length);
  key[length] = '\0';
  int position = g_catalogue->FindRecord(kSongsOnlineView, kSongFile, key);
  if (position < 0) return true;

  bool written = false;
  size_t used = std::strlen(buffer);
  if ((settings.DumpFields & kDumpFile) != 0) {
    if (used > 0 && buffer[used - 1] == ')') buffer[--used] = '\0';
    written = true;
  } else {
    size_t keep = static_cast<size_t>(part - name) + 2;  // the title, " ("
    if (keep < used) {
      used = keep;
      buffer[used] = '\0';
    }
  }
  for (size_t i = 0; i < sizeof kCatalogueFields / sizeof kCatalogueFields[0]; ++i) {
    const CatalogueField& f = kCatalogueFields[i];
    if ((settings.DumpFields & f.bit) == 0) continue;
    // A raw field (SES of an older catalogue, three characters) comes back
    // without a terminator: the zeroed room behind it ends it.
    char value[kFieldTextSize + 1] = {};
    if (g_fieldPositions[i] >= 0) {
      g_catalogue->GetFieldByPos(kSongsOnlineView, position, g_fieldPositions[i], value,
                                 sizeof value - 1);
    }
    if (written) Append(buffer, capacity, &used, "; ", 2);
    Append(buffer, capacity, &used, f.label);
    Append(buffer, capacity, &used, value);
    written = true;
  }
  Append(buffer, capacity, &used, ")", 1);
  return true;
}

int CatalogueFindFile(std::string_view file) {
  if (g_catalogue == nullptr || file.empty()) return -1;
  char key[kPathSize];
  size_t length = file.size() < sizeof key ? file.size() : sizeof key - 1;
  std::memcpy(key, file.data(), length);
  key[length] = '\0';
  int position = g_catalogue->FindRecord(kSongsOnlineView, kSongFile, key);
  return position < 0 ? -1 : position;
}

void CatalogueFieldText(int position, int fieldId, std::string* text) {
  text->clear();
  if (g_catalogue == nullptr) return;
  int field = g_catalogue->FindField(fieldId);
  if (field < 0) return;
  char value[kFieldTextSize + 1] = {};  // a raw field ends at the zeroed room behind it
  g_catalogue->GetFieldByPos(kSongsOnlineView, position, field, value, sizeof value - 1);
  text->assign(value);
}

void CloseCatalogue() { g_catalogue.reset(); }
