// The converter's windows as data: the main dialog 101, its menu 103, the
// settings dialog 102, the audio processing dialog 104 and the About box, with control ids, kinds, texts and
// positions in dialog units. The Win32 front end builds its templates from
// these tables and the GTK front end lays out its widgets from them; the
// dialog logic uses the ids. Constant data, any thread.
#pragma once

#include <cstddef>

#include "common/dialog_schema.h"

// Dialogs and menu.
constexpr int kMainDialogId = 101;
constexpr int kSettingsDialogId = 102;
constexpr int kMainMenuId = 103;
constexpr int kAudioDialogId = 104;

// Main dialog.
constexpr int kIdLogList = 1000;
constexpr int kIdStatus = 1002;
constexpr int kCmdSettings = 40001;
constexpr int kCmdAbout = 40002;
constexpr int kCmdAudio = 40003;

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

// Audio processing dialog. The sampling frequency buttons stand for "as the
// input" and then kOutputSampleRates in order; the profile buttons for
// EncoderProfile's values in order.
constexpr int kIdNormalize = 1101;
constexpr int kIdTargetLufs = 1102;
constexpr int kIdTruePeakCeiling = 1103;
constexpr int kIdSampleRateFirst = 1110;  // four buttons, 1110 to 1113
constexpr int kIdSampleRateLast = 1113;
constexpr int kIdProfileStandard = 1120;
constexpr int kIdProfileBroadcast = 1121;
constexpr int kIdCopyrightBit = 1122;
constexpr int kIdOriginalBit = 1123;
constexpr int kIdConversionsAtOnce = 1130;

const DialogLayout& MainDialogLayout();
const DialogLayout& SettingsDialogLayout();
const DialogLayout& AudioDialogLayout();
const MenuLayout& MainMenuLayout();

// The About box: information icon, this caption and text.
extern const char kAboutCaption[];
extern const char kAboutText[];

// The initial status line.
extern const char kStatusIdle[];
