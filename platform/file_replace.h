// Replacing a file by a complete new one while keeping the previous file as a
// backup, for the settings saves.
//
// The caller writes the new content to a temporary file of its own and flushes
// it. At every moment of the replacement the target or its backup is whole:
// the backup is made without removing the target (a hard link on Linux, a copy
// where links are not possible; ReplaceFile on Windows), and the target is
// replaced by one rename. Any thread; two processes may replace the same
// target at once, each with its own temporary file.
#pragma once

// Makes backup a copy of path (when path exists), then moves temporary over
// path. Returns 0, or -1 with the system's code in LastSystemError(); on
// failure temporary is left in place for the caller to retry or delete.
[[nodiscard]] int ReplaceKeepingBackup(const char* temporary, const char* path, const char* backup);
