// The pickers of both programs over GtkFileChooserDialog: a folder, and a file
// to save. Both are modal, owned by the given window, and known to
// RunningModalDialog (gtk_hooks.h) while they run. User-interface thread only.
#pragma once

#include <gtk/gtk.h>

#include <cstddef>

// Shows the folder picker titled caption, starting at path when it names a
// folder. On OK stores the chosen folder in path[capacity] and returns true;
// on Cancel returns false and leaves path alone. A choice that does not fit
// counts as cancelled.
bool ChooseFolder(GtkWindow* owner, const char* caption, char* path, size_t capacity);

// Shows the save picker titled caption with one filter (its name and pattern)
// and an empty file name. path is cleared first; on OK it holds the chosen
// path as typed (no extension added) and the result is the 1-based index of
// the filter chosen; 0 when cancelled.
int ChooseSaveFile(GtkWindow* owner, const char* caption, const char* filterName,
                   const char* pattern, char* path, size_t capacity);
