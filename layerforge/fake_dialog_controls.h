// DialogControls kept in maps, for the tests of the converter's dialog logic:
// texts, check states and text limits by control id, with a record of where
// the focus, the selection and the beeps went. Radio buttons are plain check
// states here (real ones uncheck their neighbours themselves: Click does).
// One thread.
#pragma once

#include <cstdio>
#include <map>
#include <string>

#include "common/dialog_controls.h"

class FakeDialogControls : public DialogControls {
 public:
  std::map<int, std::string> text;
  std::map<int, bool> checked;
  std::map<int, int> limit;
  int focused = 0, selected = 0, beeps = 0;

  void GetText(int id, char* buffer, size_t capacity) override {
    std::snprintf(buffer, capacity, "%s", text[id].c_str());
  }
  void SetText(int id, const char* t) override { text[id] = t; }
  bool IsChecked(int id) override { return checked[id]; }
  void SetChecked(int id, bool c) override { checked[id] = c; }
  void Focus(int id) override { focused = id; }
  void SelectAll(int id) override { selected = id; }
  void CaretToEnd(int) override {}
  void LimitText(int id, int characters) override { limit[id] = characters; }
  void Beep() override { ++beeps; }

  // A click on a radio button of the group first..last: the button is
  // checked, the others not (except skip, a control inside the range that is
  // not of the group).
  void Click(int first, int last, int id, int skip = 0) {
    for (int i = first; i <= last; ++i) {
      if (i != skip) checked[i] = (i == id);
    }
  }
};
