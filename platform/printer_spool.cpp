#include "platform/printer_spool.h"

#include <fcntl.h>

#include "platform/unique_fd.h"

namespace {

constexpr const char* kSpoolName = "PRINTER.PRN";

UniqueFd& spool() {
  static UniqueFd fd;
  return fd;
}

}  // namespace

bool printer_write(const char* bytes, int count) {
  if (!spool().valid()) {
    // O_NOFOLLOW: a symbolic link planted under the spool's name is refused
    // rather than followed to wherever it points.
    const int fd = ::open(kSpoolName, O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    spool().reset(fd);
  }
  return write_all(spool().get(), bytes, static_cast<size_t>(count));
}

void printer_close() { spool().reset(); }
