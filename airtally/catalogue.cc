// The songs catalogue hooks of the songs report: Songs.db is loaded once per
// report, its on-line songs sorted by file name (view 2), and every song text
// that names a file gets the selected catalogue fields appended.
// Single-threaded, like the songs report that calls it.
#include "airtally/catalogue.h"

#include <cstring>
#include <memory>
#include <new>

#include "airtally/report_settings.h"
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
  FormatText(key, sizeof key, "%.*s", static_cast<int>(length), file);
  int position = g_catalogue->FindRecord(kSongsOnlineView, kSongFile, key);
  if (position < 0) return true;

  bool written = false;
  if ((settings.DumpFields & kDumpFile) != 0) {
    size_t n = std::strlen(buffer);
    if (n > 0 && buffer[n - 1] == ')') buffer[n - 1] = '\0';
    written = true;
  } else {
    size_t keep = static_cast<size_t>(part - name) + 2;  // the title, " ("
    if (keep < capacity) buffer[keep] = '\0';
  }
  for (const CatalogueField& f : kCatalogueFields) {
    if ((settings.DumpFields & f.bit) == 0) continue;
    // A raw field (SES of an older catalogue, three characters) comes back
    // without a terminator: the zeroed room behind it ends it.
    char value[kFieldTextSize + 1] = {};
    g_catalogue->GetField(kSongsOnlineView, position, f.id, value, sizeof value - 1);
    if (written) AppendText(buffer, capacity, "; ");
    AppendText(buffer, capacity, f.label);
    AppendText(buffer, capacity, value);
    written = true;
  }
  AppendText(buffer, capacity, ")");
  return true;
}

void CloseCatalogue() { g_catalogue.reset(); }
