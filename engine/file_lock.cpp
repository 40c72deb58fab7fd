/*
 * Takes and drops a whole-file lock that lasts as long as one descriptor stays open. acquire()
 * first gives up the lock already held, then opens the file and asks for a new one without
 * waiting. stale() compares device and inode to tell whether the path still leads to the locked
 * file. A move hands the descriptor on and leaves the source holding nothing.
 */
#include "engine/file_lock.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace engine {

FileLock::~FileLock() { release(); }

FileLock::FileLock(FileLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

FileLock& FileLock::operator=(FileLock&& other) noexcept {
  if (this != &other) {
    release();
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

FileLock::Result FileLock::acquire(const std::string& path) {
  release();
  bool write = true;
  int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0 && (errno == EACCES || errno == EROFS || errno == EPERM)) {
    // A write lock needs a descriptor open for writing, so this fallback can only ask for a read
    // lock.
    write = false;
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  }
  if (fd < 0) return Result::failed;
  struct flock fl {};
  fl.l_type = write ? F_WRLCK : F_RDLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = 0;
  fl.l_len = 0;  // to the end of the file, however long it grows
  int rc;
  do {
    rc = ::fcntl(fd, F_OFD_SETLK, &fl);
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) {
    const bool busy = errno == EACCES || errno == EAGAIN;
    ::close(fd);
    return busy ? Result::busy : Result::failed;
  }
  fd_ = fd;
  return Result::locked;
}

bool FileLock::stale(const std::string& path) const {
  struct stat held {}, named {};
  if (fd_ < 0 || ::fstat(fd_, &held) != 0 || ::stat(path.c_str(), &named) != 0) return true;
  return held.st_dev != named.st_dev || held.st_ino != named.st_ino;
}

void FileLock::release() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

}  // namespace engine
