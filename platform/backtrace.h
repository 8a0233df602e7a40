// The caller's stack as text, for internal-error reports in the crash log.
// Any thread.
#pragma once

#include <cstddef>

constexpr size_t kBacktraceLineSize = 200;

// Writes up to maxLines lines, one frame each, innermost first (the frame of
// this call left out), into lines[i][kBacktraceLineSize], each terminated and
// cut to fit. Returns the number of lines written; 0 where the system gives no
// backtrace.
int CaptureBacktrace(char (*lines)[kBacktraceLineSize], int maxLines);
