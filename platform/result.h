// What a platform operation that can end in more than one way did. The
// operations that only succeed or fail keep 0 / -1 with the system's code in
// LastSystemError() (file.h); an operation with a further outcome returns
// this type, so that no caller mistakes one outcome for another or drops it.
#pragma once

enum class [[nodiscard]] PlatformResult {
  kOk,
  kFailed,     // the system's code is kept (LastError() or LastSystemError())
  kNotAFile,   // the path names a folder, a device or a FIFO, no system code
};
