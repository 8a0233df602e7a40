// POSIX side of backtrace.h: the C library's backtrace() and symbol names.
#include "platform/backtrace.h"

#include <execinfo.h>

#include <cstdio>
#include <cstdlib>

// Asks backtrace() for maxLines + 1 frames, capped at 64, and drops frame 0, which is this call.
// Each other frame becomes its symbol text, or a bare address when backtrace_symbols fails. For
// example, maxLines 3 asks for 4 frames and writes at most 3 lines.
int CaptureBacktrace(char (*lines)[kBacktraceLineSize], int maxLines) {
  if (lines == nullptr || maxLines <= 0) return 0;
  void* frames[64];
  int wanted = maxLines + 1 < 64 ? maxLines + 1 : 64;
  int got = backtrace(frames, wanted);
  if (got <= 1) return 0;
  char** symbols = backtrace_symbols(frames + 1, got - 1);
  int n = 0;
  for (int i = 1; i < got && n < maxLines; ++i, ++n) {
    if (symbols != nullptr) {
      std::snprintf(lines[n], kBacktraceLineSize, "%s", symbols[i - 1]);
    } else {
      std::snprintf(lines[n], kBacktraceLineSize, "%p", frames[i]);
    }
  }
  std::free(symbols);
  return n;
}
