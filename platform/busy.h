// Whether another program holds a file open for writing, as far as the system
// can tell. The platform reports what it sees; when a file counts as finished
// is the converter's rule (layerforge/quiet_time.h), not this file's.
// Any thread.
#pragma once

enum class WriterState {
  kNone,        // the system tells that no program has it open for writing
  kWriting,     // another program has it open for writing
  kUnknown,     // the system cannot tell (Linux: no lease for this file)
  kCannotOpen,  // the file cannot be opened for reading; *error holds the reason
};

// Opens and closes path, reads nothing. *error (may be nullptr) receives the
// system's code for kCannotOpen, 0 otherwise. IsFileBusy (file.h) is true for
// kWriting and kCannotOpen.
WriterState CheckWriter(const char* path, int* error);
