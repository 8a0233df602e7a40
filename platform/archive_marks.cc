// The mark store's logic over its file system interface; see archive_marks.h.
#include "platform/archive_marks.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Written first by FormatMarks; ParseMarks does not check it, because the header does not start
// with a digit and is skipped like any line that fails to parse.
constexpr char kHeader[] = "Layerforge marks 1";

// Parses an unsigned decimal number at *p (within end); advances *p.
bool ParseNumber(const char** p, const char* end, bool allowMinus, long long* value,
                 uint64_t* unsignedValue) {
  const char* s = *p;
  bool negative = false;
  if (allowMinus && s < end && *s == '-') {
    negative = true;
    ++s;
  }
  // At least one digit is required, so an empty field or a lone "-" fails.
  if (s >= end || *s < '0' || *s > '9') return false;
  uint64_t v = 0;
  while (s < end && *s >= '0' && *s <= '9') {
    uint64_t digit = static_cast<uint64_t>(*s - '0');
    // Rejects a value that cannot fit 64 bits: 18446744073709551615 is accepted, and any further
    // digit fails.
    if (v > (UINT64_MAX - digit) / 10) return false;
    v = v * 10 + digit;
    ++s;
  }
  if (unsignedValue) *unsignedValue = v;
  if (value) {
    // The signed form is limited to INT64_MAX in magnitude, so -9223372036854775808 is rejected;
    // *p moves only on success.
    if (v > static_cast<uint64_t>(INT64_MAX)) return false;
    *value = negative ? -static_cast<long long>(v) : static_cast<long long>(v);
  }
  *p = s;
  return true;
}

bool ParseLine(const char* s, const char* end, std::string* path, FileStamp* stamp) {
  if (!ParseNumber(&s, end, false, nullptr, &stamp->fileId)) return false;
  if (s >= end || *s++ != ' ') return false;
  if (!ParseNumber(&s, end, true, &stamp->size, nullptr)) return false;
  if (s >= end || *s++ != ' ') return false;
  if (!ParseNumber(&s, end, true, &stamp->modified, nullptr)) return false;
  if (s >= end || *s++ != ' ') return false;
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
    } else if (c == '\0') {
      return false;
    }
    path->push_back(c);
  }
  return !path->empty();
}

}  // namespace

// Splits at line feeds, and a last line without one is still parsed. When a path appears twice the
// later line wins, so the count returned is the number of distinct paths, not lines.
size_t ParseMarks(const uint8_t* data, size_t size, MarkTable* marks) {
  marks->clear();
  const char* text = reinterpret_cast<const char*>(data);
  const char* end = text + size;
  const char* line = text;
  while (line < end) {
    const char* eol =
        static_cast<const char*>(std::memchr(line, '\n', static_cast<size_t>(end - line)));
    const char* lineEnd = eol ? eol : end;
    std::string path;
    FileStamp stamp;
    if (ParseLine(line, lineEnd, &path, &stamp)) (*marks)[path] = stamp;
    line = eol ? eol + 1 : end;
  }
  return marks->size();
}

// The map is ordered by path, so equal tables give identical text; only backslash, line feed and
// carriage return are escaped, which ParseLine undoes.
std::string FormatMarks(const MarkTable& marks) {
  std::string text = kHeader;
  text += '\n';
  for (const auto& [path, stamp] : marks) {
    // The longest numbers are 20 + 20 + 20 digits and signs plus three spaces, 63 characters with
    // the terminator, within 80.
    char numbers[80];
    std::snprintf(numbers, sizeof numbers, "%" PRIu64 " %lld %lld ", stamp.fileId, stamp.size,
                  stamp.modified);
    text += numbers;
    for (char c : path) {
      if (c == '\\') {
        text += "\\\\";
      } else if (c == '\n') {
        text += "\\n";
      } else if (c == '\r') {
        text += "\\r";
      } else {
        text += c;
      }
    }
    text += '\n';
  }
  return text;
}

void MarkStore::Reload() {
  std::string text;
  FileStamp stamp;
  // The stamp is taken before reading, so if another process replaces the file in between, the
  // stamp no longer matches and the next Refresh reads the file again.
  haveState_ = fs_->StateStamp(&stamp);
  stateStamp_ = stamp;
  if (fs_->ReadState(&text)) {
    ParseMarks(reinterpret_cast<const uint8_t*>(text.data()), text.size(), &marks_);
  } else {
    // No readable state file means no marks.
    marks_.clear();
  }
}

void MarkStore::Refresh() {
  FileStamp stamp;
  bool have = fs_->StateStamp(&stamp);
  // Skips rereading when the state file is still absent, or is present with an unchanged stamp.
  if (have == haveState_ && (!have || stamp == stateStamp_)) return;
  Reload();
}

bool MarkStore::IsNew(const char* path) {
  FileStamp now;
  // A file that is gone or is not a regular file is never new, and the state file is not consulted
  // for it.
  if (!fs_->Stamp(path, &now)) return false;
  Refresh();
  auto it = marks_.find(path);
  return it == marks_.end() || !(it->second == now);
}

int MarkStore::Clear(const char* path) {
  // A failed lock does not stop the change; only a successful lock is released at the end.
  bool locked = fs_->LockState() == 0;
  // Rereads the state unconditionally under the lock, so marks written by other processes since
  // the last read are kept in the rewrite.
  Reload();
  int result = 0;
  FileStamp now;
  if (fs_->Stamp(path, &now)) {
    marks_[path] = now;
  } else {
    marks_.erase(path);
    result = -1;
  }
  for (auto it = marks_.begin(); it != marks_.end();) {
    FileStamp still;
    // The file being cleared is skipped here; every other mark whose file can no longer be stamped
    // is dropped.
    if (it->first != path && !fs_->Stamp(it->first.c_str(), &still)) {
      it = marks_.erase(it);
    } else {
      ++it;
    }
  }
  if (fs_->WriteState(FormatMarks(marks_)) != 0) result = -1;
  FileStamp stamp;
  // The stamp is taken after this store's own write, so the next Refresh does not treat that write
  // as another process's change.
  haveState_ = fs_->StateStamp(&stamp);
  stateStamp_ = stamp;
  if (locked) fs_->UnlockState();
  return result;
}
