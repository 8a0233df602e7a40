// The tables behind dialog_layout.h.
#include "layerforge/dialog_layout.h"

#include <iterator>

namespace {

// All three dialogs share this font at size 8. The positions and sizes in the tables are dialog
// units, which scale with the font, so changing it changes the size of every dialog.
constexpr char kFont[] = "MS Sans Serif";
// Every edit control in the settings and audio tables uses this combination, so a change here
// reaches all of them at once.
constexpr unsigned kEditStyle = kStyleBorder | kStyleAutoHScroll | kStyleTabStop;

// The log list keeps lines in the order they were logged: no sorting style.
constexpr ControlLayout kMainControls[] = {
    {kIdStatus, ControlKind::kStatic, "Status: Idle", 7, 6, 306, 8, 0},
    {kIdLogList, ControlKind::kListBox, "", 7, 19, 306, 126,
     kStyleBorder | kStyleVScroll | kStyleHScroll | kStyleTabStop | kStyleNotify |
         kStyleNoIntegralHeight},
};

// The bitrate radio ids are the literals 1004 to 1013 and must stay equal to
// kIdBitrateFirst..kIdBitrateLast, in ascending bitrate order. They sit in two columns of five, at
// x 210 and 245, with y stepping by 10 from 15. Each radio run opens with kStyleGroupStart, and
// the control after a run carries it too (OK after Joint stereo), which closes the run.
constexpr ControlLayout kSettingsControls[] = {
    {kIdNone, ControlKind::kStatic, "Input files location (WAVE or MPEG format)", 6, 8, 137, 8, 0},
    {kIdInDir, ControlKind::kEdit, "", 7, 18, 130, 12, kEditStyle},
    {kIdInDirBrowse, ControlKind::kPushButton, "Browse", 140, 18, 50, 14, kStyleTabStop},
    {kIdNone, ControlKind::kStatic, "&Output files location (MPEG L2 format)", 6, 34, 170, 8, 0},
    {kIdOutDir, ControlKind::kEdit, "", 7, 45, 130, 12, kEditStyle},
    {kIdOutDirBrowse, ControlKind::kPushButton, "Browse", 140, 44, 50, 14, kStyleTabStop},
    {kIdDeleteAfterConversion, ControlKind::kAutoCheckBox, "Delete original after conversion", 7,
     62, 113, 10, kStyleTabStop},
    {kIdNone, ControlKind::kStatic, "Change extension to", 7, 78, 66, 8, 0},
    {kIdExtension, ControlKind::kEdit, "", 79, 76, 40, 12, kEditStyle},
    {kIdBitrateGroup, ControlKind::kGroupBox, "Bitrate (kbps)", 200, 5, 85, 65, 0},
    {1004, ControlKind::kAutoRadioButton, "64", 210, 15, 25, 10, kStyleGroupStart | kStyleTabStop},
    {1005, ControlKind::kAutoRadioButton, "96", 210, 25, 25, 10, 0},
    {1006, ControlKind::kAutoRadioButton, "112", 210, 35, 25, 10, 0},
    {1007, ControlKind::kAutoRadioButton, "128", 210, 45, 25, 10, 0},
    {1008, ControlKind::kAutoRadioButton, "160", 210, 55, 25, 10, 0},
    {1009, ControlKind::kAutoRadioButton, "192", 245, 15, 25, 10, 0},
    {1010, ControlKind::kAutoRadioButton, "224", 245, 25, 25, 10, 0},
    {1011, ControlKind::kAutoRadioButton, "256", 245, 35, 25, 10, 0},
    {1012, ControlKind::kAutoRadioButton, "320", 245, 45, 25, 10, 0},
    {1013, ControlKind::kAutoRadioButton, "384", 245, 55, 25, 10, 0},
    {kIdNone, ControlKind::kGroupBox, "Channels", 200, 72, 85, 45, 0},
    {kIdMono, ControlKind::kAutoRadioButton, "Mono", 210, 83, 34, 10,
     kStyleGroupStart | kStyleTabStop},
    {kIdStereo, ControlKind::kAutoRadioButton, "Stereo", 210, 93, 37, 10, 0},
    {kIdJointStereo, ControlKind::kAutoRadioButton, "Joint stereo", 210, 103, 52, 10, 0},
    {kIdOk, ControlKind::kDefaultPushButton, "OK", 235, 122, 50, 14,
     kStyleGroupStart | kStyleTabStop},
    {kIdCancel, ControlKind::kPushButton, "Cancel", 176, 122, 50, 14, kStyleTabStop},
};

// Three groups (loudness, sampling frequency, profile), then the conversions
// at once, above the buttons.
constexpr ControlLayout kAudioControls[] = {
    {kIdNone, ControlKind::kGroupBox, "Loudness", 7, 5, 218, 58, 0},
    {kIdNormalize, ControlKind::kAutoCheckBox, "&Normalise loudness", 14, 16, 90, 10,
     kStyleTabStop},
    {kIdNone, ControlKind::kStatic, "&Target", 26, 32, 70, 8, 0},
    {kIdTargetLufs, ControlKind::kEdit, "", 100, 30, 34, 12, kEditStyle},
    {kIdNone, ControlKind::kStatic, "LUFS", 138, 32, 30, 8, 0},
    {kIdNone, ControlKind::kStatic, "True-peak &ceiling", 26, 47, 70, 8, 0},
    {kIdTruePeakCeiling, ControlKind::kEdit, "", 100, 45, 34, 12, kEditStyle},
    {kIdNone, ControlKind::kStatic, "dBTP", 138, 47, 30, 8, 0},
    {kIdNone, ControlKind::kGroupBox, "Output sampling frequency", 7, 66, 218, 28, 0},
    {1110, ControlKind::kAutoRadioButton, "As the &input", 14, 78, 62, 10,
     kStyleGroupStart | kStyleTabStop},
    {1111, ControlKind::kAutoRadioButton, "32 kHz", 80, 78, 40, 10, 0},
    {1112, ControlKind::kAutoRadioButton, "44.1 kHz", 124, 78, 46, 10, 0},
    {1113, ControlKind::kAutoRadioButton, "48 kHz", 174, 78, 40, 10, 0},
    {kIdNone, ControlKind::kGroupBox, "Encoder profile", 7, 97, 218, 40, 0},
    {kIdProfileStandard, ControlKind::kAutoRadioButton, "&Standard", 14, 108, 60, 10,
     kStyleGroupStart | kStyleTabStop},
    {kIdProfileBroadcast, ControlKind::kAutoRadioButton, "&Broadcast (CRC on, padding off)", 14,
     121, 142, 10, 0},
    {kIdCopyrightBit, ControlKind::kAutoCheckBox, "Cop&yright", 162, 108, 56, 10,
     kStyleGroupStart | kStyleTabStop},
    {kIdOriginalBit, ControlKind::kAutoCheckBox, "&Original", 162, 121, 56, 10, kStyleTabStop},
    {kIdNone, ControlKind::kStatic, "Con&versions at once:", 7, 145, 90, 8, 0},
    {kIdConversionsAtOnce, ControlKind::kEdit, "", 100, 143, 20, 12, kEditStyle},
    {kIdNone, ControlKind::kStatic, "(1 to 8)", 124, 145, 40, 8, 0},
    {kIdOk, ControlKind::kDefaultPushButton, "OK", 175, 161, 50, 14,
     kStyleGroupStart | kStyleTabStop},
    {kIdCancel, ControlKind::kPushButton, "Cancel", 116, 161, 50, 14, kStyleTabStop},
};

// This is the only dialog with a menu (kMainMenuId) and a minimize box. Its 320 by 151 size leaves
// 7 units right of the controls (7 + 306 = 313) and 6 below the log list (19 + 126 = 145), so
// resizing those controls means revisiting these numbers.
constexpr DialogLayout kMainDialog = {
    kMainDialogId, "Layerforge Converter",
    320,           151,
    kFont,         8,
    kMainMenuId,   kFrameModal | kFrameCaption | kFrameSystemMenu | kFrameMinimizeBox,
    kMainControls, std::size(kMainControls)};

// Menu 0 means no menu. The 292 by 143 size wraps OK, the right-most and lowest control, which
// ends at x 285 (235 + 50) and y 136 (122 + 14).
constexpr DialogLayout kSettingsDialog = {kSettingsDialogId,
                                          "Settings",
                                          292,
                                          143,
                                          kFont,
                                          8,
                                          0,
                                          kFrameModal | kFrameCaption | kFrameSystemMenu,
                                          kSettingsControls,
                                          std::size(kSettingsControls)};

// Same frame styles as the settings dialog, with no menu; OK ends at y 175 (161 + 14) inside the
// height of 181. The sampling frequency radio ids in kAudioControls are the literals 1110 to 1113
// and must match kIdSampleRateFirst..kIdSampleRateLast, with "As the input" first and then the
// rates in the order the header gives them.
constexpr DialogLayout kAudioDialog = {kAudioDialogId,
                                       "Audio processing",
                                       232,
                                       181,
                                       kFont,
                                       8,
                                       0,
                                       kFrameModal | kFrameCaption | kFrameSystemMenu,
                                       kAudioControls,
                                       std::size(kAudioControls)};

// Each item carries one of the command ids declared in the header; the items are listed in array
// order.
constexpr MenuItemLayout kOptionsItems[] = {
    {"&Settings", kCmdSettings},
    {"Audio &processing...", kCmdAudio},
    {"&About", kCmdAbout},
};

// One top-level Options popup holds kOptionsItems. Its count comes from std::size, so adding an
// item to the array needs no other change here.
constexpr MenuLayout kMainMenu = {kMainMenuId, "&Options", kOptionsItems, std::size(kOptionsItems)};

}  // namespace

// The About box's caption, kept separate from the main dialog's caption text.
const char kAboutCaption[] = "About Layerforge Converter";
// ORVO_VERSION must expand to a string literal, because it is joined to the text at compile time
// by adjacent-literal concatenation.
const char kAboutText[] =
    "MPEG Layer 2 encoder\n"
    "\n"
    "Watches the input folder and converts every new WAVE or MPEG audio file\n"
    "into an MPEG-1 Layer II file in the output folder.\n"
    "Choose the folders, bitrate and channels under Options, Settings.\n"
    "\n"
    "Orvo release " ORVO_VERSION;
// Same text as the status control's initial text in kMainControls; the two have to be changed
// together to stay in step.
const char kStatusIdle[] = "Status: Idle";

// Each accessor returns a reference to a namespace-scope constexpr object, so the reference stays
// valid for the whole program.
const DialogLayout& MainDialogLayout() { return kMainDialog; }
const DialogLayout& SettingsDialogLayout() { return kSettingsDialog; }
const DialogLayout& AudioDialogLayout() { return kAudioDialog; }
const MenuLayout& MainMenuLayout() { return kMainMenu; }
