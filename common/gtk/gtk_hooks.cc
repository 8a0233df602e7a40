// Message box, beep and wait cursor hooks over GTK; the hand-off to the GTK
// main loop. See gtk_hooks.h for the threads.
#include "common/gtk/gtk_hooks.h"

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/ui_hooks.h"

namespace {

GThread* g_uiThread = nullptr;
GtkWindow* g_owner = nullptr;
std::vector<GtkWidget*> g_modal;  // innermost last; user-interface thread only

struct Posted {
  void (*fn)(void*);
  void* data;
};

gboolean RunPosted(gpointer p) {
  Posted* posted = static_cast<Posted*>(p);
  posted->fn(posted->data);
  delete posted;
  return G_SOURCE_REMOVE;
}

struct PostedMessage {
  char* text;
  char* caption;
  unsigned flags;
};

void ShowPostedMessage(void* p) {
  PostedMessage* m = static_cast<PostedMessage*>(p);
  ShowGtkMessageBox(m->text, m->caption, m->flags);
  g_free(m->text);
  g_free(m->caption);
  delete m;
}

int GtkMessageBoxHook(const char* text, const char* caption, unsigned flags) {
  if (OnUiThread()) return ShowGtkMessageBox(text, caption, flags);
  PostToUiThread(ShowPostedMessage,
                 new PostedMessage{g_strdup(text ? text : ""), g_strdup(caption ? caption : ""), flags});
  return 1;
}

void BeepNow(void*) {
  if (GdkDisplay* display = gdk_display_get_default()) gdk_display_beep(display);
}

void GtkBeepHook() {
  if (OnUiThread()) {
    BeepNow(nullptr);
  } else {
    PostToUiThread(BeepNow, nullptr);
  }
}

GtkMessageType MessageType(unsigned flags) {
  switch (flags & 0xF0) {
    case kMbIconError:
      return GTK_MESSAGE_ERROR;
    case kMbIconWarning:
      return GTK_MESSAGE_WARNING;
    case kMbIconInformation:
      return GTK_MESSAGE_INFO;
    default:
      return GTK_MESSAGE_OTHER;
  }
}

const char* IconName(unsigned flags) {
  switch (flags & 0xF0) {
    case kMbIconError:
      return "dialog-error";
    case kMbIconWarning:
      return "dialog-warning";
    case kMbIconInformation:
      return "dialog-information";
    default:
      return nullptr;
  }
}

// Lines longer than this are wrapped by the box; shorter ones were broken
// where the text wants them and are shown as they are.
constexpr size_t kLongestUnwrappedLine = 100;

size_t LongestLine(const char* text) {
  size_t longest = 0, length = 0;
  for (const char* p = text; *p != '\0'; ++p) {
    length = *p == '\n' ? 0 : length + 1;
    if (length > longest) longest = length;
  }
  return longest;
}

// The message text is the first label of the message area.
GtkWidget* MessageLabel(GtkWidget* box) {
  GtkWidget* area = gtk_message_dialog_get_message_area(GTK_MESSAGE_DIALOG(box));
  GList* children = gtk_container_get_children(GTK_CONTAINER(area));
  GtkWidget* label = children && GTK_IS_LABEL(children->data) ? GTK_WIDGET(children->data) : nullptr;
  g_list_free(children);
  return label;
}

// The icon of the kMbIcon flags beside the text, as a Windows message box has it.
void AddIcon(GtkWidget* box, unsigned flags) {
  const char* name = IconName(flags);
  if (name == nullptr) return;
  GtkWidget* area = gtk_message_dialog_get_message_area(GTK_MESSAGE_DIALOG(box));
  GtkWidget* row = gtk_widget_get_parent(area);
  if (row == nullptr || !GTK_IS_BOX(row)) return;
  GtkWidget* image = gtk_image_new_from_icon_name(name, GTK_ICON_SIZE_DIALOG);
  gtk_widget_set_valign(image, GTK_ALIGN_START);
  gtk_box_pack_start(GTK_BOX(row), image, FALSE, FALSE, 0);
  gtk_box_reorder_child(GTK_BOX(row), image, 0);
  gtk_widget_show(image);
}

}  // namespace

void InstallGtkHooks() {
  // gtk_init took the user's locale for everything. Numbers stay in the one
  // form the settings files, the logs and the CSV records are read in: a
  // German desktop must not write "-1,5" into Layerforge.cnf or a record.
  std::setlocale(LC_NUMERIC, "C");
  g_uiThread = g_thread_self();
  SetMessageBoxHook(GtkMessageBoxHook);
  SetBeepHook(GtkBeepHook);
}

bool OnUiThread() { return g_uiThread != nullptr && g_thread_self() == g_uiThread; }

void SetDialogOwner(GtkWindow* owner) { g_owner = owner; }
GtkWindow* DialogOwner() { return g_owner; }

int ShowGtkMessageBox(const char* text, const char* caption, unsigned flags) {
  GtkWidget* box = gtk_message_dialog_new(g_owner, GTK_DIALOG_MODAL, MessageType(flags),
                                          GTK_BUTTONS_OK, "%s", text ? text : "");
  gtk_window_set_title(GTK_WINDOW(box), caption ? caption : "");
  AddIcon(box, flags);
  if (GtkWidget* label = MessageLabel(box)) {
    gtk_label_set_line_wrap(GTK_LABEL(label), LongestLine(text ? text : "") > kLongestUnwrappedLine);
  }
  RunTrackedDialog(GTK_DIALOG(box));
  gtk_widget_destroy(box);
  return 1;
}

void ShowWaitCursor(GtkWidget* window, bool on) {
  GdkWindow* gdkWindow = gtk_widget_get_window(window);
  if (gdkWindow == nullptr) return;
  GdkDisplay* display = gdk_window_get_display(gdkWindow);
  GdkCursor* cursor = on ? gdk_cursor_new_from_name(display, "wait") : nullptr;
  gdk_window_set_cursor(gdkWindow, cursor);
  if (cursor) g_object_unref(cursor);
  gdk_display_flush(display);
}

GtkWidget* RunningModalDialog() { return g_modal.empty() ? nullptr : g_modal.back(); }

int RunTrackedDialog(GtkDialog* dialog) {
  g_modal.push_back(GTK_WIDGET(dialog));
  int response = gtk_dialog_run(dialog);
  g_modal.pop_back();
  return response;
}

void PostToUiThread(void (*fn)(void* data), void* data) {
  g_idle_add(RunPosted, new Posted{fn, data});
}
