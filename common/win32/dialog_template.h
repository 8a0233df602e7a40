// Dialog templates built in memory: a front end describes its dialog with the
// neutral rows below (taken from its layout table) and gets a DLGTEMPLATE that
// DialogBoxIndirectParamA shows, so the program needs no resource script and
// the layout tables stay the one description of every dialog.
// Any thread; the result is plain memory owned by the caller.
#pragma once

#include <windows.h>

#include <cstddef>
#include <vector>

// One control: its window class is given by the predefined class atom
// (0x0080 button, 0x0081 edit, 0x0082 static, 0x0083 list box).
struct TemplateControl {
  int id;
  WORD classAtom;
  DWORD style;  // WS_CHILD and WS_VISIBLE are added
  const char* text;
  int x, y, width, height;  // dialog units
};

struct TemplateDialog {
  DWORD style;  // DS_SETFONT is added
  const char* caption;
  int width, height;  // dialog units
  const char* font;
  int pointSize;
  const TemplateControl* controls;
  size_t controlCount;
};

constexpr WORD kClassButton = 0x0080;
constexpr WORD kClassEdit = 0x0081;
constexpr WORD kClassStatic = 0x0082;
constexpr WORD kClassListBox = 0x0083;

// The template's words, DWORD-aligned as the dialog manager requires. Texts
// are converted from the system code page.
class DialogTemplateBuffer {
 public:
  explicit DialogTemplateBuffer(const TemplateDialog& dialog);
  const DLGTEMPLATE* Get() const {
    return reinterpret_cast<const DLGTEMPLATE*>(words_.data());
  }

 private:
  std::vector<WORD> words_;
};

// Creates a menu bar of one popup with its items (texts in the system code
// page). The caller attaches it with AttachMenuKeepingClientSize.
struct TemplateMenuItem {
  const char* text;
  int command;
};
HMENU BuildPopupMenuBar(const char* popupText, const TemplateMenuItem* items, size_t count);
// Attaches menu to a dialog made without one and grows the window so that
// the client area keeps the size of the template.
void AttachMenuKeepingClientSize(HWND dialog, HMENU menu);
