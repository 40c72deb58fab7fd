/*
 * Reads two memory figures from a process's status file and, for this process, keeps their peaks
 * from a sampling thread that start() launches and stop() joins.
 */
#include "bench/suite/process_memory.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

namespace suite {

void MemoryPeak::take(const MemoryPeak& now) {
  anon_kib = std::max(anon_kib, now.anon_kib);
  file_kib = std::max(file_kib, now.file_kib);
}

MemoryPeak memory_of(pid_t pid) {
  MemoryPeak m;
  const std::string path = "/proc/" + std::to_string(pid) + "/status";
  std::FILE* f = std::fopen(path.c_str(), "r");
  if (!f) return m;
  char line[256];
  while (std::fgets(line, sizeof line, f)) {
    if (std::strncmp(line, "RssAnon:", 8) == 0) m.anon_kib = std::atol(line + 8);
    else if (std::strncmp(line, "RssFile:", 8) == 0) m.file_kib = std::atol(line + 8);
  }
  std::fclose(f);
  return m;
}

void MemorySampler::start() {
  // An earlier run is joined first: assigning to a std::thread that is still joinable would
  // terminate the program.
  stop();
  anon_ = 0;
  file_ = 0;
  // Set before the thread exists, or its loop could end at the first test.
  running_ = true;
  thread_ = std::thread([this] {
    const pid_t self = ::getpid();
    while (running_) {
      const MemoryPeak now = memory_of(self);
      anon_ = std::max(anon_.load(), now.anon_kib);
      file_ = std::max(file_.load(), now.file_kib);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
}

MemoryPeak MemorySampler::stop() {
  if (thread_.joinable()) {
    // The flag must fall before the join, which otherwise would wait for ever.
    running_ = false;
    thread_.join();
  }
  return {anon_.load(), file_.load()};
}

}  // namespace suite
