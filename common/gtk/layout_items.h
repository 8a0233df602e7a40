// A dialog table of either program (common/dialog_schema.h) as the rows the
// GTK dialog builder takes. Constant data in, rows out; any thread.
#pragma once

#include <cstddef>

#include "common/gtk/gtk_dialog.h"
#include "common/dialog_schema.h"

// Writes one row per control of layout into items (at most capacity);
// returns the number written.
size_t MakeLayoutItems(const DialogLayout& layout, GtkLayoutItem* items, size_t capacity);
