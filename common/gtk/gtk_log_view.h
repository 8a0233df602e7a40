// The log list (common/log_list.h) over a GtkTreeView with one text column.
//
// AddLine may be called from any thread: the line is copied into a queue and
// the GTK main loop adds the queued lines, in the order they came, from an
// idle callback (g_idle_add). On the user-interface thread the queue is
// emptied at once, so a line logged there (the end line at close) is in the
// list when AddLine returns. No other thread ever touches the widget.
#pragma once

#include <gtk/gtk.h>

#include <deque>
#include <mutex>
#include <string>

#include "common/log_list.h"

class GtkLogView : public LogSink {
 public:
  GtkLogView() = default;
  GtkLogView(const GtkLogView&) = delete;
  GtkLogView& operator=(const GtkLogView&) = delete;

  // Binds the tree view (user-interface thread); nullptr unbinds it, and
  // lines queued or added later are dropped.
  void Bind(GtkTreeView* view);
  // Any thread.
  void AddLine(const char* line, bool atTop) override;

  // The lines shown, top to bottom (user-interface thread).
  int Count();
  std::string Line(int row);
  // The row selected, or -1.
  int SelectedRow();

 private:
  struct Pending {
    std::string line;
    bool atTop;
  };
  static gboolean DrainIdle(gpointer self);
  void Drain();

  std::mutex mutex_;
  std::deque<Pending> pending_;
  bool posted_ = false;
  GtkTreeView* view_ = nullptr;  // user-interface thread only
};

// A text shown in a label and set from any thread: the newest text wins; the
// label changes on the GTK main loop.
class GtkPostedLabel {
 public:
  GtkPostedLabel() = default;
  GtkPostedLabel(const GtkPostedLabel&) = delete;
  GtkPostedLabel& operator=(const GtkPostedLabel&) = delete;

  void Bind(GtkLabel* label);  // user-interface thread; nullptr unbinds
  void Set(const char* text);  // any thread

 private:
  static gboolean ShowIdle(gpointer self);

  std::mutex mutex_;
  std::string text_;
  bool posted_ = false;
  GtkLabel* label_ = nullptr;  // user-interface thread only
};
