// A whole-file lock that another program sees: an open-file-description
// write lock (fcntl F_OFD_SETLK) over the whole file, held through a
// descriptor of its own and released when the object goes (or release() is
// called).
//
// The lock belongs to this object's own open of the file, not to the
// process: opening and closing the same file elsewhere in the program (a
// checker walking an index, say) leaves it in place, and a second FileLock
// on a file already locked here is refused as busy, as it would be for
// another program. Classic POSIX record locks would be dropped silently by
// any close of any descriptor of the file.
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
