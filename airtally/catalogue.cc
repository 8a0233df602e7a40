// The songs catalogue hooks of the songs report: Songs.db is loaded once per
// report, its on-line songs sorted by file name (view 2), and every song text
// that names a file gets the selected catalogue fields appended.
// Single-threaded, like the songs report that calls it.
#include "airtally/catalogue.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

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

// The texts described so far in this report, by logged name: a song played
// again costs a hash and a comparison instead of a catalogue search and a
// read of each field. Open addressing over kRememberedSlots slots; at most
// kMaxRememberedSongs songs are kept, later ones are described afresh on
// every play. Valid for one DumpFields and the full kDescribedSongSize room.
constexpr size_t kRememberedSlots = 8192;  // a power of two
constexpr size_t kMaxRememberedSongs = kRememberedSlots / 2;
struct RememberedSong {
  uint64_t hash;
  std::string name;
  std::string text;
};
struct RememberedSongs {
  int dumpFields = 0;
  std::vector<RememberedSong> songs;
  std::vector<int32_t> slots;  // index into songs, -1 for an empty slot
};
RememberedSongs g_remembered;

// The slot of name: the one holding it, or the empty one where it belongs.
size_t RememberedSlot(std::string_view name, uint64_t hash) {
  size_t slot = static_cast<size_t>(hash) & (kRememberedSlots - 1);
  while (g_remembered.slots[slot] >= 0) {
    const RememberedSong& song = g_remembered.songs[static_cast<size_t>(g_remembered.slots[slot])];
    if (song.hash == hash && song.name == name) break;
    slot = (slot + 1) & (kRememberedSlots - 1);
  }
  return slot;
}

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
  // The database engine shows nothing; its messages are shown here, at the
  // moments a load of the catalogue has always shown them.
  if (db->LoadFile(path) != 0) {
    db->ShowLastError();
    return;
  }
  db->ShowCorruptionWarning();
  db->BuildView(1);
  for (size_t i = 0; i < sizeof kCatalogueFields / sizeof kCatalogueFields[0]; ++i) {
    g_fieldPositions[i] = db->FindField(kCatalogueFields[i].id);
  }
  g_catalogue = std::move(db);
  g_remembered.songs.clear();
  g_remembered.slots.assign(kRememberedSlots, -1);
  g_remembered.dumpFields = settings.DumpFields;
}

bool CatalogueIsOpen() { return g_catalogue != nullptr; }

namespace {

void DescribeFromCatalogue(const ReportSettings& settings, const char* name, char* buffer,
                           size_t capacity) {
  CopyText(buffer, capacity, name);
  const char* part = std::strstr(name, kFilePart);
  if (part == nullptr) return;
  const char* file = part + std::strlen(kFilePart);
  size_t length = std::strlen(file);
  if (const char* comma = std::strchr(file, ',')) {
    length = static_cast<size_t>(comma - file);
  } else if (length > 0) {
    --length;  // the closing parenthesis
  }
  // Nothing to look up: the name ends at " (File " or names no file.
  if (length == 0) return;
  char key[kPathSize];
  if (length >= sizeof key) length = sizeof key - 1;
  std::memcpy(key, file, length);
  key[length] = '\0';
  int position = g_catalogue->FindRecord(kSongsOnlineView, kSongFile, key);
  if (position < 0) return;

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
}

}  // namespace

bool CatalogueDescribeSong(const ReportSettings& settings, const char* name, char* buffer,
                           size_t capacity, int* song) {
  if (song != nullptr) *song = -1;
  if (g_catalogue == nullptr) return false;
  if (capacity != kDescribedSongSize) {
    DescribeFromCatalogue(settings, name, buffer, capacity);
    return true;
  }
  if (g_remembered.dumpFields != settings.DumpFields) {
    g_remembered.songs.clear();
    g_remembered.slots.assign(kRememberedSlots, -1);
    g_remembered.dumpFields = settings.DumpFields;
  }
  std::string_view key(name);
  uint64_t hash = HashBytes(key.data(), key.size());
  size_t slot = RememberedSlot(key, hash);
  if (g_remembered.slots[slot] >= 0) {
    if (song != nullptr) *song = g_remembered.slots[slot];
    const std::string& text = g_remembered.songs[static_cast<size_t>(g_remembered.slots[slot])].text;
    std::memcpy(buffer, text.c_str(), text.size() + 1);  // it was made in this room
    return true;
  }
  DescribeFromCatalogue(settings, name, buffer, capacity);
  if (g_remembered.songs.size() < kMaxRememberedSongs) {
    g_remembered.slots[slot] = static_cast<int32_t>(g_remembered.songs.size());
    if (song != nullptr) *song = g_remembered.slots[slot];
    g_remembered.songs.push_back(RememberedSong{hash, std::string(key), std::string(buffer)});
  }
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

void CloseCatalogue() {
  g_catalogue.reset();
  g_remembered = RememberedSongs();
}
