#include "engine/dbf_read_ahead.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace engine {

bool DbfReadAhead::read(int fd, uint64_t file_size, uint64_t offset, std::span<uint8_t> out) {
  const uint64_t end = offset + out.size();
  const bool follows = offset == last_end_;
  last_end_ = end;
  if (out.empty() || end < offset || end > file_size) return false;
  if (offset >= start_ && end <= start_ + bytes_.size()) {
    std::memcpy(out.data(), bytes_.data() + (offset - start_), out.size());
    return true;
  }
  // A read straight after the last reads ahead; later reads anywhere in
  // what was read are served from it, in whatever order they come.
  if (!follows || out.size() > kAhead / 4 || fd < 0) return false;
  const size_t wanted = size_t(std::min<uint64_t>(kAhead, file_size - offset));
  bytes_.resize(wanted);
  size_t done = 0;
  while (done < wanted) {
    const ssize_t n = ::pread(fd, bytes_.data() + done, wanted - done, off_t(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += size_t(n);
  }
  bytes_.resize(done);
  start_ = offset;
  if (done < out.size()) {
    forget();
    return false;
  }
  std::memcpy(out.data(), bytes_.data(), out.size());
  return true;
}

void DbfReadAhead::forget() {
  bytes_.clear();
  start_ = 0;
}

}  // namespace engine
