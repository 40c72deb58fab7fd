// A disk that fills up, for the life of the object: no file of this process
// may grow past `bytes` (RLIMIT_FSIZE), and a write that would is refused
// with EFBIG, as a full disk refuses one with ENOSPC, instead of raising
// SIGXFSZ. The old limit and signal disposition come back afterwards.
//
// The limit counts for every file the process writes, so a test keeps its
// other files (index files, say) below it.
#pragma once

#include <signal.h>
#include <sys/resource.h>

#include <cstdint>

namespace plaxon_test {

class FileSizeLimit {
 public:
  explicit FileSizeLimit(uint64_t bytes) {
    getrlimit(RLIMIT_FSIZE, &old_);
    old_handler_ = signal(SIGXFSZ, SIG_IGN);
    rlimit lower = old_;
    lower.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &lower);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &old_);
    signal(SIGXFSZ, old_handler_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit old_{};
  sighandler_t old_handler_ = SIG_DFL;
};

}  // namespace plaxon_test
