// Watching a program that runs beside the test: whether it holds a lock on a
// file, and waiting (with a deadline) for something it does.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>

namespace plaxon_test {

// True once another process holds a lock on any part of `file`.
inline bool locked_by_another(const std::filesystem::path& file) {
  const int fd = open(file.c_str(), O_RDWR);
  if (fd < 0) return false;
  struct flock probe {};
  probe.l_type = F_WRLCK;
  probe.l_whence = SEEK_SET;
  const bool locked = fcntl(fd, F_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
  close(fd);
  return locked;
}

// Polls `condition` until it holds or a deadline generous for a slow, busy
// machine passes; true when it held.
template <typename Condition>
bool eventually(Condition condition) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    usleep(10000);
  }
  return true;
}

}  // namespace plaxon_test
