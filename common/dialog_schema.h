// The dialogs of both programs as data: one schema that each program's
// tables fill (control ids, kinds, texts, positions in dialog units, style
// bits, frames and menus). The Win32 front ends build their templates from it
// (common/win32/layout_template.h) and the GTK front ends lay out their
// widgets from it (common/gtk/layout_items.h); the dialog logic uses the ids.
// Constant data, any thread.
#pragma once

#include <cstddef>

// Standard command ids.
constexpr int kIdOk = 1;
constexpr int kIdCancel = 2;
constexpr int kIdNone = -1;  // a static control nobody addresses

enum class ControlKind {
  kStatic,
  kEdit,
  kPushButton,
  kDefaultPushButton,
  kAutoCheckBox,
  kAutoRadioButton,
  kGroupBox,
  kListBox,
};

// Style bits beyond the kind.
constexpr unsigned kStyleBorder = 0x1;
constexpr unsigned kStyleAutoHScroll = 0x2;
constexpr unsigned kStyleGroupStart = 0x4;  // starts a group: the first button of a radio group
constexpr unsigned kStyleTabStop = 0x8;
constexpr unsigned kStyleVScroll = 0x10;
constexpr unsigned kStyleHScroll = 0x20;
constexpr unsigned kStyleNotify = 0x40;
constexpr unsigned kStyleNoIntegralHeight = 0x80;

struct ControlLayout {
  int id;
  ControlKind kind;
  const char* text;  // initial text; "" for none
  int x, y, width, height;
  unsigned style;
};

// Frame bits of a dialog.
constexpr unsigned kFrameModal = 0x1;
constexpr unsigned kFrameCaption = 0x2;
constexpr unsigned kFrameSystemMenu = 0x4;
constexpr unsigned kFrameMinimizeBox = 0x8;

struct DialogLayout {
  int id;
  const char* caption;  // the main dialog's is set at start-up (ProgramTitle)
  int width, height;    // dialog units
  const char* font;
  int pointSize;
  int menuId;  // 0 for none
  unsigned frame;
  const ControlLayout* controls;
  size_t controlCount;
};

struct MenuItemLayout {
  const char* text;
  int command;
};

struct MenuLayout {
  int id;
  const char* popupText;
  const MenuItemLayout* items;
  size_t itemCount;
};
