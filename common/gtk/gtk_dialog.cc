// Dialog windows built from layout rows, their keys and their modal runs.
// User-interface thread only.
#include "common/gtk/gtk_dialog.h"

#include <cmath>

#include "common/gtk/gtk_controls.h"

namespace {

constexpr int kCancelCommand = 2;

// The dialogs' fixed positions were measured with an 8 point sans-serif of
// Arial's widths: that font where the system has one, and small paddings.
constexpr char kDialogCss[] =
    "window.orvo-dialog, window.orvo-dialog * { font-size: 8pt;"
    " font-family: Arial, \"Liberation Sans\", \"Nimbus Sans\", Helvetica, sans-serif; }\n"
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
  GtkDialogControls* controls;
  int id;
};

void FreeBinding(gpointer data, GClosure*) { delete static_cast<Binding*>(data); }

void OnClicked(GtkButton*, gpointer data) {
  Binding* b = static_cast<Binding*>(data);
  if (!b->controls->Filling() && b->events.command) b->events.command(b->events.user, b->id);
}

void OnToggled(GtkToggleButton* button, gpointer data) {
  Binding* b = static_cast<Binding*>(data);
  if (b->controls->Filling() || b->events.command == nullptr) return;
  // A radio group reports the button that became checked, not the one cleared.
  if (GTK_IS_RADIO_BUTTON(button) && !gtk_toggle_button_get_active(button)) return;
  b->events.command(b->events.user, b->id);
}

void OnEditChanged(GtkEditable*, gpointer data) {
  Binding* b = static_cast<Binding*>(data);
  if (!b->controls->Filling() && b->events.editChanged) b->events.editChanged(b->events.user, b->id);
}

gboolean OnDelete(GtkWidget*, GdkEvent*, gpointer data) {
  Binding* b = static_cast<Binding*>(data);
  if (b->events.command) b->events.command(b->events.user, kCancelCommand);
  return TRUE;  // the handler closes the window when it wants to
}

gboolean OnKey(GtkWidget*, GdkEventKey* event, gpointer data) {
  Binding* b = static_cast<Binding*>(data);
  if (event->keyval != GDK_KEY_Escape) return FALSE;
  if (b->events.command) b->events.command(b->events.user, kCancelCommand);
  return TRUE;
}

gboolean OnDrawn(GtkWidget* window, cairo_t*, gpointer) {
  g_object_set_data(G_OBJECT(window), "orvo-drawn", GINT_TO_POINTER(1));
  return FALSE;
}

void Connect(GtkWidget* widget, const char* signal, GCallback handler, const GtkDialogEvents& events,
             GtkDialogControls* controls, int id) {
  g_signal_connect_data(widget, signal, handler, new Binding{events, controls, id}, FreeBinding,
                        GConnectFlags(0));
}

GtkWidget* NewLabel(const char* text) {
  char mnemonic[512];
  MnemonicText(text, mnemonic, sizeof mnemonic);
  GtkWidget* label = gtk_label_new_with_mnemonic(mnemonic);
  gtk_label_set_xalign(GTK_LABEL(label), 0.0f);
  gtk_label_set_yalign(GTK_LABEL(label), 0.0f);
  gtk_label_set_ellipsize(GTK_LABEL(label), PANGO_ELLIPSIZE_END);
  return label;
}

GtkWidget* NewList(GtkWidget** view) {
  GtkListStore* store = gtk_list_store_new(1, G_TYPE_STRING);
  *view = gtk_tree_view_new_with_model(GTK_TREE_MODEL(store));
  g_object_unref(store);
  gtk_tree_view_set_headers_visible(GTK_TREE_VIEW(*view), FALSE);
  gtk_tree_view_set_enable_search(GTK_TREE_VIEW(*view), FALSE);
  GtkCellRenderer* cell = gtk_cell_renderer_text_new();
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
  if (item.kind != GtkItemKind::kRadioButton) *groupLeader = *groupNone = nullptr;
  switch (item.kind) {
    case GtkItemKind::kLabel:
      w = NewLabel(item.text);
      break;
    case GtkItemKind::kEdit:
      w = gtk_entry_new();
      gtk_entry_set_width_chars(GTK_ENTRY(w), 1);
      gtk_entry_set_activates_default(GTK_ENTRY(w), TRUE);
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
      if (item.groupStart || *groupLeader == nullptr) {
        w = gtk_radio_button_new_with_mnemonic(nullptr, mnemonic);
        *groupLeader = w;
        // The hidden member that holds the check while no button is checked.
        *groupNone = gtk_radio_button_new_from_widget(GTK_RADIO_BUTTON(w));
        g_object_ref_sink(*groupNone);  // controls keeps this one reference
        gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(*groupNone), TRUE);
      } else {
        w = gtk_radio_button_new_with_mnemonic_from_widget(GTK_RADIO_BUTTON(*groupLeader),
                                                           mnemonic);
      }
      controls->AddNoneButton(w, *groupNone);
      Connect(w, "toggled", G_CALLBACK(OnToggled), events, controls, item.id);
      break;
    case GtkItemKind::kGroupBox:
      w = gtk_frame_new(item.text[0] ? item.text : nullptr);
      gtk_frame_set_label_align(GTK_FRAME(w), 0.03f, 0.5f);
      break;
    case GtkItemKind::kList:
      w = NewList(addressed);
      break;
  }
  if (*addressed == nullptr) *addressed = w;
  return w;
}

}  // namespace

int DialogUnitsToPixels(int units) {
  return static_cast<int>(std::lround(units * kPixelsPerDialogUnit));
}

void InstallDialogStyle() {
  static bool installed = false;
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
  gtk_widget_set_size_request(d.fixed, DialogUnitsToPixels(widthUnits),
                              DialogUnitsToPixels(heightUnits));
  gtk_box_pack_end(GTK_BOX(d.content), d.fixed, TRUE, TRUE, 0);

  GtkWidget* groupLeader = nullptr;
  GtkWidget* groupNone = nullptr;
  for (size_t i = 0; i < count; ++i) {
    const GtkLayoutItem& item = items[i];
    GtkWidget* addressed = nullptr;
    GtkWidget* w =
        MakeItem(item, &groupLeader, &groupNone, controls, events, d.window, &addressed);
    gtk_widget_set_size_request(w, DialogUnitsToPixels(item.w), DialogUnitsToPixels(item.h));
    gtk_fixed_put(GTK_FIXED(d.fixed), w, DialogUnitsToPixels(item.x), DialogUnitsToPixels(item.y));
    controls->Add(item.id, addressed);
  }

  Connect(d.window, "delete-event", G_CALLBACK(OnDelete), events, controls, kCancelCommand);
  Connect(d.window, "key-press-event", G_CALLBACK(OnKey), events, controls, kCancelCommand);
  g_signal_connect_after(d.window, "draw", G_CALLBACK(OnDrawn), nullptr);
  return d;
}

int RunModal(GtkWidget* window, ModalRun* run) {
  run->ended = false;
  run->loop = g_main_loop_new(nullptr, FALSE);
  gtk_window_set_modal(GTK_WINDOW(window), TRUE);
  gtk_widget_show_all(window);
  if (!run->ended) g_main_loop_run(run->loop);
  g_main_loop_unref(run->loop);
  run->loop = nullptr;
  return run->result;
}

void EndModal(ModalRun* run, int result) {
  run->result = result;
  run->ended = true;
  if (run->loop) g_main_loop_quit(run->loop);
}

bool WindowDrawn(GtkWidget* window) {
  return gtk_widget_get_mapped(window) && g_object_get_data(G_OBJECT(window), "orvo-drawn");
}
