// The small control interface that dialog logic is written against. The Win32
// and GTK dialogs implement it over real controls; tests over a fake. Calls
// come from the user-interface thread only.
#pragma once

#include <cstddef>

class DialogControls {
 public:
  virtual ~DialogControls() = default;
  // The control's text, cut to capacity (always NUL-terminated).
  virtual void GetText(int id, char* buffer, size_t capacity) = 0;
  virtual void SetText(int id, const char* text) = 0;
  virtual bool IsChecked(int id) = 0;
  virtual void SetChecked(int id, bool checked) = 0;
  // Gives the control the keyboard focus.
  virtual void Focus(int id) = 0;
  // Selects the whole text of an edit control.
  virtual void SelectAll(int id) = 0;
  // Puts the caret at the end of an edit control's text.
  virtual void CaretToEnd(int id) = 0;
  // Limits how many characters the user may type.
  virtual void LimitText(int id, int characters) = 0;
  virtual void Beep() = 0;
};
