/*
 * Writes a whole buffer to a descriptor, carrying on after short writes and after interrupting
 * signals.
 */
#include "platform/unique_fd.h"

#include <cerrno>

bool write_all(int fd, const char* bytes, size_t count) {
  while (count > 0) {
    const ssize_t n = ::write(fd, bytes, count);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes += n;
    count -= static_cast<size_t>(n);
  }
  return true;
}
