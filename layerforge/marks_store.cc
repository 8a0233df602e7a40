// The mark store's logic over its file system interface; see marks_store.h.
#include "layerforge/marks_store.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

namespace {

// Record writes this line only when no state file exists yet, and FormatMarks starts the compacted
// text with it. It never parses as a mark, because it does not begin with a number.
constexpr char kHeader[] = "Layerforge marks 2\n";
// The state file is compacted once it holds this many lines more than twice
// the marks.
constexpr size_t kCompactSlack = 512;

// Parses a decimal number at *s (before end), optionally negative; advances *s.
bool ParseNumber(const char** s, const char* end, bool allowMinus, uint64_t* magnitude,
                 bool* negative) {
  const char* p = *s;
  *negative = false;
  if (allowMinus && p < end && *p == '-') {
    *negative = true;
    ++p;
  }
  if (p >= end || *p < '0' || *p > '9') return false;
  uint64_t v = 0;
  while (p < end && *p >= '0' && *p <= '9') {
    uint64_t digit = static_cast<uint64_t>(*p - '0');
    // Stops before v * 10 + digit could pass UINT64_MAX. For v = 1844674407370955161 and digit 5
    // the bound equals v, so the parse goes on and gives 18446744073709551615; with digit 6 the
    // bound drops to 1844674407370955160 and the parse fails.
    if (v > (UINT64_MAX - digit) / 10) return false;
    v = v * 10 + digit;
    ++p;
  }
  *magnitude = v;
  *s = p;
  return true;
}

bool ParseUnsigned(const char** s, const char* end, uint64_t* value) {
  bool negative;
  return ParseNumber(s, end, false, value, &negative);
}

bool ParseSigned(const char** s, const char* end, long long* value) {
  uint64_t v;
  bool negative;
  // Magnitudes above INT64_MAX fail, so the negation below cannot overflow.
  if (!ParseNumber(s, end, true, &v, &negative) || v > static_cast<uint64_t>(INT64_MAX))
    return false;
  *value = negative ? -static_cast<long long>(v) : static_cast<long long>(v);
  return true;
}

bool Space(const char** s, const char* end) {
  if (*s >= end || **s != ' ') return false;
  ++*s;
  return true;
}

// A line is four numbers, each followed by exactly one blank (device and file id unsigned, size
// and modified signed), then the escaped path up to the line end. A missing number or a missing
// blank fails the whole line.
bool ParseLine(const char* s, const char* end, FileIdentity* id, std::string* path) {
  if (!ParseUnsigned(&s, end, &id->device) || !Space(&s, end)) return false;
  if (!ParseUnsigned(&s, end, &id->fileId) || !Space(&s, end)) return false;
  if (!ParseSigned(&s, end, &id->size) || !Space(&s, end)) return false;
  if (!ParseSigned(&s, end, &id->modified) || !Space(&s, end)) return false;
  path->clear();
  while (s < end) {
    char c = *s++;
    if (c == '\\') {
      if (s >= end) return false;
      char e = *s++;
      if (e == 'n') {
        c = '\n';
      } else if (e == 'r') {
        c = '\r';
      } else if (e == '\\') {
        c = '\\';
      } else {
        return false;
      }
    } else if (c == '\0' || c == '\r') {
      return false;
    }
    path->push_back(c);
  }
  // -1 is the forget line. Any other negative size is refused.
  return !path->empty() && id->size >= -1;
}

// A later line for the same key replaces or erases the earlier one, so applying lines in file
// order leaves the last word for each identity.
void Apply(MarkTable* marks, const FileIdentity& id, std::string path) {
  if (id.size < 0) {
    marks->erase(KeyOf(id));
  } else {
    (*marks)[KeyOf(id)] = Mark{id.size, id.modified, std::move(path)};
  }
}

size_t CountLines(const std::string& text, size_t from) {
  size_t n = 0;
  for (size_t i = from; i < text.size(); ++i) n += text[i] == '\n' ? 1 : 0;
  return n;
}

// The length of text's whole lines (up to and including its last line feed).
size_t WholeLines(const std::string& text) {
  // For "a\nb" this gives 2, which leaves the cut "b" for a later read.
  size_t last = text.rfind('\n');
  return last == std::string::npos ? 0 : last + 1;
}

}  // namespace

size_t ParseMarks(const uint8_t* data, size_t size, MarkTable* marks, bool fresh) {
  if (fresh) marks->clear();
  const char* text = reinterpret_cast<const char*>(data);
  const char* end = text + size;
  const char* line = text;
  size_t parsed = 0;
  while (line < end) {
    const char* eol =
        static_cast<const char*>(std::memchr(line, '\n', static_cast<size_t>(end - line)));
    if (eol == nullptr) break;  // cut short: not a line yet
    FileIdentity id;
    std::string path;
    if (ParseLine(line, eol, &id, &path)) {
      Apply(marks, id, std::move(path));
      ++parsed;
    }
    line = eol + 1;
  }
  return parsed;
}

std::string FormatMarkLine(const FileIdentity& taken, const char* path) {
  char numbers[96];
  // A forget line (negative size) is always written with modified 0.
  std::snprintf(numbers, sizeof numbers, "%" PRIu64 " %" PRIu64 " %lld %lld ", taken.device,
                taken.fileId, taken.size, taken.size < 0 ? 0LL : taken.modified);
  std::string line = numbers;
  for (const char* p = path; *p != '\0'; ++p) {
    if (*p == '\\') {
      line += "\\\\";
    } else if (*p == '\n') {
      line += "\\n";
    } else if (*p == '\r') {
      line += "\\r";
    } else {
      line += *p;
    }
  }
  line += '\n';
  return line;
}

std::string FormatMarks(const MarkTable& marks) {
  std::string text = kHeader;
  for (const auto& [key, mark] : marks) {
    FileIdentity id;
    id.device = key.first;
    id.fileId = key.second;
    id.size = mark.size;
    id.modified = mark.modified;
    text += FormatMarkLine(id, mark.path.c_str());
  }
  return text;
}

// Compares the state file's identity with the one from the last read. An unchanged identity means
// there is nothing to read. The same file, at least as long as what was applied, means only the
// bytes after readUpTo_ are new. Anything else means a full reread.
void MarkStore::Refresh() {
  FileIdentity now;
  if (!fs_->StateIdentity(&now)) {
    haveState_ = false;  // gone or never written: what we know stays
    readUpTo_ = 0;
    lines_ = 0;
    return;
  }
  if (haveState_ && now == stateId_) return;
  bool grown = haveState_ && now.SameFile(stateId_) && now.size >= static_cast<long long>(readUpTo_);
  std::string text;
  if (!fs_->ReadState(&text)) return;  // unreadable: keep the marks in memory
  size_t whole = WholeLines(text);
  // If the complete lines of the same file now end before readUpTo_, the tail parse is skipped and
  // the full reread runs instead.
  if (grown && whole >= readUpTo_) {
    ParseMarks(reinterpret_cast<const uint8_t*>(text.data()) + readUpTo_, whole - readUpTo_,
               &marks_, false);
    lines_ += CountLines(text.substr(0, whole), readUpTo_);
  } else {
    ParseMarks(reinterpret_cast<const uint8_t*>(text.data()), whole, &marks_, true);
    // A full reread replaces the table, so lines that failed to append are applied again on top;
    // otherwise their marks would vanish.
    ParseMarks(reinterpret_cast<const uint8_t*>(unsaved_.data()), unsaved_.size(), &marks_, false);
    lines_ = CountLines(text.substr(0, whole), 0);
  }
  readUpTo_ = whole;
  haveState_ = true;
  stateId_ = now;
  // The size kept is the bytes actually read, cut tail included. Record can then tell that the
  // file ends mid-line when this exceeds readUpTo_.
  stateId_.size = static_cast<long long>(text.size());
}

bool MarkStore::IsNew(const FileIdentity& now) {
  Refresh();
  auto it = marks_.find(KeyOf(now));
  return it == marks_.end() || it->second.size != now.size || it->second.modified != now.modified;
}

bool MarkStore::IsNew(const char* path) {
  FileIdentity now;
  // A path that names no regular file is never new.
  if (!fs_->Identify(path, &now)) return false;
  return IsNew(now);
}

// Takes the lock if it can. It then reads other processes' lines and applies the new line in
// memory before writing, so the mark holds even if the append fails. Any unsaved lines are
// appended ahead of it.
int MarkStore::Record(const char* path, const FileIdentity& taken) {
  bool locked = fs_->LockState() == 0;
  Refresh();
  std::string line = FormatMarkLine(taken, path);
  ParseMarks(reinterpret_cast<const uint8_t*>(line.data()), line.size(), &marks_, false);
  std::string text;
  if (!haveState_) {
    text = kHeader;
  } else if (static_cast<size_t>(stateId_.size) > readUpTo_) {
    text = "\n";  // ends a line cut short, so it cannot swallow ours
  }
  text += unsaved_;
  text += line;
  int result = 0;
  if (fs_->AppendState(text) == 0) {
    lines_ += CountLines(text, 0);
    unsaved_.clear();
    writeFailed_ = false;
    dirty_ = true;
    FileIdentity now;
    // Reading the identity back counts this append as already read, so the next Refresh does not
    // parse it again.
    haveState_ = fs_->StateIdentity(&now);
    stateId_ = now;
    readUpTo_ = haveState_ ? static_cast<size_t>(now.size) : 0;
    // For example, with 2000 marks compaction starts once the file passes 4512 lines.
    if (lines_ > 2 * marks_.size() + kCompactSlack) Compact();
  } else {
    unsaved_ += line;
    writeFailed_ = true;
    result = -1;
  }
  if (locked) fs_->UnlockState();
  return result;
}

void MarkStore::Compact() {
  for (auto it = marks_.begin(); it != marks_.end();) {
    FileIdentity still;
    // A mark is dropped when its path no longer names a file, or names one with another device and
    // file id.
    if (!fs_->Identify(it->second.path.c_str(), &still) || KeyOf(still) != it->first) {
      it = marks_.erase(it);
    } else {
      ++it;
    }
  }
  if (fs_->WriteState(FormatMarks(marks_)) != 0) return;  // the old file stays whole
  FileIdentity now;
  haveState_ = fs_->StateIdentity(&now);
  stateId_ = now;
  readUpTo_ = haveState_ ? static_cast<size_t>(now.size) : 0;
  // The rewritten file holds the header plus one line per mark.
  lines_ = marks_.size() + 1;
  dirty_ = false;  // written through a flushed temporary file
}

int MarkStore::Set(const char* path, const FileIdentity& taken) {
  FileIdentity mark = taken;
  // A negative size would be written as a forget line, so it is clamped to 0 and the mark stays a
  // mark.
  if (mark.size < 0) mark.size = 0;
  return Record(path, mark);
}

int MarkStore::Forget(const char* path, const FileIdentity& taken) {
  FileIdentity forget = taken;
  forget.size = -1;
  forget.modified = 0;
  return Record(path, forget);
}

int MarkStore::Flush() {
  // Only appends since the last sync or compaction need flushing.
  if (!dirty_) return 0;
  if (fs_->SyncState() != 0) return -1;
  dirty_ = false;
  return 0;
}
