// The pickers of both programs: the shell's folder browser and the common
// save-file dialog, ANSI versions, modal to their owner window.
// User-interface thread only.
#pragma once

#include <windows.h>

#include <cstddef>

// Shows the folder browser titled caption, limited to file-system folders and
// pre-selecting path when it is not empty. On OK stores the chosen folder in
// path[capacity] (a drive root such as C:\ becomes C:) and returns true;
// Cancel returns false and leaves path alone.
bool ChooseFolder(HWND owner, const char* caption, char* path, size_t capacity);

// Shows the save dialog (explorer style, no read-only box) titled caption with
// one filter (its name and pattern), the first filter selected and an empty
// file name. path is cleared first; on OK it holds the chosen name (no
// extension added) and the result is the 1-based index of the filter chosen;
// 0 when cancelled.
int ChooseSaveFile(HWND owner, const char* caption, const char* filterName, const char* pattern,
                   char* path, size_t capacity);
