/*
 * Writes to a temporary file beside the target and renames it into place on commit. A non-empty
 * temporary_ marks a file in progress: open sets it, a successful commit clears it, and abandon,
 * which the destructor also calls, deletes whatever it still names.
 */
#include "tools/books_output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

OutputFile::~OutputFile() { abandon(); }

void OutputFile::abandon() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
  temporary_.clear();
}

bool OutputFile::open(const std::string& target, std::string* error) {
  abandon();
  target_ = target;
  // Being in the target's own folder keeps the rename within one file system.
  std::string pattern = target + ".partial-XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  const int fd = ::mkstemp(name.data());
  if (fd < 0) {
    *error = target + ": cannot be written: " + std::strerror(errno);
    return false;
  }
  // The umask can be read only by setting it, so it is put back at once. mkstemp gives mode 0600;
  // a umask of 027 makes it 0640.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(fd, 0644 & ~mask);
  fd_ = fd;
  temporary_ = name.data();
  return true;
}

bool OutputFile::write(std::string_view bytes, std::string* error) {
  // A write may take only part of the bytes, so the loop goes on with the rest.
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      *error = target_ + ": cannot be written: " + std::strerror(errno);
      return false;
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

bool OutputFile::commit(std::string* error) {
  if (temporary_.empty()) {
    *error = target_ + ": nothing was written";
    return false;
  }
  if (::fsync(fd_) != 0 || ::close(fd_) != 0) {
    fd_ = -1;
    *error = target_ + ": cannot be written: " + std::strerror(errno);
    abandon();
    return false;
  }
  fd_ = -1;
  if (std::rename(temporary_.c_str(), target_.c_str()) != 0) {
    *error = target_ + ": cannot be written: " + std::strerror(errno);
    abandon();
    return false;
  }
  // Cleared so that the destructor has nothing to unlink.
  temporary_.clear();
  return true;
}
