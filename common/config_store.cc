// The configuration store: one text per process, between ConfigLoad and
// ConfigRelease, under a process-wide lock that the loading thread holds for
// the whole bracket.
//
// The text is length-delimited (a file may hold NUL bytes; they are carried
// along like any other byte). A line belongs to a key when it starts with the
// key directly followed by '='.
//
// Text values: a carriage return or line feed is stored as that byte with bit
// 7 set (0x8D, 0x8A). On Linux, where texts are UTF-8, such a byte that is part
// of a valid UTF-8 sequence is a letter and reads as it stands, and a save
// never changes the caller's text. On Windows (single-byte code pages) every
// 0x8D and 0x8A reads as CR or LF, and the caller's text is left as escaping
// it in place leaves it.
//
// Save path invariants:
//   1. The new text goes to a temporary file of this save's own beside the
//      file (a PendingFile: ".Orvo.cnf.<process id>-<n>.tmp") and is flushed
//      to the disk first.
//   2. The backup is made without removing the current file: ".bak" becomes a
//      second name (or a copy) of it in one rename (ReplaceFile on Windows).
//   3. The temporary file is renamed over the file in one step.
// At every moment the file, or before its first save its backup, is whole; two
// overlapping saves each leave a whole file of one of them.
#include "common/config_store.h"

#include <atomic>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

#include "common/text_util.h"
#include "platform/file.h"
#include "platform/home.h"
#include "platform/pending_file.h"
#include "platform/process.h"

namespace {

constexpr size_t kGrowth = 50000;
constexpr size_t kSpare = 5000;
constexpr int kOpenAttempts = 5;
constexpr unsigned kRetryWaitMs = 50;

#ifdef _WIN32
constexpr bool kUtf8Text = false;
#else
constexpr bool kUtf8Text = true;
#endif

std::mutex g_lock;
std::atomic<std::thread::id> g_owner{};

struct Store {
  std::string path;
  std::string text;         // length-delimited; text.size() is the length in use
  size_t capacity = 0;      // bytes reserved, grown in steps of kGrowth
  std::string lastKey;
  size_t position = 0;      // just after the line last read or written
  // The last load found the file or its backup but could not read either: a
  // save would put the keys of one program in place of everything else, so
  // the store is not saved until a load reads the file.
  bool unreadable = false;
};
Store g_store;

void Reserve(size_t capacity) {
  g_store.capacity = capacity;
  g_store.text.reserve(capacity);
}

bool HasSeparator(const char* name) {
#ifdef _WIN32
  return std::strchr(name, '\\') != nullptr || std::strchr(name, '/') != nullptr;
#else
  return std::strchr(name, '/') != nullptr;
#endif
}

void SetPath(const char* name) { g_store.path = ConfigFilePath(name); }

}  // namespace

std::string ConfigFilePath(const char* name) {
  if (name != nullptr && HasSeparator(name)) return name;
  std::string path = HomeFolder();
  path += PathSeparator();
  path += (name != nullptr && name[0] != '\0') ? name : "Orvo.cnf";
  return path;
}

namespace {

// Text read in text mode: CR LF becomes one newline, a lone CR stays.
void SetText(const uint8_t* data, size_t size) {
  g_store.text.clear();
  Reserve(size + kGrowth);
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == '\r' && i + 1 < size && data[i + 1] == '\n') continue;
    g_store.text.push_back(static_cast<char>(data[i]));
  }
}

void BeginBracket(const char* name) {
  g_lock.lock();
  g_owner.store(std::this_thread::get_id());
  g_store.lastKey = "????";
  g_store.position = 0;
  g_store.unreadable = false;
  g_store.text.clear();
  SetPath(name);
}

// True when the line starting at at belongs to key.
bool LineHasKey(size_t at, const char* key, size_t keyLength) {
  const std::string& t = g_store.text;
  return t.size() - at > keyLength && t.compare(at, keyLength, key) == 0 &&
         t[at + keyLength] == '=';
}

// First line at or after from that starts with key and '='; npos if none.
size_t FindKeyLine(const char* key, size_t from) {
  const std::string& t = g_store.text;
  size_t keyLength = std::strlen(key);
  size_t at = from;
  if (at > t.size()) return std::string::npos;
  if (at > 0 && t[at - 1] != '\n') {
    at = t.find('\n', at);
    if (at == std::string::npos) return std::string::npos;
    ++at;
  }
  while (at < t.size()) {
    if (LineHasKey(at, key, keyLength)) return at;
    at = t.find('\n', at);
    if (at == std::string::npos) break;
    ++at;
  }
  return std::string::npos;
}

// Just after the newline ending the line that holds at, or the end of the text.
size_t LineEnd(size_t at) {
  size_t newline = g_store.text.find('\n', at);
  return newline == std::string::npos ? g_store.text.size() : newline + 1;
}

bool IsEscapedControl(unsigned char c) { return c == 0x8A || c == 0x8D; }

// Bytes of text as a number's text, stopped at the end of the value and cut
// to a size no number needs.
void ValueText(const char* value, size_t length, char* out, size_t capacity) {
  size_t n = length < capacity - 1 ? length : capacity - 1;
  std::memcpy(out, value, n);
  out[n] = '\0';
}

long LeadingLong(const char* text) {
  long long v = std::strtoll(text, nullptr, 10);
  if (v > INT_MAX) return INT_MAX;
  if (v < INT_MIN) return INT_MIN;
  return static_cast<long>(v);
}

float ToFloat(double d) {
  if (std::isnan(d)) return static_cast<float>(d);
  if (d > FLT_MAX) return HUGE_VALF;
  if (d < -FLT_MAX) return -HUGE_VALF;
  return static_cast<float>(d);
}

// The length of the valid UTF-8 sequence at text[0, size), or 0 when none
// starts there (a single ASCII byte is not a sequence here).
size_t Utf8SequenceAt(const unsigned char* text, size_t size) {
  unsigned char lead = text[0];
  size_t length = lead >= 0xF0 && lead <= 0xF4 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
  if (lead > 0xF4 || length == 0 || length > size) return 0;
  for (size_t i = 1; i < length; ++i) {
    if ((text[i] & 0xC0) != 0x80) return 0;
  }
  unsigned char second = text[1];
  if (lead == 0xE0 && second < 0xA0) return 0;  // overlong
  if (lead == 0xED && second > 0x9F) return 0;  // surrogates
  if (lead == 0xF0 && second < 0x90) return 0;  // overlong
  if (lead == 0xF4 && second > 0x8F) return 0;  // past U+10FFFF
  return length;
}

// The stored text of a value with its escapes cleared; on Linux the bytes of
// UTF-8 letters are kept as they are.
void UnescapeText(const char* value, size_t length, char* out, size_t capacity) {
  const auto* in = reinterpret_cast<const unsigned char*>(value);
  size_t n = 0;
  for (size_t i = 0; i < length && n + 1 < capacity;) {
    size_t letter = kUtf8Text ? Utf8SequenceAt(in + i, length - i) : 0;
    if (letter > 0) {
      for (size_t k = 0; k < letter && n + 1 < capacity; ++k) {
        out[n++] = static_cast<char>(in[i + k]);
      }
      i += letter;
      continue;
    }
    unsigned char c = in[i++];
    out[n++] = static_cast<char>(IsEscapedControl(c) ? c & 0x7F : c);
  }
  out[n] = '\0';
}

void StoreValue(const char* value, size_t length, void* destination, int flags) {
  if ((flags & (CFG_BYTE | CFG_INT | CFG_FLOAT | CFG_DOUBLE)) == 0) {
    UnescapeText(value, length, static_cast<char*>(destination), kConfigTextSize);
    return;
  }
  char number[kConfigTextSize];
  ValueText(value, length, number, sizeof number);
  if ((flags & CFG_BYTE) != 0) {
    *static_cast<int8_t*>(destination) = static_cast<int8_t>(LeadingLong(number));
  } else if ((flags & CFG_INT) != 0) {
    *static_cast<int32_t*>(destination) = static_cast<int32_t>(LeadingLong(number));
  } else if ((flags & CFG_FLOAT) != 0) {
    *static_cast<float*>(destination) = ToFloat(std::strtod(number, nullptr));
  } else {
    *static_cast<double*>(destination) = std::strtod(number, nullptr);
  }
}

// The value's text as it is stored. A text value is escaped; on Windows the
// caller's buffer is changed as escaping in place and (with CFG_STRING)
// restoring would leave it, and only where a byte actually changes; on Linux
// it is never changed.
std::string StoredValue(void* value, int flags) {
  char number[64];
  if ((flags & CFG_BYTE) != 0) {
    FormatText(number, sizeof number, "%d", *static_cast<const int8_t*>(value));
  } else if ((flags & CFG_INT) != 0) {
    FormatText(number, sizeof number, "%d", *static_cast<const int32_t*>(value));
  } else if ((flags & CFG_FLOAT) != 0) {
    FormatText(number, sizeof number, "%g", static_cast<double>(*static_cast<const float*>(value)));
  } else if ((flags & CFG_DOUBLE) != 0) {
    FormatText(number, sizeof number, "%g", *static_cast<const double*>(value));
  } else {
    char* text = static_cast<char*>(value);
    std::string stored;
    for (char* p = text; *p != '\0'; ++p) {
      unsigned char c = static_cast<unsigned char>(*p);
      unsigned char escaped = (c == '\r' || c == '\n') ? static_cast<unsigned char>(c | 0x80) : c;
      stored.push_back(static_cast<char>(escaped));
      unsigned char left = (flags & CFG_STRING) != 0 && IsEscapedControl(escaped)
                               ? static_cast<unsigned char>(escaped & 0x7F)
                               : escaped;
      if (!kUtf8Text && left != c) *p = static_cast<char>(left);
    }
    return stored;
  }
  return number;
}

}  // namespace

int ConfigLoad(const char* name) {
  BeginBracket(name);
  File file;
  std::string backup = g_store.path + ".bak";
  bool open = false;
  for (int attempt = 0; attempt < kOpenAttempts && !open; ++attempt) {
    if (attempt > 0) SleepMilliseconds(kRetryWaitMs);
    open = file.Open(g_store.path.c_str(), FileMode::kRead, false, FileShare::kRead) == 0;
    // A file that is not there, with no backup either, is not being saved:
    // no reason to wait for it.
    if (!open && !PathExists(g_store.path.c_str()) && !PathExists(backup.c_str())) break;
  }
  if (!open) {
    open = file.Open(backup.c_str(), FileMode::kRead, false, FileShare::kRead) == 0;
  }
  if (!open) {
    g_store.unreadable = PathExists(g_store.path.c_str()) || PathExists(backup.c_str());
    Reserve(kGrowth);
    return -1;
  }
  // Read to the end rather than to the size seen at the start, which another
  // program may be changing.
  std::string raw;
  char chunk[65536];
  for (;;) {
    long long got = file.Read(chunk, sizeof chunk);
    if (got < 0) {
      g_store.unreadable = true;
      g_store.text.clear();
      Reserve(kGrowth);
      return -1;
    }
    if (got == 0) break;
    raw.append(chunk, static_cast<size_t>(got));
  }
  file.Close();
  SetText(reinterpret_cast<const uint8_t*>(raw.data()), raw.size());
  return 0;
}

int ConfigLoadFromMemory(const uint8_t* data, size_t size, const char* name) {
  BeginBracket(name);
  SetText(data, data != nullptr ? size : 0);
  return 0;
}

int ConfigGet(const char* key, void* destination, int flags) {
  if (key == nullptr || destination == nullptr) return -1;
  bool next = (flags & CFG_NEXT) != 0;
  if (next && g_store.lastKey != key) g_store.position = 0;
  g_store.lastKey = key;
  size_t line = FindKeyLine(key, next ? g_store.position : 0);
  if (line == std::string::npos) return -1;
  size_t value = line + std::strlen(key) + 1;
  size_t newline = g_store.text.find('\n', value);
  if (newline == std::string::npos) {
    g_store.position = 0;
    return -1;
  }
  StoreValue(g_store.text.data() + value, newline - value, destination, flags);
  g_store.position = newline + 1;
  return 0;
}

int ConfigSet(const char* key, void* value, int flags) {
  if (key == nullptr) return -1;
  std::string& t = g_store.text;
  if (g_store.capacity < t.size() + kSpare) Reserve(g_store.capacity + kGrowth);

  if (value == nullptr) {
    size_t line = FindKeyLine(key, 0);
    if (line == std::string::npos) return -1;
    size_t end = LineEnd(line);
    t.erase(line, end - line);
    // Keep the position on the same line boundary it was at.
    if (g_store.position > end) {
      g_store.position -= end - line;
    } else if (g_store.position > line) {
      g_store.position = line;
    }
    return 0;
  }

  size_t start = 0, end = 0;
  if ((flags & CFG_NEXT) != 0 && g_store.lastKey == key) {
    start = end = g_store.position < t.size() ? g_store.position : t.size();
  } else {
    start = FindKeyLine(key, 0);
    if (start == std::string::npos) {
      start = end = t.size();
    } else {
      end = LineEnd(start);
      size_t keyLength = std::strlen(key);
      while (end < t.size() && LineHasKey(end, key, keyLength)) end = LineEnd(end);
    }
  }

  std::string line;
  // A new line never joins a previous line that lacks its newline.
  if (start > 0 && start == end && t[start - 1] != '\n') line += '\n';
  line += key;
  line += '=';
  line += StoredValue(value, flags);
  line += '\n';
  if (g_store.capacity < t.size() - (end - start) + line.size() + kSpare) {
    Reserve(t.size() - (end - start) + line.size() + kSpare + kGrowth);
  }
  t.replace(start, end - start, line);
  g_store.position = start + line.size();
  g_store.lastKey = key;
  return 0;
}

int ConfigSave() {
  const std::string& path = g_store.path;
  if (path.empty() || g_store.unreadable) return -1;
  std::string backup = path + ".bak";

  PendingFile file;
  bool open = false;
  for (int attempt = 0; attempt < kOpenAttempts && !open; ++attempt) {
    if (attempt > 0) SleepMilliseconds(kRetryWaitMs);
    open = file.Create(path.c_str(), true) == PlatformResult::kOk;
  }
  if (!open) return -1;
  const std::string& t = g_store.text;
  if (file.file().Write(t.data(), t.size()) != t.size() || file.Seal() != PlatformResult::kOk) {
    return -1;
  }

  bool replaced = false;
  for (int attempt = 0; attempt < kOpenAttempts && !replaced; ++attempt) {
    if (attempt > 0) SleepMilliseconds(kRetryWaitMs);
    replaced = file.Rename(backup.c_str()) == PlatformResult::kOk;
  }
  if (!replaced) return -1;  // the PendingFile deletes its file
  g_store.lastKey.clear();
  return 0;
}

void ConfigRelease() {
  if (g_owner.load() != std::this_thread::get_id()) return;
  g_store.text.clear();
  g_store.text.shrink_to_fit();
  g_store.capacity = 0;
  g_store.position = 0;
  g_owner.store(std::thread::id());
  g_lock.unlock();
}

int ConfigGetAll(const ConfigEntry* table) {
  for (const ConfigEntry* row = table; row != nullptr && row->flags != 0; ++row) {
    ConfigGet(row->key, row->address, row->flags);
  }
  return 0;
}

int ConfigSetAll(const ConfigEntry* table) {
  for (const ConfigEntry* row = table; row != nullptr && row->flags != 0; ++row) {
    ConfigSet(row->key, row->address, row->flags);
  }
  return 0;
}

const char* ConfigText(size_t* length) {
  if (length != nullptr) *length = g_store.text.size();
  return g_store.text.c_str();
}
