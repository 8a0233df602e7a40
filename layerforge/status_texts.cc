// The status line's texts. See status_texts.h.
#include "layerforge/status_texts.h"

void StatusTexts::Show(const char* text) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Clearing the remembered text makes the next Progress call show even if it repeats what was
  // shown before Show.
  shown_.clear();
  if (StatusLine* line = line_.load()) line->SetStatus(text);
}

void StatusTexts::Progress(int worker, const char* text) {
  std::lock_guard<std::mutex> lock(mutex_);
  std::string shown = text;
  if (worker >= 0) {
    // A worker number outside the range set by StartWorkers stores nothing, but the other workers'
    // joined texts are still shown.
    if (static_cast<size_t>(worker) < workers_.size()) workers_[worker] = text;
    shown = JoinedLocked();
  }
  // A text equal to the one last shown is not sent again to the StatusLine.
  if (shown == shown_) return;
  shown_ = shown;
  if (StatusLine* line = line_.load()) line->SetStatus(shown.c_str());
}

void StatusTexts::StartWorkers(int workers) {
  std::lock_guard<std::mutex> lock(mutex_);
  workers_.assign(static_cast<size_t>(workers), std::string());
}

void StatusTexts::ClearWorker(int worker) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (worker >= 0 && static_cast<size_t>(worker) < workers_.size()) workers_[worker].clear();
}

void StatusTexts::EndWorkers() {
  std::lock_guard<std::mutex> lock(mutex_);
  workers_.clear();
}

std::string StatusTexts::JoinedLocked() const {
  std::string joined;
  int active = 0;
  for (const std::string& text : workers_) {
    if (text.empty()) continue;
    // The separator goes before every text but the first. Empty slots belong to idle workers and
    // are skipped.
    if (active++ > 0) joined += " | ";
    joined += text;
  }
  // With no texts this returns empty, and one text returns unchanged. Slots "A", "", "B" give
  // "Converting 2 files: A | B".
  if (active < 2) return joined;
  return "Converting " + std::to_string(active) + " files: " + joined;
}
