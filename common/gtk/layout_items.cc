// Dialog table rows to GTK layout rows.
#include "common/gtk/layout_items.h"

namespace {

// A value outside the listed cases falls back to a label.
GtkItemKind ItemKind(ControlKind kind) {
  switch (kind) {
    case ControlKind::kStatic:
      return GtkItemKind::kLabel;
    case ControlKind::kEdit:
      return GtkItemKind::kEdit;
    case ControlKind::kPushButton:
      return GtkItemKind::kButton;
    case ControlKind::kDefaultPushButton:
      return GtkItemKind::kDefaultButton;
    case ControlKind::kAutoCheckBox:
      return GtkItemKind::kCheckBox;
    case ControlKind::kAutoRadioButton:
      return GtkItemKind::kRadioButton;
    case ControlKind::kGroupBox:
      return GtkItemKind::kGroupBox;
    case ControlKind::kListBox:
      return GtkItemKind::kList;
  }
  return GtkItemKind::kLabel;
}

}  // namespace

size_t MakeLayoutItems(const DialogLayout& layout, GtkLayoutItem* items, size_t capacity) {
  size_t n = 0;
  // Stops at capacity: 12 controls with capacity 8 give 8 rows, the last 4 controls are dropped,
  // and 8 is returned.
  for (size_t i = 0; i < layout.controlCount && n < capacity; ++i) {
    const ControlLayout& c = layout.controls[i];
    // The group-start style bit becomes the row's last field.
    items[n++] = GtkLayoutItem{c.id,     ItemKind(c.kind), c.text, c.x, c.y, c.width, c.height,
                               (c.style & kStyleGroupStart) != 0};
  }
  return n;
}
