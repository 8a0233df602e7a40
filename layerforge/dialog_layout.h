// The converter's windows as data: the main dialog 101, its menu 103, the
// settings dialog 102 and the About box, with control ids, kinds, texts and
// positions in dialog units. The Win32 front end builds its templates from
// these tables and the GTK front end lays out its widgets from them; the
// dialog logic uses the ids. Constant data, any thread.
#pragma once

#include <cstddef>

// Dialogs and menu.
constexpr int kMainDialogId = 101;
constexpr int kSettingsDialogId = 102;
constexpr int kMainMenuId = 103;

// Standard command ids.
constexpr int kIdOk = 1;
constexpr int kIdCancel = 2;
constexpr int kIdNone = -1;  // a static control nobody addresses

// Main dialog.
constexpr int kIdLogList = 1000;
constexpr int kIdStatus = 1002;
constexpr int kCmdSettings = 40001;
constexpr int kCmdAbout = 40002;

// Settings dialog.
constexpr int kIdInDir = 1030;
constexpr int kIdInDirBrowse = 1042;
constexpr int kIdOutDir = 1031;
constexpr int kIdOutDirBrowse = 1003;
constexpr int kIdDeleteAfterConversion = 1017;
constexpr int kIdExtension = 1019;
constexpr int kIdBitrateGroup = 1049;
constexpr int kIdBitrateFirst = 1004;  // ten buttons, 1004 to 1013
constexpr int kIdBitrateLast = 1013;
constexpr int kIdMono = 1015;
constexpr int kIdStereo = 1016;
constexpr int kIdJointStereo = 1018;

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
constexpr unsigned kStyleGroupStart = 0x4;  // first button of a radio group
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

const DialogLayout& MainDialogLayout();
const DialogLayout& SettingsDialogLayout();
const MenuLayout& MainMenuLayout();

// The About box: information icon, this caption and text.
extern const char kAboutCaption[];
extern const char kAboutText[];

// The initial status line.
extern const char kStatusIdle[];
