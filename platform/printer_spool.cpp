#include "platform/printer_spool.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/unique_fd.h"

namespace {

constexpr const char* kSpoolName = "PRINTER.PRN";

UniqueFd& spool() {
  static UniqueFd fd;
  return fd;
}

std::string& last_error() {
  static std::string text;
  return text;
}

bool refuse(std::string why) {
  last_error() = std::string(kSpoolName) + " " + std::move(why) + ": nothing was printed";
  return false;
}

// What stands under the spool's name, in words, when it is not a plain file.
const char* kind_of(const struct stat& st) {
  if (S_ISDIR(st.st_mode)) return "is a directory";
  if (S_ISFIFO(st.st_mode)) return "is a FIFO";
  if (S_ISSOCK(st.st_mode)) return "is a socket";
  if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) return "is a device";
  return "is not a regular file";
}

// Opens the spool for appending. Only a regular file of one link is written:
// O_NOFOLLOW refuses a symbolic link planted under the name, O_NONBLOCK
// keeps a FIFO from stopping the program in open(), and a second link
// would carry the report into another file.
bool open_spool() {
  const int fd =
      ::open(kSpoolName, O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
  if (fd < 0) {
    const int error = errno;
    struct stat st {};
    if (error == ELOOP) return refuse("is a symbolic link, which is not followed");
    if (::lstat(kSpoolName, &st) == 0 && !S_ISREG(st.st_mode)) return refuse(kind_of(st));
    return refuse(std::string("cannot be opened (") + std::strerror(error) + ")");
  }
  UniqueFd opened(fd);
  struct stat st {};
  if (::fstat(fd, &st) != 0) return refuse(std::string("cannot be read (") + std::strerror(errno) + ")");
  if (!S_ISREG(st.st_mode)) return refuse(kind_of(st));
  if (st.st_nlink != 1) return refuse("has other names (hard links), which it would be written through to");
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  spool() = std::move(opened);
  last_error().clear();
  return true;
}

}  // namespace

bool printer_write(const char* bytes, int count) {
  if (!spool().valid() && !open_spool()) return false;
  if (write_all(spool().get(), bytes, static_cast<size_t>(count))) return true;
  // What went in before stays; the rest of the report is lost.
  last_error() = std::string(kSpoolName) + " cannot be written (" + std::strerror(errno) +
                 "): the report stops short there";
  return false;
}

const char* printer_error() { return last_error().c_str(); }

void printer_close() { spool().reset(); }
