// The settings table binder and the settings dialog's command handling.
#include "layerforge/settings_dialog.h"

#include <cstdint>
#include <cstdio>

#include "common/dialog_controls.h"
#include "common/text_util.h"
#include "layerforge/dialog_layout.h"
#include "layerforge/settings.h"

namespace {

// The edit limit, which is kSettingTextSize less the NUL.
constexpr int kTextLimit = 259;
// Keeps the kind's low twelve bits, where the store type and the dialog binding lie, so the
// switches can match the kKind constants.
constexpr int kKindMask = 0xFFF;

// Looks at every other row of the table for one whose main id is id. The delete check box (1017),
// for example, is found this way inside the channel group's range.
bool IsBoundElsewhere(const ConfigEntry* table, const ConfigEntry& row, int id) {
  for (const ConfigEntry* r = table; r->flags != 0; ++r) {
    if (r != &row && r->mainId == id) return true;
  }
  return false;
}

void FillRadioGroup(const ConfigEntry* table, const ConfigEntry& row, DialogControls* c) {
  // The stored index is an offset from the main id. For example, ChannelsIndex 3 checks 1018,
  // while index 2 names 1017, which belongs to the check box, so no button is checked and the rest
  // are cleared.
  int index = *static_cast<const int8_t*>(row.address);
  for (int id = row.mainId; id <= row.secondId; ++id) {
    if (IsRadioButtonOfRow(table, row, id)) c->SetChecked(id, id - row.mainId == index);
  }
}

// Returns the offset of the first checked button that belongs to the group, or 0 when none is
// checked.
int8_t ReadRadioGroup(const ConfigEntry* table, const ConfigEntry& row, DialogControls* c) {
  for (int id = row.mainId; id <= row.secondId; ++id) {
    if (IsRadioButtonOfRow(table, row, id) && c->IsChecked(id)) {
      return static_cast<int8_t>(id - row.mainId);
    }
  }
  return 0;
}

}  // namespace

bool IsRadioButtonOfRow(const ConfigEntry* table, const ConfigEntry& row, int id) {
  return id >= row.mainId && id <= row.secondId && !IsBoundElsewhere(table, row, id);
}

void BinderFill(const ConfigEntry* table, DialogControls* controls) {
  for (const ConfigEntry* row = table; row->flags != 0; ++row) {
    switch (row->flags & kKindMask) {
      case kKindFolder:
      case kKindText:
        // The limit is set before the text, so the edit never holds more than 259 characters.
        controls->LimitText(row->mainId, kTextLimit);
        controls->SetText(row->mainId, static_cast<const char*>(row->address));
        break;
      case kKindCheck:
        controls->SetChecked(row->mainId, *static_cast<const int8_t*>(row->address) != 0);
        break;
      case kKindRadio:
        FillRadioGroup(table, *row, controls);
        break;
      default:
        break;
    }
  }
}

void BinderRead(const ConfigEntry* table, DialogControls* controls) {
  for (const ConfigEntry* row = table; row->flags != 0; ++row) {
    switch (row->flags & kKindMask) {
      case kKindFolder:
      case kKindText:
        controls->GetText(row->mainId, static_cast<char*>(row->address), kSettingTextSize);
        break;
      case kKindCheck:
        *static_cast<int8_t*>(row->address) = controls->IsChecked(row->mainId) ? 1 : 0;
        break;
      case kKindRadio:
        *static_cast<int8_t*>(row->address) = ReadRadioGroup(table, *row, controls);
        break;
      default:
        break;
    }
  }
}

bool BinderBrowse(const ConfigEntry* table, DialogControls* controls, int command,
                  FolderChooser chooser, void* owner) {
  for (const ConfigEntry* row = table; row->flags != 0; ++row) {
    // Folder rows are matched by their browse button's id, which is the row's second id.
    if ((row->flags & kKindMask) != kKindFolder || row->secondId != command) continue;
    char path[kSettingTextSize];
    // The edit's present text, which may have been typed and not yet stored, is the picker's
    // starting folder.
    controls->GetText(row->mainId, path, sizeof path);
    if (chooser && chooser(owner, row->caption ? row->caption : "", path, sizeof path)) {
      controls->SetText(row->mainId, path);
    }
    // True even when there is no picker or the picker was cancelled, so the command is still
    // treated as handled.
    return true;
  }
  return false;
}

void LabelBitrateButtons(DialogControls* controls) {
  bool mono = controls->IsChecked(kIdMono);
  for (int i = 0; i < kBitrateCount; ++i) {
    char label[8];
    // Mono halves each entry, so 64 is shown as 32. Three digits and the NUL fit in the label.
    std::snprintf(label, sizeof label, "%d", mono ? kBitrateTable[i] / 2 : kBitrateTable[i]);
    controls->SetText(kIdBitrateFirst + i, label);
  }
}

void SettingsDialogInit(DialogControls* controls) {
  ConverterSettings values;
  GetSettings(&values);
  SettingsTable table;
  MakeSettingsTable(&values, table);
  BinderFill(table, controls);
  // Passed as a Mono command so the labels follow the Mono button as filled; it is not a choice of
  // mono.
  SettingsDialogCommand(controls, kIdMono, nullptr, nullptr);
}

bool SettingsDialogCommand(DialogControls* controls, int command, FolderChooser chooser,
                           void* owner) {
  // Each command builds a fresh table over a copy of the present record. On OK, BinderRead writes
  // the controls into that copy, which is then published whole.
  ConverterSettings values;
  GetSettings(&values);
  SettingsTable table;
  MakeSettingsTable(&values, table);
  // Browse buttons are handled before the switch and keep the dialog open.
  if (BinderBrowse(table, controls, command, chooser, owner)) return false;
  switch (command) {
    case kIdMono:
    case kIdStereo:
    case kIdJointStereo:
      LabelBitrateButtons(controls);
      return false;
    case kIdOk:
      BinderRead(table, controls);
      PutSettings(values);
      // SaveSettings' result is not checked; the dialog closes whatever it returns.
      SaveSettings();
      return true;
    case kIdCancel:
      return true;
    default:
      return false;
  }
}
