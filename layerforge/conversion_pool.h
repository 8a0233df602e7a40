// A small pool of conversion workers for one watcher pass: Submit hands a job
// to the first free worker (waiting while all are busy), Finish waits for
// every job and ends the workers. A job is told the number of the worker that
// runs it (0 to workers - 1), so each worker keeps its own temporary file and
// status text.
//
// Threads: Submit and Finish on the thread that owns the pool (the watcher);
// jobs run on the workers, started on the first Submit.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class ConversionPool {
 public:
  using Job = std::function<void(int worker)>;

  explicit ConversionPool(int workers);
  ~ConversionPool();  // Finish
  ConversionPool(const ConversionPool&) = delete;
  ConversionPool& operator=(const ConversionPool&) = delete;

  // Waits until a worker is free, then hands it job.
  void Submit(Job job);
  // Waits until a worker is free; a Submit from the same thread right after
  // it does not wait.
  void WaitForFreeWorker();
  // Waits until every job submitted has ended, then ends the workers.
  void Finish();

 private:
  void Work(int worker);

  const int workers_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Job> queue_;
  int busy_ = 0;  // jobs queued or running
  bool closing_ = false;
  std::vector<std::thread> threads_;
};
