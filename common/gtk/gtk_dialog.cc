// Dialog windows built from layout rows, their keys and their modal runs.
// User-interface thread only.
#include "common/gtk/gtk_dialog.h"

#include <cmath>
#include <cstring>
#include <string>

#include "common/gtk/gtk_controls.h"

namespace {

// Matches kIdCancel of the dialog schema: closing the window and pressing Escape both reach the
// logic as the Cancel command.
constexpr int kCancelCommand = 2;

// The dialogs keep the desktop's font; their positions follow it through the
// dialog base units. Paddings are small, as a Windows dialog's are.
constexpr char kDialogCss[] =
    "window.orvo-dialog entry { min-height: 0; padding: 0 3px; }\n"
    "window.orvo-dialog button { min-height: 0; min-width: 0; padding: 0 4px; }\n"
    "window.orvo-dialog checkbutton, window.orvo-dialog radiobutton"
    " { min-height: 0; padding: 0; }\n"
    "window.orvo-dialog check, window.orvo-dialog radio"
    " { min-width: 11px; min-height: 11px; margin: 0 4px 0 0; padding: 0; }\n"
    "window.orvo-dialog frame > border { border-radius: 0; }\n"
    "window.orvo-dialog treeview { padding: 0 2px; }\n"
    "window.orvo-dialog menubar > menuitem { padding: 2px 6px; min-height: 0; }\n";

struct Binding {
  GtkDialogEvents events;
  // Borrowed: the handlers ask it for Filling on every signal, so it must outlive the widgets it
  // was connected with.
  GtkDialogControls* controls;
  int id;
};

// The destroy notify of each connection: a Binding lives as long as its handler and is deleted
// when the handler is disconnected or its widget is finalized.
void FreeBinding(gpointer data, GClosure*) { delete static_cast<Binding*>(data); }

void OnClicked(GtkButton*, gpointer data) {
  Binding* b = static_cast<Binding*>(data);
  // Clicks raised while the logic itself fills the controls are ignored, as are clicks when no
  // command handler is set.
  if (!b->controls->Filling() && b->events.command) b->events.command(b->events.user, b->id);
}

void OnToggled(GtkToggleButton* button, gpointer data) {
  Binding* b = static_cast<Binding*>(data);
  if (b->controls->Filling() || b->events.command == nullptr) return;
  // A radio group reports the button that became checked, not the one cleared.
  if (GTK_IS_RADIO_BUTTON(button) && !gtk_toggle_button_get_active(button)) return;
  b->events.command(b->events.user, b->id);
}

// An insertion by a key is ended by GTK moving the caret after the inserted
// text. A typing aid that rewrote the text meanwhile asked for the caret at
// the end: that happens here, before the next key is handled.
void OnInsertBegin(GtkEditable* editable, gchar*, gint, gpointer, gpointer) {
  // Connected before GTK's own handler, so the depth is above zero while the text goes in and the
  // "changed" handlers run inside it.
  BeginEditInsertion(GTK_WIDGET(editable));
}

void OnInsertEnd(GtkEditable* editable, gchar*, gint, gpointer position, gpointer) {
  // Writing the position GTK passed in makes GTK leave the caret at the end of the whole text
  // instead of after the inserted characters.
  if (EndEditInsertion(GTK_WIDGET(editable))) {
    *static_cast<gint*>(position) = gtk_entry_get_text_length(GTK_ENTRY(editable));
  }
}

void OnEditChanged(GtkEditable*, gpointer data) {
  Binding* b = static_cast<Binding*>(data);
  // Edits made by SetText while Filling is true are not reported, so a typing aid that rewrites
  // the text does not call itself again.
  if (!b->controls->Filling() && b->events.editChanged) b->events.editChanged(b->events.user, b->id);
}

gboolean OnDelete(GtkWidget*, GdkEvent*, gpointer data) {
  Binding* b = static_cast<Binding*>(data);
  // Returning TRUE stops GTK from destroying the window; the Cancel handler decides when it goes.
  if (b->events.command) b->events.command(b->events.user, kCancelCommand);
  return TRUE;  // the handler closes the window when it wants to
}

gboolean OnKey(GtkWidget*, GdkEventKey* event, gpointer data) {
  Binding* b = static_cast<Binding*>(data);
  // Every other key returns FALSE and goes on to GTK's own handling.
  if (event->keyval != GDK_KEY_Escape) return FALSE;
  if (b->events.command) b->events.command(b->events.user, kCancelCommand);
  return TRUE;
}

gboolean OnDrawn(GtkWidget* window, cairo_t*, gpointer) {
  // Counts the window's draws in its object data; connected after the default handler and
  // returning FALSE, so drawing itself goes on unchanged.
  g_object_set_data(G_OBJECT(window), "orvo-drawn", GINT_TO_POINTER(WindowDrawCount(window) + 1));
  return FALSE;
}

void Connect(GtkWidget* widget, const char* signal, GCallback handler, const GtkDialogEvents& events,
             GtkDialogControls* controls, int id) {
  // Each connection gets its own copy of the Binding, freed by FreeBinding.
  g_signal_connect_data(widget, signal, handler, new Binding{events, controls, id}, FreeBinding,
                        GConnectFlags(0));
}

GtkWidget* NewLabel(const char* text) {
  char mnemonic[512];
  MnemonicText(text, mnemonic, sizeof mnemonic);
  GtkWidget* label = gtk_label_new_with_mnemonic(mnemonic);
  // Text starts at the top left of its rectangle and is ellipsized at its end when it does not
  // fit.
  gtk_label_set_xalign(GTK_LABEL(label), 0.0f);
  gtk_label_set_yalign(GTK_LABEL(label), 0.0f);
  gtk_label_set_ellipsize(GTK_LABEL(label), PANGO_ELLIPSIZE_END);
  return label;
}

GtkWidget* NewList(GtkWidget** view) {
  GtkListStore* store = gtk_list_store_new(1, G_TYPE_STRING);
  *view = gtk_tree_view_new_with_model(GTK_TREE_MODEL(store));
  // The tree view keeps its own reference to the store, so this one can be dropped.
  g_object_unref(store);
  gtk_tree_view_set_headers_visible(GTK_TREE_VIEW(*view), FALSE);
  gtk_tree_view_set_enable_search(GTK_TREE_VIEW(*view), FALSE);
  GtkCellRenderer* cell = gtk_cell_renderer_text_new();
  // No vertical cell padding, so the rows stay close together.
  g_object_set(cell, "ypad", 0, nullptr);
  GtkTreeViewColumn* column = gtk_tree_view_column_new_with_attributes("", cell, "text", 0, nullptr);
  gtk_tree_view_append_column(GTK_TREE_VIEW(*view), column);
  GtkWidget* scrolled = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scrolled), GTK_POLICY_ALWAYS,
                                 GTK_POLICY_ALWAYS);
  gtk_scrolled_window_set_shadow_type(GTK_SCROLLED_WINDOW(scrolled), GTK_SHADOW_IN);
  gtk_container_add(GTK_CONTAINER(scrolled), *view);
  return scrolled;
}

// Makes the widget of one row; *addressed is the widget registered under the
// id (the tree view of a list, else the widget itself).
GtkWidget* MakeItem(const GtkLayoutItem& item, GtkWidget** groupLeader, GtkWidget** groupNone,
                    GtkDialogControls* controls, const GtkDialogEvents& events, GtkWidget* window,
                    GtkWidget** addressed) {
  char mnemonic[512];
  MnemonicText(item.text, mnemonic, sizeof mnemonic);
  GtkWidget* w = nullptr;
  *addressed = nullptr;
  // Any row that is not a radio button closes the open radio group, so the next radio button
  // starts a new group.
  if (item.kind != GtkItemKind::kRadioButton) *groupLeader = *groupNone = nullptr;
  switch (item.kind) {
    case GtkItemKind::kLabel:
      w = NewLabel(item.text);
      break;
    case GtkItemKind::kEdit:
      w = gtk_entry_new();
      gtk_entry_set_width_chars(GTK_ENTRY(w), 1);
      gtk_entry_set_activates_default(GTK_ENTRY(w), TRUE);
      g_signal_connect(w, "insert-text", G_CALLBACK(OnInsertBegin), nullptr);
      g_signal_connect_after(w, "insert-text", G_CALLBACK(OnInsertEnd), nullptr);
      Connect(w, "changed", G_CALLBACK(OnEditChanged), events, controls, item.id);
      break;
    case GtkItemKind::kButton:
    case GtkItemKind::kDefaultButton:
      w = gtk_button_new_with_mnemonic(mnemonic);
      Connect(w, "clicked", G_CALLBACK(OnClicked), events, controls, item.id);
      if (item.kind == GtkItemKind::kDefaultButton) {
        gtk_widget_set_can_default(w, TRUE);
        gtk_window_set_default(GTK_WINDOW(window), w);
      }
      break;
    case GtkItemKind::kCheckBox:
      w = gtk_check_button_new_with_mnemonic(mnemonic);
      Connect(w, "toggled", G_CALLBACK(OnToggled), events, controls, item.id);
      break;
    case GtkItemKind::kRadioButton:
      // A radio button starts a group when its row says so or when no group is open.
      if (item.groupStart || *groupLeader == nullptr) {
        w = gtk_radio_button_new_with_mnemonic(nullptr, mnemonic);
        *groupLeader = w;
        // The hidden member that holds the check while no button is checked.
        *groupNone = gtk_radio_button_new_from_widget(GTK_RADIO_BUTTON(w));
        g_object_ref_sink(*groupNone);  // controls keeps this one reference
        // With the hidden member checked, every visible button of the new group starts unchecked.
        gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(*groupNone), TRUE);
      } else {
        w = gtk_radio_button_new_with_mnemonic_from_widget(GTK_RADIO_BUTTON(*groupLeader),
                                                           mnemonic);
      }
      // Every button of the group maps to the same hidden button, which SetChecked checks to clear
      // the group and the destructor releases once.
      controls->AddNoneButton(w, *groupNone);
      Connect(w, "toggled", G_CALLBACK(OnToggled), events, controls, item.id);
      break;
    case GtkItemKind::kGroupBox:
      // A group box with empty text gets no label at all.
      w = gtk_frame_new(item.text[0] ? item.text : nullptr);
      gtk_frame_set_label_align(GTK_FRAME(w), 0.03f, 0.5f);
      break;
    case GtkItemKind::kList:
      w = NewList(addressed);
      break;
  }
  // Rows other than lists register the widget itself.
  if (*addressed == nullptr) *addressed = w;
  return w;
}

std::string g_dialogFont;  // CSS font of the dialogs built next; empty: the desktop's

void ApplyDialogFont(GtkWidget* window) {
  // An empty font adds no provider, so the window keeps the desktop's font; SetDialogFont changes
  // only dialogs built afterwards.
  if (g_dialogFont.empty()) return;
  std::string css = "window { font: " + g_dialogFont + "; }";
  GtkCssProvider* provider = gtk_css_provider_new();
  gtk_css_provider_load_from_data(provider, css.c_str(), -1, nullptr);
  // The USER priority puts this font above the application-wide dialog style that
  // InstallDialogStyle adds.
  gtk_style_context_add_provider(gtk_widget_get_style_context(window),
                                 GTK_STYLE_PROVIDER(provider), GTK_STYLE_PROVIDER_PRIORITY_USER);
  // The style context keeps its own reference to the provider.
  g_object_unref(provider);
}

// A label, check box or radio button whose text is wider than its rectangle
// with the window's font takes the room it needs to its right, up to the next
// control on its line, the frame of its group box or the window's edge.
void WidenToText(GtkDialogWindow* d, const GtkLayoutItem* items, size_t count, size_t i,
                int dialogWidthUnits) {
  const GtkLayoutItem& row = items[i];
  GtkWidget* w = d->rows[i];
  gtk_widget_show_all(w);  // a hidden widget asks for no room
  int width = 0;
  gtk_widget_get_preferred_width(w, nullptr, &width);
  int rectWidth = DialogUnitsToPixelsX(d->base, row.w);
  // Text that fits keeps the rectangle of its row.
  if (width <= rectWidth) return;
  int left = DialogUnitsToPixelsX(d->base, row.x);
  // Room starts as the distance to the window's right edge and only shrinks below.
  int room = DialogUnitsToPixelsX(d->base, dialogWidthUnits) - left;
  for (size_t j = 0; j < count; ++j) {
    const GtkLayoutItem& other = items[j];
    int gap = room;
    // True when the two rows overlap vertically.
    bool sameLine = other.y < row.y + row.h && other.y + other.h > row.y;
    bool encloses = other.kind == GtkItemKind::kGroupBox && other.x <= row.x &&
                    other.x + other.w >= row.x + row.w && other.y <= row.y &&
                    other.y + other.h >= row.y + row.h;
    if (j != i && sameLine && other.x >= row.x + row.w) {
      // Worked: with base.x 6, a row at x 10 and w 40 gives left 15 and rectWidth 60; text needing
      // 100 in a 200-unit dialog has room 285, and a control on the line at x 60 cuts that to 90 -
      // 15 - 1 = 74, so the width asked for becomes 74.
      gap = DialogUnitsToPixelsX(d->base, other.x) - left - 1;
    } else if (encloses) {  // up to the group box's frame
      gap = DialogUnitsToPixelsX(d->base, other.x + other.w) - left - 2;
    }
    if (gap < room) room = gap;
  }
  int widened = width < room ? width : room;
  if (widened > rectWidth) {
    // The height stays the row's own.
    gtk_widget_set_size_request(w, widened, DialogUnitsToPixelsY(d->base, row.h));
  }
}

// The widget that takes the focus for a row: a list's view, not its scroller.
GtkWidget* FocusTarget(GtkWidget* row) {
  return GTK_IS_SCROLLED_WINDOW(row) ? gtk_bin_get_child(GTK_BIN(row)) : row;
}

// Drops the reference that the "map" connection holds on the first tab stop.
void UnrefWidget(gpointer widget, GClosure*) { g_object_unref(widget); }

void FocusFirstTabStop(GtkWidget* window, gpointer first) {
  // The flag gives the focus on the first map only, so hiding and showing the window again keeps
  // the focus where the user left it.
  if (g_object_get_data(G_OBJECT(window), "orvo-focused") != nullptr) return;
  g_object_set_data(G_OBJECT(window), "orvo-focused", GINT_TO_POINTER(1));
  gtk_widget_grab_focus(GTK_WIDGET(first));
}

// Tab follows the rows' order; the first tab stop takes the focus; a label
// with a mnemonic names the next tab stop after it, as on Windows.
void SetKeyboardOrder(GtkDialogWindow* d, const GtkLayoutItem* items, size_t count) {
  GList* chain = nullptr;
  GtkWidget* first = nullptr;
  for (size_t i = 0; i < count; ++i) {
    if (!IsTabStop(items[i].kind)) continue;
    // Prepending and then reversing once builds the chain in row order without walking the list on
    // each append.
    chain = g_list_prepend(chain, d->rows[i]);
    if (first == nullptr) first = FocusTarget(d->rows[i]);
  }
  chain = g_list_reverse(chain);
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  gtk_container_set_focus_chain(GTK_CONTAINER(d->fixed), chain);
  G_GNUC_END_IGNORE_DEPRECATIONS
  g_list_free(chain);
  // Given before the window is shown, the focus would not start Tab's walk.
  if (first) {
    // The first tab stop is kept alive by its own reference until the handler is disconnected.
    g_signal_connect_data(d->window, "map", G_CALLBACK(FocusFirstTabStop), g_object_ref(first),
                          UnrefWidget, GConnectFlags(0));
  }

  for (size_t i = 0; i < count; ++i) {
    // Only labels with a '&' have a mnemonic to bind.
    if (items[i].kind != GtkItemKind::kLabel || std::strchr(items[i].text, '&') == nullptr) continue;
    for (size_t j = i + 1; j < count; ++j) {
      if (!IsTabStop(items[j].kind)) continue;
      // Binds to the next tab stop in row order, skipping labels and group boxes, and to a list's
      // view rather than its scroller.
      gtk_label_set_mnemonic_widget(GTK_LABEL(d->rows[i]), FocusTarget(d->rows[j]));
      break;
    }
  }
}

}  // namespace

DialogBaseUnits MeasureDialogBaseUnits(GtkWidget* widget) {
  DialogBaseUnits base;
  PangoLayout* layout =
      gtk_widget_create_pango_layout(widget, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
  int width = 0, height = 0;
  pango_layout_get_size(layout, &width, &height);
  g_object_unref(layout);
  PangoContext* context = gtk_widget_get_pango_context(widget);
  PangoFontMetrics* metrics = pango_context_get_metrics(context, nullptr, nullptr);
  int lineHeight = PANGO_PIXELS_CEIL(pango_font_metrics_get_ascent(metrics) +
                                     pango_font_metrics_get_descent(metrics));
  pango_font_metrics_unref(metrics);
  // The 52-letter sample gives the average character width; PANGO_SCALE turns Pango units into
  // pixels.
  if (width > 0) base.x = static_cast<double>(width) / PANGO_SCALE / 52;
  // A zero measurement keeps base's own values for that axis.
  if (lineHeight > 0) base.y = lineHeight;
  return base;
}

int DialogUnitsToPixelsX(const DialogBaseUnits& base, int units) {
  // A horizontal dialog unit is a quarter of base.x and a vertical one an eighth of base.y: with
  // base.x 7, 50 units are 87.5, rounded to 88 pixels; with base.y 16, 14 units are 28.
  return static_cast<int>(std::lround(units * base.x / 4));
}

int DialogUnitsToPixelsY(const DialogBaseUnits& base, int units) {
  return static_cast<int>(std::lround(units * base.y / 8.0));
}

// A null font is stored as empty, which keeps the desktop's font for the dialogs built afterwards.
void SetDialogFont(const char* cssFont) { g_dialogFont = cssFont ? cssFont : ""; }

// The same answer drives both the focus chain and the choice of a label's mnemonic target.
bool IsTabStop(GtkItemKind kind) {
  switch (kind) {
    case GtkItemKind::kEdit:
    case GtkItemKind::kButton:
    case GtkItemKind::kDefaultButton:
    case GtkItemKind::kCheckBox:
    case GtkItemKind::kRadioButton:
    case GtkItemKind::kList:
      return true;
    case GtkItemKind::kLabel:
    case GtkItemKind::kGroupBox:
      return false;
  }
  // Reached only for a value outside the enumeration.
  return false;
}

void InstallDialogStyle() {
  static bool installed = false;
  // The provider is added to the default screen once per process, and every later dialog shares
  // it.
  if (installed) return;
  installed = true;
  GtkCssProvider* css = gtk_css_provider_new();
  gtk_css_provider_load_from_data(css, kDialogCss, -1, nullptr);
  gtk_style_context_add_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(css),
                                            GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  g_object_unref(css);
}

GtkDialogWindow BuildDialog(const char* title, int widthUnits, int heightUnits, GtkWindow* owner,
                            const GtkLayoutItem* items, size_t count, GtkDialogControls* controls,
                            const GtkDialogEvents& events) {
  InstallDialogStyle();
  GtkDialogWindow d;
  d.window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_style_context_add_class(gtk_widget_get_style_context(d.window), "orvo-dialog");
  // The font goes on before the measurement, so the base units, and with them every position,
  // follow the dialog's own font.
  ApplyDialogFont(d.window);
  d.base = MeasureDialogBaseUnits(d.window);
  gtk_window_set_title(GTK_WINDOW(d.window), title);
  gtk_window_set_resizable(GTK_WINDOW(d.window), FALSE);
  gtk_window_set_type_hint(GTK_WINDOW(d.window), GDK_WINDOW_TYPE_HINT_DIALOG);
  if (owner) {
    gtk_window_set_transient_for(GTK_WINDOW(d.window), owner);
    gtk_window_set_position(GTK_WINDOW(d.window), GTK_WIN_POS_CENTER_ON_PARENT);
  } else {
    gtk_window_set_position(GTK_WINDOW(d.window), GTK_WIN_POS_CENTER);
  }
  d.content = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_container_add(GTK_CONTAINER(d.window), d.content);
  d.fixed = gtk_fixed_new();
  // The fixed container takes the dialog's size; the window, which cannot be resized, fits around
  // it.
  gtk_widget_set_size_request(d.fixed, DialogUnitsToPixelsX(d.base, widthUnits),
                              DialogUnitsToPixelsY(d.base, heightUnits));
  gtk_box_pack_end(GTK_BOX(d.content), d.fixed, TRUE, TRUE, 0);

  GtkWidget* groupLeader = nullptr;
  GtkWidget* groupNone = nullptr;
  for (size_t i = 0; i < count; ++i) {
    const GtkLayoutItem& item = items[i];
    GtkWidget* addressed = nullptr;
    GtkWidget* w =
        MakeItem(item, &groupLeader, &groupNone, controls, events, d.window, &addressed);
    gtk_widget_set_size_request(w, DialogUnitsToPixelsX(d.base, item.w),
                                DialogUnitsToPixelsY(d.base, item.h));
    gtk_fixed_put(GTK_FIXED(d.fixed), w, DialogUnitsToPixelsX(d.base, item.x),
                  DialogUnitsToPixelsY(d.base, item.y));
    // The control id names the addressed widget (a list's tree view), while rows keeps the placed
    // widget, index for index with items.
    controls->Add(item.id, addressed);
    d.rows.push_back(w);
  }
  for (size_t i = 0; i < count; ++i) {
    GtkItemKind kind = items[i].kind;
    if (kind == GtkItemKind::kLabel || kind == GtkItemKind::kCheckBox ||
        kind == GtkItemKind::kRadioButton) {
      // Only labels, check boxes and radio buttons are widened; their room is worked out from the
      // items' rectangles in dialog units.
      WidenToText(&d, items, count, i, widthUnits);
    }
  }
  SetKeyboardOrder(&d, items, count);

  // Both handlers report kCancelCommand whatever their own id; returning TRUE keeps GTK from
  // closing the window.
  Connect(d.window, "delete-event", G_CALLBACK(OnDelete), events, controls, kCancelCommand);
  Connect(d.window, "key-press-event", G_CALLBACK(OnKey), events, controls, kCancelCommand);
  // Connected after the default handler, so the count rises only once the window has been drawn.
  g_signal_connect_after(d.window, "draw", G_CALLBACK(OnDrawn), nullptr);
  return d;
}

int RunModal(GtkWidget* window, ModalRun* run) {
  run->ended = false;
  run->loop = g_main_loop_new(nullptr, FALSE);
  gtk_window_set_modal(GTK_WINDOW(window), TRUE);
  gtk_widget_show_all(window);
  // EndModal may already have run during gtk_widget_show_all, from a handler of the showing,
  // before the loop could be quit; the loop is then not entered at all.
  if (!run->ended) g_main_loop_run(run->loop);
  g_main_loop_unref(run->loop);
  // Reset so that an EndModal after the run only records a result and does not quit a freed loop.
  run->loop = nullptr;
  return run->result;
}

void EndModal(ModalRun* run, int result) {
  run->result = result;
  run->ended = true;
  // With no loop running, EndModal only records the result for RunModal to return.
  if (run->loop) g_main_loop_quit(run->loop);
}

bool WindowDrawn(GtkWidget* window) {
  // A window counts as drawn only while it is mapped and after at least one draw.
  return gtk_widget_get_mapped(window) && WindowDrawCount(window) > 0;
}

int WindowDrawCount(GtkWidget* window) {
  return GPOINTER_TO_INT(g_object_get_data(G_OBJECT(window), "orvo-drawn"));
}
