// The log list and the posted label over GTK widgets. See gtk_log_view.h.
#include "common/gtk/gtk_log_view.h"

#include "common/gtk/gtk_hooks.h"

// Unbinding also drops the lines already queued, so an idle drain still pending finds nothing to
// add.
void GtkLogView::Bind(GtkTreeView* view) {
  view_ = view;
  if (view == nullptr) {
    std::lock_guard<std::mutex> lock(mutex_);
    pending_.clear();
  }
}

// posted_ keeps at most one idle drain pending: only the call that finds it false schedules one,
// and later lines join the same queue. On the user-interface thread the queue is drained at once
// instead, and an idle drain already pending then finds it empty.
void GtkLogView::AddLine(const char* line, bool atTop) {
  bool post = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    pending_.push_back(Pending{line, atTop});
    if (!posted_) post = posted_ = true;
  }
  if (OnUiThread()) {
    Drain();
  } else if (post) {
    g_idle_add(DrainIdle, this);
  }
}

gboolean GtkLogView::DrainIdle(gpointer self) {
  static_cast<GtkLogView*>(self)->Drain();
  return G_SOURCE_REMOVE;
}

// The queue is swapped out and posted_ cleared under the lock, so other threads can queue and post
// again while the widget is filled without the lock held.
void GtkLogView::Drain() {
  std::deque<Pending> lines;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    lines.swap(pending_);
    posted_ = false;
  }
  if (view_ == nullptr) return;
  GtkListStore* store = GTK_LIST_STORE(gtk_tree_view_get_model(view_));
  for (const Pending& p : lines) {
    GtkTreeIter iter;
    if (p.atTop) {
      gtk_list_store_insert(store, &iter, 0);
    } else {
      gtk_list_store_append(store, &iter);
    }
    gtk_list_store_set(store, &iter, 0, p.line.c_str(), -1);
    // Each added row is selected and scrolled to, so after a batch the last line added is the
    // selected, visible one.
    gtk_tree_selection_select_iter(gtk_tree_view_get_selection(view_), &iter);
    GtkTreePath* path = gtk_tree_model_get_path(GTK_TREE_MODEL(store), &iter);
    gtk_tree_view_scroll_to_cell(view_, path, nullptr, FALSE, 0, 0);
    gtk_tree_path_free(path);
  }
}

int GtkLogView::Count() {
  if (view_ == nullptr) return 0;
  return gtk_tree_model_iter_n_children(gtk_tree_view_get_model(view_), nullptr);
}

std::string GtkLogView::Line(int row) {
  GtkTreeIter iter;
  if (view_ == nullptr ||
      !gtk_tree_model_iter_nth_child(gtk_tree_view_get_model(view_), &iter, nullptr, row)) {
    return std::string();
  }
  gchar* text = nullptr;
  gtk_tree_model_get(gtk_tree_view_get_model(view_), &iter, 0, &text, -1);
  std::string line = text ? text : "";
  g_free(text);
  return line;
}

int GtkLogView::SelectedRow() {
  GtkTreeModel* model = nullptr;
  GtkTreeIter iter;
  if (view_ == nullptr ||
      !gtk_tree_selection_get_selected(gtk_tree_view_get_selection(view_), &model, &iter)) {
    return -1;
  }
  GtkTreePath* path = gtk_tree_model_get_path(model, &iter);
  // The model is a flat list, so the path has one index, the row number.
  int row = gtk_tree_path_get_indices(path)[0];
  gtk_tree_path_free(path);
  return row;
}

void GtkPostedLabel::Bind(GtkLabel* label) { label_ = label; }

void GtkPostedLabel::Set(const char* text) {
  bool post = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    text_ = text;
    if (!posted_) post = posted_ = true;
  }
  // As with AddLine, the label is set at once on the user-interface thread; an idle already
  // pending then sets the same newest text again.
  if (OnUiThread()) {
    ShowIdle(this);
  } else if (post) {
    g_idle_add(ShowIdle, this);
  }
}

gboolean GtkPostedLabel::ShowIdle(gpointer self) {
  GtkPostedLabel* p = static_cast<GtkPostedLabel*>(self);
  std::string text;
  {
    std::lock_guard<std::mutex> lock(p->mutex_);
    text = p->text_;
    p->posted_ = false;
  }
  if (p->label_) gtk_label_set_text(p->label_, text.c_str());
  return G_SOURCE_REMOVE;
}
