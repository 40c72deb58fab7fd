// A whole-file lock that another program sees: an fcntl write lock over the
// whole file, held through a descriptor of its own and released when the
// object goes (or release() is called).
//
// fcntl locks belong to the process and the file: a second lock on the same
// file from this process always succeeds, and closing any descriptor of the
// file drops them. The engine therefore keeps the table's own descriptors open
// for as long as the lock must hold, and locks each file once.
#pragma once

#include <string>

namespace engine {

class FileLock {
 public:
  FileLock() = default;
  ~FileLock();
  FileLock(FileLock&& other) noexcept;
  FileLock& operator=(FileLock&& other) noexcept;
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

  enum class Result { locked, busy, failed };
  // Locks the whole file at `path` (a read lock when the file may only be
  // read). busy: another process holds a lock on it.
  Result acquire(const std::string& path);
  void release();
  bool held() const { return fd_ >= 0; }
  // True when `path` no longer names the file this lock holds (it was
  // replaced by a rename): the lock must be taken again on the new file.
  bool stale(const std::string& path) const;

 private:
  int fd_ = -1;
};

}  // namespace engine
