// The conversion workers of one pass. See conversion_pool.h.
#include "layerforge/conversion_pool.h"

#include <utility>

// A count of 0 or less still gives one worker.
ConversionPool::ConversionPool(int workers) : workers_(workers < 1 ? 1 : workers) {}

ConversionPool::~ConversionPool() { Finish(); }

void ConversionPool::Submit(Job job) {
  std::unique_lock<std::mutex> lock(mutex_);
  // Threads start on the first Submit, so a pool that is never given a job starts none and Finish
  // joins none.
  if (threads_.empty()) {
    for (int i = 0; i < workers_; ++i) threads_.emplace_back(&ConversionPool::Work, this, i);
  }
  // busy_ counts jobs queued or running, so the queue never holds more jobs than there are free
  // workers.
  changed_.wait(lock, [this] { return busy_ < workers_; });
  ++busy_;
  queue_.push_back(std::move(job));
  changed_.notify_all();
}

void ConversionPool::WaitForFreeWorker() {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [this] { return busy_ < workers_; });
}

void ConversionPool::Finish() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    closing_ = true;
  }
  changed_.notify_all();
  for (std::thread& thread : threads_) thread.join();
  threads_.clear();
}

void ConversionPool::Work(int worker) {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return closing_ || !queue_.empty(); });
    // After Finish sets closing_, workers still empty the queue before they return.
    if (queue_.empty()) return;  // closing, and nothing left to do
    Job job = std::move(queue_.front());
    queue_.pop_front();
    lock.unlock();
    job(worker);
    lock.lock();
    // Lowered only after the job has ended, which wakes a Submit or WaitForFreeWorker that is
    // waiting.
    --busy_;
    changed_.notify_all();
  }
}
