/*
 * Gives the engine's table files whole reads and writes at offsets, by system calls or, once
 * map_reads_and_appends() has run, by shared mappings tried first. Both ways share the file's
 * length as our own writes leave it, the end of the data, and a flag saying that an append window
 * has grown the file past that end. Appends set these, and trim(), truncate() or close() brings
 * the length back to the data. Another flag remembers changes until an fsync succeeds.
 */
#include "engine/dbf_file.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <utility>

namespace engine {
namespace {

std::function<void()>& observer() {
  static std::function<void()> o;
  return o;
}

// "a.dbf" gives ".", "/a.dbf" gives "/" rather than an empty path, and "/data/a.dbf" gives
// "/data".
std::string folder_of(const std::string& path) {
  auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

}  // namespace

void set_write_observer(std::function<void()> o) { observer() = std::move(o); }
void notify_write() {
  if (observer()) observer()();
}

namespace {
long syncs = 0;
}
long files_synced() { return syncs; }
void count_file_synced() { ++syncs; }

DbfFile::~DbfFile() { close(); }

// The source is left with no descriptor and grown_ false, so its destructor neither cuts nor
// closes the file now owned here.
DbfFile::DbfFile(DbfFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      writable_(std::exchange(other.writable_, false)),
      map_reads_(std::exchange(other.map_reads_, false)),
      known_size_(std::exchange(other.known_size_, 0)),
      written_(std::exchange(other.written_, false)),
      read_map_(std::move(other.read_map_)),
      map_appends_(std::exchange(other.map_appends_, false)),
      grown_(std::exchange(other.grown_, false)),
      data_end_(std::exchange(other.data_end_, 0)),
      append_map_(std::move(other.append_map_)) {}

DbfFile& DbfFile::operator=(DbfFile&& other) noexcept {
  if (this != &other) {
    close();
    fd_ = std::exchange(other.fd_, -1);
    writable_ = std::exchange(other.writable_, false);
    map_reads_ = std::exchange(other.map_reads_, false);
    known_size_ = std::exchange(other.known_size_, 0);
    written_ = std::exchange(other.written_, false);
    read_map_ = std::move(other.read_map_);
    map_appends_ = std::exchange(other.map_appends_, false);
    grown_ = std::exchange(other.grown_, false);
    data_end_ = std::exchange(other.data_end_, 0);
    append_map_ = std::move(other.append_map_);
  }
  return *this;
}

void DbfFile::map_reads_and_appends() {
  if (fd_ < 0) return;
  const int64_t length = size();
  if (length < 0) return;
  known_size_ = uint64_t(length);
  map_reads_ = true;
  if (!writable_) return;
  data_end_ = known_size_;
  map_appends_ = true;
}

bool DbfFile::open(const std::string& path) {
  close();
  fd_ = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
  writable_ = fd_ >= 0;
  if (fd_ < 0 && (errno == EACCES || errno == EROFS || errno == EPERM))
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd_ < 0) return false;
  struct stat st {};
  if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
    close();
    // Set after close(), whose own system calls could change errno.
    errno = EINVAL;
    return false;
  }
  return true;
}

bool DbfFile::create(const std::string& path, bool replace) {
  close();
  fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | (replace ? O_TRUNC : O_EXCL), 0644);
  writable_ = fd_ >= 0;
  return fd_ >= 0;
}

void DbfFile::close() {
  // Trimming comes first, as it needs the descriptor and data_end_; it cuts off the zeros a mapped
  // append left after the data.
  trim();
  append_map_.unmap();
  map_appends_ = false;
  read_map_.unmap();
  map_reads_ = false;
  known_size_ = 0;
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  writable_ = false;
}

bool DbfFile::read_at(uint64_t offset, std::span<uint8_t> out) const {
  if (map_reads_ && read_map_.read(fd_, known_size_, offset, out)) return true;
  size_t done = 0;
  while (done < out.size()) {
    ssize_t n = ::pread(fd_, out.data() + done, out.size() - done, off_t(offset + done));
    if (n < 0 && errno == EINTR) continue;
    // A return of 0 is the end of the file: the read fails, though `out` may already hold the
    // bytes before it.
    if (n <= 0) return false;
    done += size_t(n);
  }
  return true;
}

bool DbfFile::write_at(uint64_t offset, std::span<const uint8_t> bytes) {
  if (!writable_) {
    errno = EBADF;
    return false;
  }
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::pwrite(fd_, bytes.data() + done, bytes.size() - done, off_t(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += size_t(n);
  }
  known_size_ = std::max(known_size_, offset + bytes.size());
  written_ = true;
  notify_write();
  return true;
}

bool DbfFile::append_at(uint64_t offset, std::span<const uint8_t> bytes) {
  if (map_appends_ && writable_ && append_map_.write(fd_, &known_size_, offset, bytes)) {
    data_end_ = offset + bytes.size();
    // Example: 51 bytes appended at 999 of a 1000-byte file map a 1 MiB window from offset 0, so
    // known_size_ becomes 1048576, data_end_ 1050 and grown_ true.
    grown_ = known_size_ > data_end_;
    written_ = true;
    notify_write();
    return true;
  }
  // The mapping may have grown the file before it failed.
  if (!write_at(offset, bytes)) return false;
  data_end_ = offset + bytes.size();
  // Without mapped appends known_size_ was not taken from the file, so it says nothing about a
  // tail to cut.
  grown_ = map_appends_ && known_size_ > data_end_;
  return true;
}

bool DbfFile::trim() {
  if (!grown_ || fd_ < 0) return true;
  // The window must go first: touching a mapped page that lies wholly past the new end raises
  // SIGBUS. If the cut fails, grown_ stays true and a later trim() tries again.
  append_map_.forget_beyond(data_end_);
  if (::ftruncate(fd_, off_t(data_end_)) != 0) return false;
  known_size_ = data_end_;
  written_ = true;
  grown_ = false;
  return true;
}

bool DbfFile::truncate(uint64_t size) {
  if (!writable_) return false;
  append_map_.forget_beyond(size);
  if (::ftruncate(fd_, off_t(size)) != 0) return false;
  known_size_ = size;
  data_end_ = size;
  grown_ = false;
  written_ = true;
  notify_write();
  return true;
}

bool DbfFile::sync() {
  // One fsync covers the stores through the file's mappings too: on Linux a
  // page of a shared mapping is marked dirty in the page cache when it is
  // written, like a page a pwrite changed.
  if (::fsync(fd_) != 0) return false;
  // Cleared only after fsync succeeds, so sync_written() tries again after a failure.
  written_ = false;
  count_file_synced();
  notify_write();
  return true;
}

bool DbfFile::sync_written() { return !written_ || sync(); }

void DbfFile::start_sync() {
  // Offset 0 with length 0 means through to the end of the file. written_ stays set, since this
  // neither waits for the disk nor commits the file's metadata.
  if (fd_ >= 0) ::sync_file_range(fd_, 0, 0, SYNC_FILE_RANGE_WRITE);
}

int64_t DbfFile::size() const {
  struct stat st {};
  if (::fstat(fd_, &st) != 0) return -1;
  return int64_t(st.st_size);
}

bool dbf_sync_folder(const std::string& path) {
  int fd = ::open(folder_of(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = ::fsync(fd) == 0;
  ::close(fd);
  notify_write();
  return ok;
}

bool dbf_rename_file(const std::string& from, const std::string& to) {
  if (::rename(from.c_str(), to.c_str()) != 0) return false;
  notify_write();
  return true;
}

bool dbf_replace_file(const std::string& from, const std::string& to) {
  // If the folder's sync fails the result is false although the rename has already taken place.
  return dbf_rename_file(from, to) && dbf_sync_folder(to);
}

bool dbf_remove_file(const std::string& path) {
  // A file already gone counts as removed, and the folder is still synced, so a removal can be
  // repeated after an interruption.
  if (::unlink(path.c_str()) != 0 && errno != ENOENT) return false;
  notify_write();
  return dbf_sync_folder(path);
}

}  // namespace engine
