// DLGTEMPLATE layout, all in WORDs, DWORD-aligned where marked:
//
//   DLGTEMPLATE  style, exStyle (DWORDs), item count, x, y, cx, cy
//   menu         0 (none)
//   class        0 (the dialog class)
//   title        UTF-16, NUL-terminated
//   font         point size, face name (DS_SETFONT)
//   per item, DWORD-aligned:
//     DLGITEMTEMPLATE  style, exStyle, x, y, cx, cy, id
//     class            0xFFFF followed by the predefined class atom
//     text             UTF-16, NUL-terminated
//     creation data    0 bytes
#include "common/win32/dialog_template.h"

#include <iterator>

namespace {

void PutDword(std::vector<WORD>* w, DWORD value) {
  w->push_back(LOWORD(value));
  w->push_back(HIWORD(value));
}

void PutText(std::vector<WORD>* w, const char* text) {
  if (text == nullptr) text = "";
  wchar_t wide[512];
  int n = MultiByteToWideChar(CP_ACP, 0, text, -1, wide, static_cast<int>(std::size(wide)));
  if (n <= 0) {
    w->push_back(0);
    return;
  }
  for (int i = 0; i < n; ++i) w->push_back(static_cast<WORD>(wide[i]));  // n counts the NUL
}

void AlignToDword(std::vector<WORD>* w) {
  if (w->size() % 2 != 0) w->push_back(0);
}

void PutControl(std::vector<WORD>* w, const TemplateControl& c) {
  AlignToDword(w);
  PutDword(w, c.style | WS_CHILD | WS_VISIBLE);
  PutDword(w, 0);
  w->push_back(static_cast<WORD>(c.x));
  w->push_back(static_cast<WORD>(c.y));
  w->push_back(static_cast<WORD>(c.width));
  w->push_back(static_cast<WORD>(c.height));
  w->push_back(static_cast<WORD>(c.id));  // -1 becomes 0xFFFF, the usual static id
  w->push_back(0xFFFF);
  w->push_back(c.classAtom);
  PutText(w, c.text);
  w->push_back(0);
}

}  // namespace

DialogTemplateBuffer::DialogTemplateBuffer(const TemplateDialog& d) {
  words_.reserve(2048);
  PutDword(&words_, d.style | DS_SETFONT);
  PutDword(&words_, 0);
  words_.push_back(static_cast<WORD>(d.controlCount));
  words_.push_back(0);
  words_.push_back(0);
  words_.push_back(static_cast<WORD>(d.width));
  words_.push_back(static_cast<WORD>(d.height));
  words_.push_back(0);  // no menu
  words_.push_back(0);  // the dialog class
  PutText(&words_, d.caption);
  words_.push_back(static_cast<WORD>(d.pointSize));
  PutText(&words_, d.font);
  for (size_t i = 0; i < d.controlCount; ++i) PutControl(&words_, d.controls[i]);
}

HMENU BuildPopupMenuBar(const char* popupText, const TemplateMenuItem* items, size_t count) {
  HMENU popup = CreatePopupMenu();
  for (size_t i = 0; i < count; ++i) {
    AppendMenuA(popup, MF_STRING, static_cast<UINT_PTR>(items[i].command), items[i].text);
  }
  HMENU bar = CreateMenu();
  AppendMenuA(bar, MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(popup), popupText);
  return bar;
}

void AttachMenuKeepingClientSize(HWND dialog, HMENU menu) {
  RECT client;
  GetClientRect(dialog, &client);
  SetMenu(dialog, menu);
  DWORD style = static_cast<DWORD>(GetWindowLongPtrA(dialog, GWL_STYLE));
  DWORD exStyle = static_cast<DWORD>(GetWindowLongPtrA(dialog, GWL_EXSTYLE));
  AdjustWindowRectEx(&client, style, TRUE, exStyle);
  SetWindowPos(dialog, nullptr, 0, 0, client.right - client.left, client.bottom - client.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}
