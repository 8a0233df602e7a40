// recdb: a command-line look into RXDB files, and songs catalogues to and from
// tab-separated text (which is also how a corrupted catalogue is recovered:
// export it, then import the text into a new file).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "platform/file.h"
#include "platform/process.h"
#include "recdb/rxdb_format.h"
#include "recdb/songs_database.h"
#include "recdb/tool/songs_text.h"

namespace {

const char kUsage[] =
    "usage: recdb dump FILE [VIEW]\n"
    "       recdb export FILE OUT.tsv\n"
    "       recdb import [--lenient] [--type 0|1] IN.tsv FILE\n"
    "       recdb --help\n"
    "       recdb --version\n"
    "\n"
    "dump    shows the header of an RXDB file, its consistency count and the\n"
    "        records of a view (default 0; 2, 3 and 6 are built as the songs\n"
    "        catalogue builds them) as tab-separated text.\n"
    "export  writes every song of a songs catalogue as tab-separated text: a\n"
    "        header row of the catalogue type's field names, then one row per\n"
    "        song. OUT.tsv is written through a temporary file and must not be\n"
    "        FILE itself.\n"
    "import  makes a new songs catalogue FILE from such text. The header row\n"
    "        may name any fields of one catalogue type, in any order, each once;\n"
    "        the catalogue gets the type the names belong to (\"Orvo Songs 1.1\"\n"
    "        when they belong to both), or the one --type names. A value a\n"
    "        field does not take (a date that does not exist, a number too large\n"
    "        for the field, a name the field does not know) is reported with its\n"
    "        line and field, and nothing is written; with --lenient such values\n"
    "        are stored as the field takes them (often empty) and still reported.\n"
    "        FILE is written through a temporary file; an existing FILE is kept\n"
    "        as its backup (FILE with the extension .bak). FILE must not itself\n"
    "        end in .bak or .$$$. On success the number of songs written is\n"
    "        printed.\n"
    "\n"
    "A catalogue reported as corrupted is recovered by saving it as \"Tab\n"
    "delimited text\" and reloading it: recdb export Songs.db Songs.tsv, then\n"
    "recdb import Songs.tsv Songs.db.\n";

bool ReadAll(const char* path, std::string* out) {
  FileBytes bytes;
  if (ReadWholeFile(path, &bytes) != 0) return false;
  out->assign(reinterpret_cast<const char*>(bytes.data), bytes.size);
  return true;
}

// Writes text to path through a temporary file beside it and one rename, so
// that path holds either what it held or the whole text.
bool WriteAll(const char* path, const std::string& text) {
  std::string temporary = std::string(path) + "." + std::to_string(CurrentProcessId()) + ".$$$";
  File file;
  if (file.Open(temporary.c_str(), FileMode::kWrite, false) != 0) return false;
  bool ok = file.Write(text.data(), text.size()) == text.size();
  ok = file.Sync() == 0 && ok;
  ok = file.Close() == 0 && ok;
  if (!ok || RenamePath(temporary.c_str(), path) != 0) {
    DeletePath(temporary.c_str());
    return false;
  }
  return true;
}

// True when both paths name one file: the same file where both exist, the
// same text otherwise.
bool SameFile(const char* a, const char* b) {
  std::error_code error;
  if (std::filesystem::exists(a, error) && std::filesystem::exists(b, error)) {
    bool same = std::filesystem::equivalent(a, b, error);
    if (!error) return same;
  }
  return std::strcmp(a, b) == 0;
}

int Dump(const char* path, int view) {
  std::string image;
  if (!ReadAll(path, &image)) {
    std::fprintf(stderr, "recdb: cannot read %s\n", path);
    return 1;
  }
  RxdbHeader h;
  const auto* bytes = reinterpret_cast<const uint8_t*>(image.data());
  if (!ParseRxdbHeader(bytes, image.size(), &h)) {
    std::fprintf(stderr, "recdb: %s: Not a database file\n", path);
    return 1;
  }
  uint32_t flags = 0;
  if (h.headerLength == 84 && image.size() >= 84) flags = ReadU32Le(bytes + 80);
  std::printf("Version: %s\nType: %s\nRecords: %d\nData size: %d\nClass words: %u %u\n"
              "Fixed part: %u\nVariable fields: %u\nLayout words: %u %u\nHeader length: %u\n"
              "Scrambled: %s\n",
              RxdbMagic(h.version), h.typeName, h.recordCount, h.dataSize, h.classWordA,
              h.classWordB, h.fixedPartSize, h.variableCount, h.layoutWord1, h.layoutWord2,
              h.headerLength, (flags & kRxdbFlagScrambled) != 0 ? "yes" : "no");
  SongsDatabase db(nullptr);
  if (db.Load(path) != 0) {
    std::fprintf(stderr, "recdb: %s: %s\n", path, RecordDatabaseErrorText(db.lastError()));
    return 1;
  }
  std::printf("Consistency errors: %d\n", db.consistencyErrors());
  if (view < 0 || view >= db.viewCount()) {
    std::fprintf(stderr, "recdb: no view %d\n", view);
    return 1;
  }
  if (view == kSongsOnlineView) db.BuildView(1);
  if (view == kSongsFolderView) db.BuildView(0);
  if (view == kSongsPresentView) db.BuildView(6);
  std::printf("View %d: %d records\n", view, db.recordCount(view));
  std::string text;
  WriteSongsText(db, view, &text);
  std::fwrite(text.data(), 1, text.size(), stdout);
  return 0;
}

int Export(const char* path, const char* out) {
  if (SameFile(path, out)) {
    std::fprintf(stderr, "recdb: %s: the output would overwrite the catalogue it is made from\n",
                 out);
    return 1;
  }
  if (IsDirectoryPath(out)) {
    std::fprintf(stderr, "recdb: %s: is a folder\n", out);
    return 1;
  }
  SongsDatabase db(nullptr);
  if (db.Load(path) != 0) {
    std::fprintf(stderr, "recdb: %s: %s\n", path, RecordDatabaseErrorText(db.lastError()));
    return 1;
  }
  std::string text;
  WriteSongsText(db, 0, &text);
  if (!WriteAll(out, text)) {
    std::fprintf(stderr, "recdb: cannot write %s\n", out);
    return 1;
  }
  return 0;
}

int Import(const char* in, const char* path, const SongsTextOptions& options, bool lenient) {
  std::string text;
  if (!ReadAll(in, &text)) {
    std::fprintf(stderr, "recdb: cannot read %s\n", in);
    return 1;
  }
  SongsDatabase db(nullptr);
  std::string error;
  std::vector<RefusedValue> refused;
  if (!ReadSongsText(text, db, options, &refused, &error)) {
    std::fprintf(stderr, "recdb: %s: %s\n", in, error.c_str());
    return 1;
  }
  for (const RefusedValue& r : refused) {
    std::fprintf(stderr, "recdb: %s: line %d, field \"%s\": value \"%s\" not taken%s\n", in,
                 r.line, r.field.c_str(), r.text.c_str(), lenient ? "; stored as the field took it" : "");
  }
  if (!refused.empty() && !lenient) {
    std::fprintf(stderr, "recdb: %s: %zu value(s) not taken; nothing written (--lenient stores them)\n",
                 path, refused.size());
    return 1;
  }
  if (db.Save(path, 0) != 0) {
    std::fprintf(stderr, "recdb: %s: %s\n", path, RecordDatabaseErrorText(db.lastError()));
    return 1;
  }
  std::printf("recdb: %s: %d songs written from %s\n", path, db.recordCount(0), in);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::puts("recdb (Orvo) " ORVO_VERSION);
    return 0;
  }
  if ((argc == 3 || argc == 4) && std::strcmp(argv[1], "dump") == 0) {
    return Dump(argv[2], argc == 4 ? std::atoi(argv[3]) : 0);
  }
  if (argc == 4 && std::strcmp(argv[1], "export") == 0) return Export(argv[2], argv[3]);
  if (argc >= 4 && std::strcmp(argv[1], "import") == 0) {
    SongsTextOptions options;
    bool lenient = false;
    int i = 2;
    for (; i < argc - 2; ++i) {
      if (std::strcmp(argv[i], "--lenient") == 0) {
        lenient = true;
      } else if (std::strcmp(argv[i], "--type") == 0 && i + 1 < argc - 2 &&
                 (std::strcmp(argv[i + 1], "0") == 0 || std::strcmp(argv[i + 1], "1") == 0)) {
        options.type = argv[++i][0] - '0';
      } else {
        break;
      }
    }
    if (i == argc - 2) return Import(argv[argc - 2], argv[argc - 1], options, lenient);
  }
  std::fputs(kUsage, stderr);
  return 2;
}
