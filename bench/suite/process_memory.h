// The memory a process allocates for itself, told apart from the pages of
// files it maps: RssAnon (its private, anonymous pages) and RssFile (pages of
// the page cache it has mapped, such as a book file read through a mapping)
// from /proc/PID/status, sampled while it runs, the highest kept.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <thread>

namespace suite {

struct MemoryPeak {
  long anon_kib = 0;
  long file_kib = 0;
  void take(const MemoryPeak& now);
};

// The process's figures now; zeros once it has gone.
MemoryPeak memory_of(pid_t pid);

// Samples this process every millisecond on a thread of its own between
// start() and stop(), which returns the peaks since start().
class MemorySampler {
 public:
  ~MemorySampler() { stop(); }
  void start();
  MemoryPeak stop();

 private:
  std::thread thread_;
  std::atomic<bool> running_{false};
  std::atomic<long> anon_{0}, file_{0};
};

}  // namespace suite
