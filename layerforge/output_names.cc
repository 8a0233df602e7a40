// The output rules of output_names.h.
#include "layerforge/output_names.h"

#include <cstdlib>
#include <cstring>

#include "platform/file.h"
#include "platform/pending_file.h"

namespace {

// Names of the converter's own files in its home folder (and the temporary and
// backup files the settings and marks are saved through, which begin so).
constexpr const char* kHomePrefixes[] = {"Layerforge.cnf", "Layerforge.marks", "Layerforge.outputs",
                                         "Layerforge-loudness.csv", "mpegdecoded"};
// Parse ignores any text that does not start with exactly this line.
constexpr char kRecordHeader[] = "Layerforge outputs 1\n";

// Tab is escaped along with line breaks and backslash, because a raw tab separates the output path
// from the input path in a line.
void Escape(const std::string& text, std::string* out) {
  for (char c : text) {
    switch (c) {
      case '\\': *out += "\\\\"; break;
      case '\t': *out += "\\t"; break;
      case '\n': *out += "\\n"; break;
      case '\r': *out += "\\r"; break;
      default: *out += c;
    }
  }
}

// Unescapes [begin, end); false on a lone or unknown escape.
bool Unescape(const char* begin, const char* end, std::string* out) {
  out->clear();
  for (const char* p = begin; p < end; ++p) {
    if (*p != '\\') {
      *out += *p;
      continue;
    }
    // A backslash as the last byte is a lone escape.
    if (++p == end) return false;
    switch (*p) {
      case '\\': *out += '\\'; break;
      case 't': *out += '\t'; break;
      case 'n': *out += '\n'; break;
      case 'r': *out += '\r'; break;
      default: return false;
    }
  }
  return true;
}

// One decimal number at *p (an optional '-' first), then one blank.
bool Number(const char** p, const char* end, long long* value) {
  const char* q = *p;
  bool negative = q < end && *q == '-';
  if (negative) ++q;
  if (q == end || *q < '0' || *q > '9') return false;
  unsigned long long v = 0;
  for (; q < end && *q >= '0' && *q <= '9'; ++q) {
    // This bound is conservative: any v up to it can take one more digit, even 9, without passing
    // the unsigned maximum.
    if (v > (~0ULL - 9) / 10) return false;
    v = v * 10 + static_cast<unsigned>(*q - '0');
  }
  // Each number must be followed by a blank, so the paths start right after the fourth number's
  // blank, and "1 2 3 4" alone fails.
  if (q == end || *q != ' ') return false;
  *value = negative ? -static_cast<long long>(v) : static_cast<long long>(v);
  *p = q + 1;
  return true;
}


// Compares only as many leading bytes of name as the prefix has, so temporary or backup names that
// begin with a prefix match too. SameEntryName decides whether the bytes match.
bool IsConverterFileName(const char* name) {
  for (const char* prefix : kHomePrefixes) {
    size_t n = std::strlen(prefix);
    if (std::strlen(name) >= n && SameEntryName(std::string(name, n).c_str(), prefix)) return true;
  }
  return false;
}

}  // namespace

// Stops the guard from letting an output replace the temporary file, or any home-folder file that
// IsConverterFileName matches.
void KeepConverterFiles(OutputGuard* guard, const char* homeFolder, const char* temporary) {
  guard->Keep(temporary, "the temporary file");
  guard->KeepFolder(homeFolder, "a file of the converter's own", IsConverterFileName);
}

// Keeps one entry per output name: a second conversion to the same name replaces the entry's
// source and identity.
void OutputRecord::Made(const std::string& outPath, const std::string& inPath,
                        const FileIdentity& identity) {
  for (Entry& e : entries_) {
    if (SameEntryName(e.outPath.c_str(), outPath.c_str())) {
      e.inPath = inPath;
      e.identity = identity;
      return;
    }
  }
  entries_.push_back(Entry{outPath, inPath, identity});
}

// Returns the recorded input only while the output still has the identity recorded when it was
// made. A rewritten, replaced or missing output yields nullptr.
const std::string* OutputRecord::MadeFrom(const std::string& outPath) const {
  FileIdentity now;
  if (GetFileIdentity(outPath.c_str(), &now) != 0) return nullptr;
  for (const Entry& e : entries_) {
    if (SameEntryName(e.outPath.c_str(), outPath.c_str()))
      return e.identity == now ? &e.inPath : nullptr;
  }
  return nullptr;
}

// Each line holds device, file id, size and modified, each followed by one blank, then the escaped
// output path, a tab and the escaped input path. Lines without a line feed, a tab, a valid escape
// or both paths are skipped.
void OutputRecord::Parse(const uint8_t* data, size_t size) {
  const char* text = reinterpret_cast<const char*>(data);
  const char* end = text + size;
  size_t header = sizeof kRecordHeader - 1;
  if (size < header || std::memcmp(text, kRecordHeader, header) != 0) return;
  size_t held = entries_.size();  // what this run knows wins over the file
  for (const char* line = text + header; line < end;) {
    const char* stop = static_cast<const char*>(std::memchr(line, '\n', end - line));
    if (stop == nullptr) break;  // a line cut short
    const char* p = line;
    line = stop + 1;
    long long device, fileId, fileSize, modified;
    if (!Number(&p, stop, &device) || !Number(&p, stop, &fileId) || !Number(&p, stop, &fileSize) ||
        !Number(&p, stop, &modified)) {
      continue;
    }
    const char* tab = static_cast<const char*>(std::memchr(p, '\t', stop - p));
    Entry e;
    if (tab == nullptr || !Unescape(p, tab, &e.outPath) || !Unescape(tab + 1, stop, &e.inPath) ||
        e.outPath.empty() || e.inPath.empty()) {
      continue;
    }
    e.identity.device = static_cast<uint64_t>(device);
    e.identity.fileId = static_cast<uint64_t>(fileId);
    e.identity.size = fileSize;
    e.identity.modified = modified;
    bool known = false;
    // Only entries that existed before this parse are protected. Between two lines of the file for
    // the same output, Made lets the later line win.
    for (size_t i = 0; i < held && !known; ++i) {
      known = SameEntryName(entries_[i].outPath.c_str(), e.outPath.c_str());
    }
    if (!known) Made(e.outPath, e.inPath, e.identity);
  }
}

std::string OutputRecord::Format() const {
  std::string text = kRecordHeader;
  for (const Entry& e : entries_) {
    FileIdentity now;
    // Entries whose output is gone, or no longer has its recorded identity, are not written.
    if (GetFileIdentity(e.outPath.c_str(), &now) != 0 || !(now == e.identity)) continue;
    text += std::to_string(static_cast<long long>(e.identity.device)) + " " +
            std::to_string(static_cast<long long>(e.identity.fileId)) + " " +
            std::to_string(e.identity.size) + " " + std::to_string(e.identity.modified) + " ";
    Escape(e.outPath, &text);
    text += '\t';
    Escape(e.inPath, &text);
    text += '\n';
  }
  return text;
}

void OutputRecord::Load(const char* path) {
  FileBytes bytes;
  // A missing or unreadable file leaves the entries unchanged.
  if (ReadWholeFile(path, &bytes) == 0) Parse(bytes.data, bytes.size);
}

int OutputRecord::Save(const char* path) {
  // Merges what the file holds now, which may come from another process, under this run's entries,
  // then writes the whole record again.
  Load(path);
  std::string text = Format();
  PendingFile file;
  if (file.Create(path, false) != PlatformResult::kOk) return -1;
  if (file.file().Write(text.data(), text.size()) != text.size()) return -1;
  // A failed create, a short write or a failed commit each return -1.
  return file.Commit() == PlatformResult::kOk ? 0 : -1;
}

std::string OutputRefusal(const OutputRecord& record, const OutputGuard& own, const char* inPath,
                          const char* outPath, bool oneFolder) {
  // The checks run in order. The converter's own files are refused first. A missing output, or the
  // input itself, passes. A recorded output passes when it was made from this input or its source
  // still exists.
  if (own.Check(outPath, nullptr) != 0) {
    return std::string("Output ") + outPath +
           " would replace a file of the converter's own, skipped";
  }
  // The input itself: ConvertFile refuses that with a line of its own.
  if (!PathExists(outPath) || SameFile(inPath, outPath) == 1) return "";
  const std::string* source = record.MadeFrom(outPath);
  if (source != nullptr) {
    // For example, out.wav is recorded as made from a.wav. Converting b.wav into it passes while
    // a.wav exists, and is refused once a.wav is gone.
    if (SameEntryName(source->c_str(), inPath) || PathExists(source->c_str())) return "";
    return std::string("Output ") + outPath + " was made from " + *source +
           ", whose original is gone: kept, skipped";
  }
  // An existing output that is not recorded is refused only in one-folder mode, where it counts as
  // another input; otherwise it may be replaced.
  if (oneFolder) {
    return std::string("Output would replace ") + outPath +
           ", another input file of this folder, skipped";
  }
  return "";
}
