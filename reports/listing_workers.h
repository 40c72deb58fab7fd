// A few threads kept while a long listing runs: each runs its part of the
// job this thread hands out, while this one goes on with its own work, so
// that no thread is started (and its stack given back) for every batch.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/background_work.h"

class ListingWorkers {
 public:
  explicit ListingWorkers(size_t count) {
    threads_.reserve(count);
    for (size_t part = 0; part < count; ++part) threads_.emplace_back([this, part] { run(part); });
  }
  ~ListingWorkers() {
    {
      const std::lock_guard lock(mutex_);
      stop_ = true;
    }
    wake_.notify_all();
    threads_.clear();  // joined
  }
  ListingWorkers(const ListingWorkers&) = delete;
  ListingWorkers& operator=(const ListingWorkers&) = delete;

  size_t count() const { return threads_.size(); }
  // Starts job(part) for each part, 0 to count() - 1, on the threads, and
  // returns. REQUIRES: the job before waited for.
  void start(std::function<void(size_t)> job) {
    {
      const std::lock_guard lock(mutex_);
      job_ = std::move(job);
      running_ = threads_.size();
      // Counted here, before any thread takes its part.
      counted_.clear();
      counted_.resize(threads_.size());
      ++generation_;
    }
    wake_.notify_all();
  }
  // Returns once every part of the job started last has finished.
  void wait() {
    std::unique_lock lock(mutex_);
    done_.wait(lock, [this] { return running_ == 0; });
  }

 private:
  void run(size_t part) {
    engine::doing_background_work();
    uint64_t seen = 0;
    for (;;) {
      {
        std::unique_lock lock(mutex_);
        wake_.wait(lock, [&] { return stop_ || generation_ != seen; });
        if (stop_) return;
        seen = generation_;
      }
      // The job stays as it is until every part has finished.
      job_(part);
      counted_[part].end();
      const std::lock_guard lock(mutex_);
      if (--running_ == 0) done_.notify_one();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_, done_;
  std::function<void(size_t)> job_;
  std::vector<engine::BackgroundWork> counted_;  // a part each of the job started last
  uint64_t generation_ = 0;
  size_t running_ = 0;
  bool stop_ = false;
  std::vector<std::jthread> threads_;
};
