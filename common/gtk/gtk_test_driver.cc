// The self-tests' step runner and helpers. User-interface thread only.
#include "common/gtk/gtk_test_driver.h"

#include <cstdio>
#include <cstdlib>

#include "common/gtk/gtk_dialog.h"
#include "common/gtk/gtk_icon.h"

namespace {

// Steps are polled every 20 ms, so a step returning kStepWait is called again about 50 times a
// second.
constexpr unsigned kTickMs = 20;

struct Runner {
  const TestStep* steps = nullptr;
  size_t count = 0;
  size_t next = 0;
  // Monotonic time in microseconds when the present step was first run; 0 means it has not run
  // yet.
  gint64 waitingSince = 0;
  void (*finished)() = nullptr;
};
Runner g_runner;

// Runs the present step once per tick. A failed step ends the process. A waiting step keeps the
// timer going until 120 s (120 000 000 µs) have passed since its first call. A done step is
// reported, and the next one runs on the next tick. With count 0 the timer stops on the first tick
// and finished never runs.
gboolean Tick(gpointer) {
  Runner& r = g_runner;
  if (r.next >= r.count) return G_SOURCE_REMOVE;
  const TestStep& step = r.steps[r.next];
  if (r.waitingSince == 0) r.waitingSince = g_get_monotonic_time();
  std::string why;
  int result = step.run(&why);
  if (result == kStepFailed) FailSelfTest(step.name, why);
  if (result == kStepWait) {
    if (g_get_monotonic_time() - r.waitingSince > kStepTimeoutSeconds * G_USEC_PER_SEC) {
      FailSelfTest(step.name, "still waiting after " + std::to_string(kStepTimeoutSeconds) + " s" +
                                  (why.empty() ? "" : ": " + why));
    }
    return G_SOURCE_CONTINUE;
  }
  PassSelfTest(step.name);
  // Reset so the next step's timeout counts from its own first call.
  r.waitingSince = 0;
  if (++r.next < r.count) return G_SOURCE_CONTINUE;
  if (r.finished) r.finished();
  return G_SOURCE_REMOVE;
}

unsigned g_watchdog = 0;

gboolean WatchdogFired(gpointer what) {
  FailSelfTest(static_cast<const char*>(what), "the window is still open");
}

gboolean RunLater(gpointer fn) {
  // The function pointer travels through the gpointer and runs once, since the source removes
  // itself.
  reinterpret_cast<void (*)()>(fn)();
  return G_SOURCE_REMOVE;
}

}  // namespace

void StartTestSteps(const TestStep* steps, size_t count, void (*finished)()) {
  // Screenshots show the final state of a control, not a frame of its animation.
  g_object_set(gtk_settings_get_default(), "gtk-enable-animations", FALSE, nullptr);
  // A new call replaces the step list and starts again at step 0.
  g_runner = Runner{steps, count, 0, 0, finished};
  g_timeout_add(kTickMs, Tick, nullptr);
}

// Only one watchdog is pending at a time: an earlier one is removed first. what is kept as a
// pointer until the timer fires, so it must outlive the timer.
void ArmWatchdog(const char* what) {
  DisarmWatchdog();
  g_watchdog = g_timeout_add_seconds(kStepTimeoutSeconds, WatchdogFired, const_cast<char*>(what));
}

void DisarmWatchdog() {
  if (g_watchdog != 0) g_source_remove(g_watchdog);
  g_watchdog = 0;
}

void Later(void (*fn)()) { g_idle_add(RunLater, reinterpret_cast<gpointer>(fn)); }

void FailSelfTest(const char* what, const std::string& why) {
  std::printf("FAIL %s: %s\n", what, why.c_str());
  // _Exit skips atexit handlers and stream cleanup, so every stream is flushed first, or the FAIL
  // line could be lost.
  std::fflush(nullptr);
  std::_Exit(1);
}

void PassSelfTest(const char* what) {
  std::printf("ok %s\n", what);
  std::fflush(stdout);
}

bool SaveWindowPng(GtkWidget* window, const std::string& path) {
  GdkWindow* gdkWindow = gtk_widget_get_window(window);
  if (gdkWindow == nullptr) return false;
  // Everything pending is drawn first: a whole new frame after the last change.
  while (gtk_events_pending()) gtk_main_iteration();
  // A redraw is queued and the count is polled until it changes. Each main-loop turn does not
  // block, with 1 ms sleeps between turns, for at most 10 s. The display sync then lets the X
  // server finish drawing before the pixels are read.
  int drawn = WindowDrawCount(window);
  gtk_widget_queue_draw(window);
  gint64 until = g_get_monotonic_time() + 10 * G_USEC_PER_SEC;
  while (WindowDrawCount(window) == drawn && g_get_monotonic_time() < until) {
    if (!gtk_main_iteration_do(FALSE)) g_usleep(1000);
  }
  gdk_display_sync(gdk_window_get_display(gdkWindow));
  GdkPixbuf* pixels = gdk_pixbuf_get_from_window(gdkWindow, 0, 0, gdk_window_get_width(gdkWindow),
                                                 gdk_window_get_height(gdkWindow));
  if (pixels == nullptr) return false;
  // Compression 9 is zlib's highest PNG level.
  bool saved = gdk_pixbuf_save(pixels, path.c_str(), "png", nullptr, "compression", "9", nullptr);
  g_object_unref(pixels);
  return saved;
}

void ClickWidget(GtkWidget* button) { gtk_button_clicked(GTK_BUTTON(button)); }

void TypeInto(GtkWidget* entry, const char* text) {
  gtk_widget_grab_focus(entry);
  for (const char* p = text; *p; ++p) {
    gint position = gtk_editable_get_position(GTK_EDITABLE(entry));
    // insert_text moves position past the inserted byte; setting the caret there keeps it after
    // the text typed so far.
    gtk_editable_insert_text(GTK_EDITABLE(entry), p, 1, &position);
    gtk_editable_set_position(GTK_EDITABLE(entry), position);
    // Let the deferred caret moves run, as between two key presses.
    while (gtk_events_pending()) gtk_main_iteration();
  }
}

std::string MessageDialogText(GtkWidget* dialog) {
  gchar* text = nullptr;
  // g_object_get hands back a copy of the string, which is freed here.
  g_object_get(dialog, "text", &text, nullptr);
  std::string s = text ? text : "";
  g_free(text);
  return s;
}

int ProgramIconSet(std::string* why) {
  GList* icons = gtk_window_get_default_icon_list();
  size_t count = g_list_length(icons);
  // Only the list is freed; its pixbufs stay owned by the default icon list.
  g_list_free(icons);
  // count > 0 keeps a program with no icon images from passing.
  if (count == kProgramIconImageCount && count > 0) return kStepDone;
  *why = "the windows have " + std::to_string(count) + " icon images, the program " +
         std::to_string(kProgramIconImageCount);
  return kStepFailed;
}
