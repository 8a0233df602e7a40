// DialogControls over GTK widgets: the dialog logic of both programs reads and
// writes the widgets by control id through this class. The dialog builder
// (gtk_dialog.h) registers every widget it makes.
//
// Widget signals raised while the logic itself changes a control (SetText,
// SetChecked) are not commands: Filling() is true then, and the builder's
// handlers ignore them, as a Windows dialog gets no command for its own
// BM_SETCHECK. A radio group may have no button checked: each group has a
// hidden extra button that takes the check.
//
// User-interface thread only.
#pragma once

#include <gtk/gtk.h>

#include <cstddef>
#include <map>

#include "common/dialog_controls.h"

class GtkDialogControls : public DialogControls {
 public:
  GtkDialogControls() = default;
  ~GtkDialogControls() override;
  GtkDialogControls(const GtkDialogControls&) = delete;
  GtkDialogControls& operator=(const GtkDialogControls&) = delete;

  // Registers the widget of a control id (ids below 0 are not registered).
  void Add(int id, GtkWidget* widget);
  // Registers the hidden button that holds the check of a radio group when
  // none of its buttons is checked; radio is any button of the group.
  void AddNoneButton(GtkWidget* radio, GtkWidget* none);
  // The widget of id, or nullptr.
  GtkWidget* Widget(int id) const;
  // True while the logic changes a control.
  bool Filling() const { return filling_ > 0; }

  void GetText(int id, char* buffer, size_t capacity) override;
  void SetText(int id, const char* text) override;
  bool IsChecked(int id) override;
  void SetChecked(int id, bool checked) override;
  void Focus(int id) override;
  void SelectAll(int id) override;
  void CaretToEnd(int id) override;
  void LimitText(int id, int characters) override;
  // Sounds the exclamation beep through the beep hook (platform/ui_hooks.h).
  void Beep() override;

 private:
  std::map<int, GtkWidget*> widgets_;
  std::map<GtkWidget*, GtkWidget*> noneOf_;  // radio button -> its group's hidden button
  int filling_ = 0;
};

// An edit's insertion of typed text, seen from its "insert-text" handlers: the
// builder calls Begin before GTK inserts and End after; End answers true when
// CaretToEnd was called meanwhile (by a typing aid that rewrote the text), and
// the caret is then to go to the end instead of after the inserted text.
void BeginEditInsertion(GtkWidget* entry);
bool EndEditInsertion(GtkWidget* entry);

// "&Options" -> "_Options" (GTK's mnemonic mark); a '_' of the text is doubled.
void MnemonicText(const char* text, char* out, size_t capacity);
