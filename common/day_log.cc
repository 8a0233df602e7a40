// Day-file names, the time-stamped line and the crash log. The formatters are
// pure; CrashLogLine may run on any thread (each line is one open, append and
// close, so lines of different writers stay apart).
#include "common/day_log.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "common/path.h"
#include "common/text_util.h"
#include "common/time_text.h"
#include "platform/file.h"
#include "platform/home.h"

namespace {
// Guards g_crashPath only; the file itself is written after the lock is released, so a slow write
// never holds up SetCrashLogPath.
std::mutex g_crashMutex;
// Written by SetCrashLogPath and read by CrashLogLine, both under g_crashMutex.
char g_crashPath[kPathSize] = "";  // empty: the default place
}  // namespace

char* FormatDayFileName(char* buffer, size_t capacity, int day, int month, int year) {
  FormatText(buffer, capacity, "%02d%02d%04d.log", day, month, year);
  return buffer;
}

char* DayFilePath(char* buffer, size_t capacity, const char* folder, int day, int month,
                  int year) {
  char name[64];
  FormatDayFileName(name, sizeof name, day, month, year);
  // A null folder leaves only the separator in front, as "/05032002.log" on Linux; FormatText cuts
  // the whole path to capacity.
  FormatText(buffer, capacity, "%s%c%s", folder != nullptr ? folder : "", PathSeparator(), name);
  return buffer;
}

char* FormatLogTimeStamp(char* buffer, size_t capacity, const LocalTime& t) {
  FormatText(buffer, capacity, "%d:%02d:%02d.%03d   ", t.hour, t.minute, t.second,
             t.millisecond);
  return buffer;
}

void SetCrashLogPath(const char* path) {
  std::lock_guard<std::mutex> lock(g_crashMutex);
  CopyText(g_crashPath, path != nullptr ? path : "");
}

char* FormatLogLine(char* buffer, size_t capacity, const char* format, va_list args) {
  // With no room even for the NUL, nothing is written and the buffer is returned as it came.
  if (capacity == 0) return buffer;
  LocalTime now;
  GetLocalTimeNow(&now);
  FormatLogTimeStamp(buffer, capacity, now);
  size_t used = std::strlen(buffer);
  // The message goes in only when at least one character fits after the stamp; vsnprintf then cuts
  // it to the rest of the buffer and ends it with a NUL.
  if (used + 1 < capacity) std::vsnprintf(buffer + used, capacity - used, format, args);
  return buffer;
}

void CrashLogLine(const char* format, ...) {
  char line[kLogLineSize];
  va_list args;
  va_start(args, format);
  FormatLogLine(line, sizeof line, format, args);
  va_end(args);

  char path[kPathSize];
  {
    // The path is copied out under the lock, so a concurrent SetCrashLogPath cannot change it
    // while the file is being opened.
    std::lock_guard<std::mutex> lock(g_crashMutex);
    if (g_crashPath[0] != '\0') {
      CopyText(path, g_crashPath);
    } else {
#ifdef _WIN32
      CopyText(path, "C:\\Crash.log");
#else
      JoinPath(path, sizeof path, HomeFolder(), "Crash.log");
#endif
    }
  }
  File file;
  // A failed open drops the line without a report, as the crash log is the last place left to
  // write to.
  if (file.Open(path, FileMode::kAppend, true) != 0) return;
  file.Printf("%s\n", line);
  file.Close();
}
