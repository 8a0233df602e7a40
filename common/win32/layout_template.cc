// Control kinds and style bits of the layout tables as Win32 styles.
#include "common/win32/layout_template.h"

#include <iterator>

#include "common/win32/dialog_template.h"
#include "common/dialog_schema.h"

namespace {

// Maps only the bits that every control kind shares and drops unknown bits; kind-specific bits
// such as auto horizontal scroll, notify and no integral height are read in ToTemplate.
DWORD CommonStyle(unsigned style) {
  DWORD s = 0;
  if (style & kStyleBorder) s |= WS_BORDER;
  if (style & kStyleGroupStart) s |= WS_GROUP;
  if (style & kStyleTabStop) s |= WS_TABSTOP;
  if (style & kStyleVScroll) s |= WS_VSCROLL;
  if (style & kStyleHScroll) s |= WS_HSCROLL;
  return s;
}

TemplateControl ToTemplate(const ControlLayout& c) {
  // Each control starts as a button carrying the shared bits; the switch changes the class atom
  // only for static, edit and list-box kinds, and it adds each kind's own style.
  TemplateControl t{c.id, kClassButton, CommonStyle(c.style), c.text,
                    c.x,  c.y,          c.width,            c.height};
  switch (c.kind) {
    case ControlKind::kStatic:
      t.classAtom = kClassStatic;
      t.style |= SS_LEFT;
      break;
    case ControlKind::kEdit:
      t.classAtom = kClassEdit;
      // ES_AUTOHSCROLL is added only when the layout asks for it; without it the edit stops taking
      // input once the text fills its visible width.
      t.style |= ES_LEFT | ((c.style & kStyleAutoHScroll) ? ES_AUTOHSCROLL : 0);
      break;
    case ControlKind::kPushButton:
      t.style |= BS_PUSHBUTTON;
      break;
    case ControlKind::kDefaultPushButton:
      t.style |= BS_DEFPUSHBUTTON;
      break;
    case ControlKind::kAutoCheckBox:
      t.style |= BS_AUTOCHECKBOX;
      break;
    case ControlKind::kAutoRadioButton:
      t.style |= BS_AUTORADIOBUTTON;
      break;
    case ControlKind::kGroupBox:
      t.style |= BS_GROUPBOX;
      break;
    case ControlKind::kListBox:
      // No LBS_SORT: lines stay in the order they were logged.
      t.classAtom = kClassListBox;
      t.style |= ((c.style & kStyleNotify) ? LBS_NOTIFY : 0) |
                 ((c.style & kStyleNoIntegralHeight) ? LBS_NOINTEGRALHEIGHT : 0);
      break;
  }
  return t;
}

DWORD FrameStyle(unsigned frame) {
  // Every dialog is a popup; the frame bits add only the modal frame, caption, system menu and
  // minimize box, and DialogTemplateBuffer adds DS_SETFONT.
  DWORD s = WS_POPUP;
  if (frame & kFrameModal) s |= DS_MODALFRAME;
  if (frame & kFrameCaption) s |= WS_CAPTION;
  if (frame & kFrameSystemMenu) s |= WS_SYSMENU;
  if (frame & kFrameMinimizeBox) s |= WS_MINIMIZEBOX;
  return s;
}

}  // namespace

INT_PTR RunLayoutDialog(HINSTANCE instance, const DialogLayout& layout, HWND owner,
                        DLGPROC procedure, LPARAM param) {
  TemplateControl controls[64];
  size_t count = 0;
  // The loop stops when the array is full, so a layout of 70 controls shows only its first 64.
  for (size_t i = 0; i < layout.controlCount && count < std::size(controls); ++i) {
    controls[count++] = ToTemplate(layout.controls[i]);
  }
  TemplateDialog dialog{FrameStyle(layout.frame), layout.caption, layout.width, layout.height,
                        layout.font, layout.pointSize, controls, count};
  // The buffer outlives the modal DialogBoxIndirectParamA call that reads the template.
  DialogTemplateBuffer buffer(dialog);
  return DialogBoxIndirectParamA(instance, buffer.Get(), owner, procedure, param);
}
