// HwndControls: each call is one message to one child control.
#include "common/win32/hwnd_controls.h"

#include <climits>

#include "platform/ui_hooks.h"

void HwndControls::GetText(int id, char* buffer, size_t capacity) {
  // A zero capacity returns at once, because there is no room even for the terminator.
  if (capacity == 0) return;
  // The buffer is cleared first, so a call that fails, for example on an unknown id, still leaves
  // an empty text.
  buffer[0] = '\0';
  // GetDlgItemTextA takes an int count, so capacities above INT_MAX are clamped; the terminator
  // written at capacity - 1 afterwards keeps the buffer terminated in every case.
  int size = capacity > INT_MAX ? INT_MAX : static_cast<int>(capacity);
  GetDlgItemTextA(dialog_, id, buffer, size);
  buffer[capacity - 1] = '\0';
}

void HwndControls::SetText(int id, const char* text) { SetDlgItemTextA(dialog_, id, text); }

// A button in the indeterminate state counts as not checked.
bool HwndControls::IsChecked(int id) { return IsDlgButtonChecked(dialog_, id) == BST_CHECKED; }

void HwndControls::SetChecked(int id, bool checked) {
  CheckDlgButton(dialog_, id, checked ? BST_CHECKED : BST_UNCHECKED);
}

void HwndControls::Focus(int id) {
  // The dialog's own focus move keeps its default button and selection right.
  SendMessageA(dialog_, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(dialog_, id)), TRUE);
}

// Start 0 and end -1 select the whole text of the edit control.
void HwndControls::SelectAll(int id) { SendDlgItemMessageA(dialog_, id, EM_SETSEL, 0, -1); }

void HwndControls::CaretToEnd(int id) {
  LRESULT length = SendDlgItemMessageA(dialog_, id, WM_GETTEXTLENGTH, 0, 0);
  // With start and end both at the text length, nothing is selected and the caret sits after the
  // last character: a 5-character text gives the range 5..5.
  SendDlgItemMessageA(dialog_, id, EM_SETSEL, static_cast<WPARAM>(length), length);
}

void HwndControls::LimitText(int id, int characters) {
  SendDlgItemMessageA(dialog_, id, EM_SETLIMITTEXT, static_cast<WPARAM>(characters), 0);
}

void HwndControls::Beep() { ::Beep(); }
