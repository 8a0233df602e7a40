// DialogControls kept in memory: texts and check states by control id, with
// a record of focus, selection and beeps. The command-line front end runs the
// dialog's logic on it; tests use it as the fake dialog. One thread.
#pragma once

#include <cstddef>
#include <map>
#include <string>

#include "common/dialog_controls.h"

class ControlValues : public DialogControls {
 public:
  void GetText(int id, char* buffer, size_t capacity) override;
  void SetText(int id, const char* text) override;
  bool IsChecked(int id) override;
  void SetChecked(int id, bool checked) override;
  void Focus(int id) override { focused = id; }
  void SelectAll(int id) override { selected = id; }
  void CaretToEnd(int id) override {}
  void LimitText(int id, int characters) override {}
  void Beep() override { ++beeps; }

  // The whole text of a control, as set (an unknown id reads as empty).
  const std::string& Text(int id);

  std::map<int, std::string> texts;
  std::map<int, bool> checks;
  int focused = 0;
  int selected = 0;
  int beeps = 0;
};
