// Folder and save pickers. User-interface thread only.
#include "common/gtk/gtk_choosers.h"

#include <cstring>

#include "common/gtk/gtk_hooks.h"

namespace {

GtkWidget* NewChooser(GtkWindow* owner, const char* caption, GtkFileChooserAction action,
                      const char* accept) {
  // Both choosers get a Cancel button answering GTK_RESPONSE_CANCEL and an accept button answering
  // GTK_RESPONSE_ACCEPT; nullptr ends the button list.
  return gtk_file_chooser_dialog_new(caption, owner, action, "_Cancel", GTK_RESPONSE_CANCEL,
                                     accept, GTK_RESPONSE_ACCEPT, nullptr);
}

// Copies the chooser's file name into path; false when there is none or it
// does not fit.
bool TakeFileName(GtkWidget* chooser, char* path, size_t capacity) {
  char* name = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(chooser));
  // The name needs room for its NUL, so a name of capacity characters or more is refused and path
  // is left as it was.
  bool fits = name != nullptr && std::strlen(name) < capacity;
  if (fits) std::memcpy(path, name, std::strlen(name) + 1);
  // The name is freed whether or not it was copied.
  g_free(name);
  return fits;
}

}  // namespace

bool ChooseFolder(GtkWindow* owner, const char* caption, char* path, size_t capacity) {
  GtkWidget* chooser = NewChooser(owner, caption, GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER, "_Select");
  gtk_file_chooser_set_local_only(GTK_FILE_CHOOSER(chooser), TRUE);
  // Only an existing folder is offered as the starting place; otherwise the chooser opens where
  // GTK puts it.
  if (path[0] != '\0' && g_file_test(path, G_FILE_TEST_IS_DIR)) {
    gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(chooser), path);
  }
  bool chosen = RunTrackedDialog(GTK_DIALOG(chooser)) == GTK_RESPONSE_ACCEPT &&
                TakeFileName(chooser, path, capacity);
  // The dialog is destroyed only after its file name has been taken, on every way out.
  gtk_widget_destroy(chooser);
  return chosen;
}

int ChooseSaveFile(GtkWindow* owner, const char* caption, const char* filterName,
                   const char* pattern, char* path, size_t capacity) {
  // Cleared first, so a cancelled or too long choice leaves path empty.
  if (capacity > 0) path[0] = '\0';
  GtkWidget* chooser = NewChooser(owner, caption, GTK_FILE_CHOOSER_ACTION_SAVE, "_Save");
  gtk_file_chooser_set_local_only(GTK_FILE_CHOOSER(chooser), TRUE);
  GtkFileFilter* filter = gtk_file_filter_new();
  gtk_file_filter_set_name(filter, filterName);
  gtk_file_filter_add_pattern(filter, pattern);
  gtk_file_chooser_add_filter(GTK_FILE_CHOOSER(chooser), filter);
  gtk_file_chooser_set_current_name(GTK_FILE_CHOOSER(chooser), "");
  int index = 0;
  if (RunTrackedDialog(GTK_DIALOG(chooser)) == GTK_RESPONSE_ACCEPT &&
      TakeFileName(chooser, path, capacity)) {
    index = 1;  // the one filter offered
  }
  gtk_widget_destroy(chooser);
  return index;
}
