// The converter's status line as the watcher feeds it: the front end's
// StatusLine, the text shown last (a repeated text is not sent again), and
// with several conversions at once each worker's latest text, shown together
// ("Converting 2 files: <first> | <second>"; one alone shows as it is).
//
// Threads: any; every call takes the object's lock and sends texts to the
// StatusLine under it, so texts of two workers reach the line in order.
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

// Where the status texts go. SetStatus may be called from the watcher thread
// and the conversion workers.
class StatusLine {
 public:
  virtual ~StatusLine() = default;
  virtual void SetStatus(const char* text) = 0;
};

class StatusTexts {
 public:
  // nullptr: texts go nowhere.
  void SetLine(StatusLine* line) { line_.store(line); }
  // Shows text now; the next progress text shows even if it repeats.
  void Show(const char* text);
  // A progress text: of the one conversion (worker -1), or of a worker.
  void Progress(int worker, const char* text);
  // Workers 0 to workers - 1 start without texts; a worker's text is dropped
  // when its conversion ends; EndWorkers forgets them all.
  void StartWorkers(int workers);
  void ClearWorker(int worker);
  void EndWorkers();

 private:
  std::string JoinedLocked() const;

  std::atomic<StatusLine*> line_{nullptr};
  std::mutex mutex_;
  std::string shown_;
  std::vector<std::string> workers_;
};
