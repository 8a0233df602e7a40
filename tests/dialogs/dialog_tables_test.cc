// Every dialog table of both programs, read through the one schema they
// share: each control lies inside its dialog, each addressed id is used once
// per dialog, and every radio group starts where the table says.
#include <gtest/gtest.h>

#include <set>

#include "airtally/report_dialog_layout.h"
#include "common/dialog_schema.h"
#include "layerforge/dialog_layout.h"

namespace {

void CheckTable(const DialogLayout& layout) {
  SCOPED_TRACE(layout.caption);
  ASSERT_GT(layout.controlCount, 0u);
  std::set<int> ids;
  bool previousRadio = false;
  for (size_t i = 0; i < layout.controlCount; ++i) {
    const ControlLayout& c = layout.controls[i];
    SCOPED_TRACE(c.text);
    EXPECT_GE(c.x, 0);
    EXPECT_GE(c.y, 0);
    EXPECT_LE(c.x + c.width, layout.width);
    EXPECT_LE(c.y + c.height, layout.height);
    if (c.id != kIdNone) {
      EXPECT_TRUE(ids.insert(c.id).second) << "id " << c.id << " twice";
    }
    bool radio = c.kind == ControlKind::kAutoRadioButton;
    if (radio && !previousRadio) {
      EXPECT_NE(0u, c.style & kStyleGroupStart) << "a group's first";
    }
    previousRadio = radio;
  }
}

TEST(DialogTables, BothProgramsTablesInOneProgram) {
  CheckTable(kReportDialogLayout);
  CheckTable(MainDialogLayout());
  CheckTable(SettingsDialogLayout());
  CheckTable(AudioDialogLayout());
  EXPECT_EQ(kIdCreate, kIdOk);
  EXPECT_EQ(ControlKind::kDefaultPushButton, FindReportControl(kIdCreate)->kind);
}

}  // namespace
