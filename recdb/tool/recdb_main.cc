// recdb: a command-line look into RXDB files, and songs catalogues to and from
// tab-separated text (which is also how a corrupted catalogue is recovered:
// export it, then import the text into a new file).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "common/output_guard.h"
#include "platform/file.h"
#include "platform/file_identity.h"
#include "platform/pending_file.h"
#include "recdb/rxdb_format.h"
#include "recdb/songs_database.h"
#include "recdb/tool/songs_text.h"

namespace {

// The usage text is printed to stdout for --help and to stderr after any command line that matches
// no form, and that second case exits with 2.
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
    "        song. A tab, carriage return or line feed inside a text is written\n"
    "        as \\t, \\r or \\n, and a backslash before t, r, n or a backslash\n"
    "        as \\\\; import reads these four back. OUT.tsv is written through a\n"
    "        temporary file; it may not be FILE, its backup (FILE with the\n"
    "        extension .bak) or its temporary file (extension .$$$).\n"
    "import  makes a new songs catalogue FILE from such text. The header row\n"
    "        may name any fields of one catalogue type, in any order, each once;\n"
    "        the catalogue gets the type the names belong to (\"Orvo Songs 1.1\"\n"
    "        when they belong to both), or the one --type names. A value a\n"
    "        field does not take (a date that does not exist, a number too large\n"
    "        for the field, a name the field does not know) is reported with its\n"
    "        line and field, and nothing is written; so is a text longer than\n"
    "        its field (with its length and the field's limit). With --lenient\n"
    "        such values are stored as the field takes them (a number often\n"
    "        empty, a longer text whole) and still reported. FILE is written\n"
    "        through a temporary file; an existing FILE is kept as its backup\n"
    "        (FILE with the extension .bak). FILE may not itself end in .bak or\n"
    "        .$$$, nor be IN.tsv. On success the number of songs written is\n"
    "        printed.\n"
    "\n"
    "Exit codes: 0 done; 1 a file could not be read or written (nothing was\n"
    "changed), or import found values its fields do not take; 2 a usage error,\n"
    "or an output refused because it would replace a kept file.\n"
    "\n"
    "A catalogue reported as corrupted is recovered by saving it as \"Tab\n"
    "delimited text\" and reloading it: recdb export Songs.db Songs.tsv, then\n"
    "recdb import Songs.tsv Songs.db.\n";

bool ReadAll(const char* path, std::string* out) {
  // The whole file is copied into a std::string byte for byte, NUL bytes included, so Dump and
  // Import work on the exact bytes read; any read failure gives false and leaves out untouched.
  FileBytes bytes;
  if (ReadWholeFile(path, &bytes) != 0) return false;
  out->assign(reinterpret_cast<const char*>(bytes.data), bytes.size);
  return true;
}

// Writes text to path through a temporary file beside it and one rename, so
// that path holds either what it held or the whole text. 0, or -1 after a
// message with the system's reason.
int WriteAll(const char* path, const std::string& text) {
  PendingFile file;
  PlatformResult created = file.Create(path, false);
  // A folder or device gets its own message, because it has no system error worth reporting.
  if (created == PlatformResult::kNotAFile) {
    std::fprintf(stderr, "recdb: cannot write %s: it is a folder or a device, not a file\n", path);
    return -1;
  }
  // The short-circuit order means the text is written only once the temporary file exists, and
  // Commit runs only after every byte is written. A short write is a failure like any other, so a
  // partial text never replaces path.
  if (created != PlatformResult::kOk ||
      file.file().Write(text.data(), text.size()) != text.size() ||
      file.Commit() != PlatformResult::kOk) {
    char reason[256];
    // The pending file's own error is preferred, and the open file's error is used when the
    // pending file reports none. This is how a write cut short by a size limit reports the file
    // system's reason.
    int code = file.LastError() != 0 ? file.LastError() : file.file().LastError();
    SystemErrorText(code, reason, sizeof reason);
    std::fprintf(stderr, "recdb: cannot write %s: %s\n", path, reason);
    return -1;
  }
  return 0;
}

// What a catalogue's save keeps beside it: its backup and its temporary
// files' name.
void KeepCatalogue(OutputGuard* guard, const char* path) {
  guard->Keep(path, "the catalogue");
  // The buffer leaves room for the path plus an extension. If CompanionPath fails, that companion
  // name is simply not guarded.
  char companion[kRecordDatabasePathSize + 40];
  if (CompanionPath(path, ".bak", companion, sizeof companion)) {
    guard->Keep(companion, "the catalogue's backup");
  }
  if (CompanionPath(path, ".$$$", companion, sizeof companion)) {
    guard->Keep(companion, "the catalogue's temporary file");
  }
}

// An output the guard refuses, named with what it would replace.
int Refused(const char* path, const OutputClash& clash) {
  std::fprintf(stderr, "recdb: %s: refused: it would replace %s \"%s\"\n", path, clash.what.c_str(),
               clash.path.c_str());
  return 2;
}

// True for a name that ends in an extension a save keeps for itself.
bool HasCompanionExtension(const char* path) {
  // The final characters are compared after folding ASCII A–Z to lower case, so "SONGS.BAK" and
  // "x.$$$" both match. A name shorter than an extension cannot match it.
  size_t n = std::strlen(path);
  for (const char* extension : {".bak", ".$$$"}) {
    size_t e = std::strlen(extension);
    if (n < e) continue;
    bool same = true;
    for (size_t i = 0; i < e; ++i) {
      char c = path[n - e + i];
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      same = same && c == extension[i];
    }
    if (same) return true;
  }
  return false;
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
  // The flags word is read only when the header is 84 bytes long and the image holds all 84 bytes;
  // otherwise Scrambled shows "no".
  if (h.headerLength == 84 && image.size() >= 84) flags = ReadU32Le(bytes + 80);
  std::printf("Version: %s\nType: %s\nRecords: %d\nData size: %d\nClass words: %u %u\n"
              "Fixed part: %u\nVariable fields: %u\nLayout words: %u %u\nHeader length: %u\n"
              "Scrambled: %s\n",
              RxdbMagic(h.version), h.typeName, h.recordCount, h.dataSize, h.classWordA,
              h.classWordB, h.fixedPartSize, h.variableCount, h.layoutWord1, h.layoutWord2,
              h.headerLength, (flags & kRxdbFlagScrambled) != 0 ? "yes" : "no");
  // The header is printed before the catalogue is loaded. A file whose header parses but whose
  // load fails therefore shows its header and then exits with 1.
  SongsDatabase db(nullptr);
  if (db.LoadFile(path) != 0) {
    std::fprintf(stderr, "recdb: %s: %s\n", path, RecordDatabaseErrorText(db.lastError()));
    return 1;
  }
  db.ShowCorruptionWarning();  // on stderr, through the console's message box
  std::printf("Consistency errors: %d\n", db.consistencyErrors());
  // The view bound comes from the loaded catalogue, so this check has to follow LoadFile. A
  // negative or too-large view exits with 1 after the header and count are printed.
  if (view < 0 || view >= db.viewCount()) {
    std::fprintf(stderr, "recdb: no view %d\n", view);
    return 1;
  }
  // Only the requested derived view is built. The other views are printed as the load left them.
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
  OutputGuard guard;
  // Outputs are checked against the catalogue's names before anything is read. A refused output
  // therefore exits with 2 even when the catalogue itself could not be read.
  KeepCatalogue(&guard, path);
  OutputClash clash;
  if (guard.Check(out, &clash) != 0) return Refused(out, clash);
  // The guard compares names only, so an existing folder or device at out is refused separately.
  if (IsNonFileEntry(out)) {
    std::fprintf(stderr, "recdb: %s: refused: it is a folder or a device, not a file\n", out);
    return 2;
  }
  SongsDatabase db(nullptr);
  if (db.LoadFile(path) != 0) {
    std::fprintf(stderr, "recdb: %s: %s\n", path, RecordDatabaseErrorText(db.lastError()));
    return 1;
  }
  db.ShowCorruptionWarning();  // on stderr, through the console's message box
  std::string text;
  // View 0 is the view the export writes, so the row order is that view's.
  WriteSongsText(db, 0, &text);
  // Any write failure maps to exit 1; WriteAll has already printed the reason.
  return WriteAll(out, text) == 0 ? 0 : 1;
}

int Import(const char* in, const char* path, const SongsTextOptions& options, bool lenient) {
  // The name is checked first, before any file is touched, so a .bak or .$$$ target is never
  // opened.
  if (HasCompanionExtension(path)) {
    std::fprintf(stderr,
                 "recdb: %s: refused: a catalogue's name may not end in .bak or .$$$, which its "
                 "saves keep for its backup and temporary files\n",
                 path);
    return 2;
  }
  OutputGuard guard;
  // Only the input text is guarded here. Keeping an existing FILE as its backup is left to Save.
  guard.Keep(in, "the text it is made from");
  OutputClash clash;
  if (guard.Check(path, &clash) != 0) return Refused(path, clash);
  if (IsNonFileEntry(path)) {
    std::fprintf(stderr, "recdb: %s: refused: it is a folder or a device, not a file\n", path);
    return 2;
  }
  std::string text;
  if (!ReadAll(in, &text)) {
    std::fprintf(stderr, "recdb: cannot read %s\n", in);
    return 1;
  }
  SongsDatabase db(nullptr);
  std::string error;
  std::vector<RefusedValue> refused;
  // False here means the text's shape is wrong (header, column count, field names). Values a field
  // does not take do not fail the read; they are collected in refused.
  if (!ReadSongsText(text, db, options, &refused, &error)) {
    std::fprintf(stderr, "recdb: %s: %s\n", in, error.c_str());
    return 1;
  }
  for (const RefusedValue& r : refused) {
    const char* stored = lenient ? "; stored as the field took it" : "";
    // A positive limit marks an over-long text rather than an untaken value. For example, a
    // 294-character File in a field limited to 255 reports both numbers.
    if (r.limit > 0) {
      std::fprintf(stderr,
                   "recdb: %s: line %d, field \"%s\": text of %zu characters, longer than the "
                   "field's %d%s\n",
                   in, r.line, r.field.c_str(), r.length, r.limit, stored);
    } else {
      std::fprintf(stderr, "recdb: %s: line %d, field \"%s\": value \"%s\" not taken%s\n", in,
                   r.line, r.field.c_str(), r.text.c_str(), stored);
    }
  }
  // In strict mode any refused value stops the import before Save, so FILE is neither created nor
  // replaced. With --lenient the values were still reported above.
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

// Each command form is matched by argument count and first word. Anything else falls through to
// the usage text and exit 2.
int main(int argc, char** argv) {
  // --help or -h wins whatever follows it, because only argc >= 2 is required.
  if (argc >= 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::puts("recdb (Orvo) " ORVO_VERSION);
    return 0;
  }
  if ((argc == 3 || argc == 4) && std::strcmp(argv[1], "dump") == 0) {
    // atoi turns a view that is not a number into 0, so "dump FILE abc" shows view 0.
    return Dump(argv[2], argc == 4 ? std::atoi(argv[3]) : 0);
  }
  if (argc == 4 && std::strcmp(argv[1], "export") == 0) return Export(argv[2], argv[3]);
  if (argc >= 4 && std::strcmp(argv[1], "import") == 0) {
    SongsTextOptions options;
    bool lenient = false;
    int i = 2;
    // Options are scanned only up to the last two arguments, which are always IN and FILE. --type
    // needs a value of exactly "0" or "1" that is not itself one of those two.
    for (; i < argc - 2; ++i) {
      if (std::strcmp(argv[i], "--lenient") == 0) {
        lenient = true;
      } else if (std::strcmp(argv[i], "--type") == 0 && i + 1 < argc - 2 &&
                 (std::strcmp(argv[i + 1], "0") == 0 || std::strcmp(argv[i + 1], "1") == 0)) {
        // The single digit character becomes the type number 0 or 1.
        options.type = argv[++i][0] - '0';
      } else {
        // The first argument that is not a known option stops the scan. For example, "import
        // --type 2 a b" stops at i = 2 with argc - 2 = 4, so the usage text is printed.
        break;
      }
    }
    // Import runs only if every argument before IN and FILE was consumed as an option.
    if (i == argc - 2) return Import(argv[argc - 2], argv[argc - 1], options, lenient);
  }
  std::fputs(kUsage, stderr);
  return 2;
}
