// Windows side of backtrace.h: RtlCaptureStackBackTrace, each frame written as
// the module's file name and the offset into it (module.exe+0x1a2b), which a
// map file or debugger turns into a function without symbols on the machine.
#include "platform/backtrace.h"

#include <windows.h>

#include <cstdio>
#include <cstring>

namespace {

// Older systems refuse a capture when skipped plus captured frames reach 63.
constexpr int kMaxFrames = 62;

void DescribeFrame(void* frame, char* out) {
  HMODULE module = nullptr;
  char path[MAX_PATH];
  if (GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                             GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                         static_cast<LPCSTR>(frame), &module) &&
      GetModuleFileNameA(module, path, sizeof path) > 0) {
    path[sizeof path - 1] = '\0';
    const char* name = std::strrchr(path, '\\');
    name = name ? name + 1 : path;
    unsigned long long offset = reinterpret_cast<UINT_PTR>(frame) - reinterpret_cast<UINT_PTR>(module);
    std::snprintf(out, kBacktraceLineSize, "%s+0x%llx", name, offset);
  } else {
    std::snprintf(out, kBacktraceLineSize, "%p", frame);
  }
}

}  // namespace

int CaptureBacktrace(char (*lines)[kBacktraceLineSize], int maxLines) {
  if (lines == nullptr || maxLines <= 0) return 0;
  void* frames[kMaxFrames];
  int wanted = maxLines < kMaxFrames - 1 ? maxLines : kMaxFrames - 1;
  int got = RtlCaptureStackBackTrace(1, static_cast<DWORD>(wanted), frames, nullptr);
  for (int i = 0; i < got; ++i) DescribeFrame(frames[i], lines[i]);
  return got;
}
