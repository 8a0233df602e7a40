// DialogControls over the child controls of a live Win32 dialog, by control
// id, through the ANSI API (texts in the system code page). Used by the
// dialog procedures on the thread that owns the dialog.
#pragma once

#include <windows.h>

#include "common/dialog_controls.h"

class HwndControls : public DialogControls {
 public:
  explicit HwndControls(HWND dialog) : dialog_(dialog) {}
  HWND Dialog() const { return dialog_; }

  void GetText(int id, char* buffer, size_t capacity) override;
  void SetText(int id, const char* text) override;
  bool IsChecked(int id) override;
  void SetChecked(int id, bool checked) override;
  void Focus(int id) override;
  void SelectAll(int id) override;
  void CaretToEnd(int id) override;
  void LimitText(int id, int characters) override;
  void Beep() override;

 private:
  HWND dialog_;
};
