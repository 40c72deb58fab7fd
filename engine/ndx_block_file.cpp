/*
 * Turns block numbers into positioned system calls on one descriptor and reports failures as text
 * made from errno. Successful writes, resizes, renames and syncs pass through observe_write() or
 * observe_sync(), which either tell the engine at once or add to this thread's counts while an
 * NdxQuietWrites lives; tell() replays such counts later. write_unobserved() bypasses both, so its
 * caller must follow with note_written(). The written_ flag links changes to syncs: writes and
 * resizes set it, a successful sync clears it, and sync_written() skips the fsync while it is
 * clear.
 */
#include "engine/ndx_block_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cerrno>
#include <cstring>
#include <utility>

#include "engine/dbf_file.h"
#include "engine/ndx_format.h"

namespace engine {
namespace {

bool errno_fail(std::string* why, const char* what) {
  if (why) *why = std::string(what) + ": " + std::strerror(errno);
  return false;
}

// Widened before multiplying: in 32 bits, block 8388608 times 512 would wrap to 0.
off_t offset_of(uint32_t block) { return static_cast<off_t>(block) * static_cast<off_t>(kNdxBlockSize); }

// The writes and syncs of this thread held back from the observer, while
// an NdxQuietWrites lives (quiet_depth > 0).
thread_local int quiet_depth = 0;
thread_local NdxQuietWrites::Held quiet_held;

void observe_write() {
  if (quiet_depth > 0) ++quiet_held.writes;
  else notify_write();
}

void observe_sync() {
  if (quiet_depth > 0) {
    ++quiet_held.syncs;
    // The observer hears of a sync as a write too, so it counts in both.
    ++quiet_held.writes;
  } else {
    count_file_synced();
    notify_write();
  }
}

}  // namespace

NdxQuietWrites::NdxQuietWrites() {
  // Only the outermost object clears the counts; a nested one goes on adding to the same ones.
  if (quiet_depth++ == 0) quiet_held = Held{};
}
NdxQuietWrites::~NdxQuietWrites() { --quiet_depth; }
NdxQuietWrites::Held NdxQuietWrites::held() const { return quiet_held; }
void NdxQuietWrites::tell(const Held& held) {
  // Through the calling thread's own holding back, if it has one.
  for (size_t i = 0; i < held.syncs; ++i) observe_sync();
  // Starts at held.syncs because each observe_sync() above has already told one write: with 5
  // writes and 2 syncs, 3 remain.
  for (size_t i = held.syncs; i < held.writes; ++i) observe_write();
}

bool ndx_rename_file(const std::string& from, const std::string& to) {
  if (::rename(from.c_str(), to.c_str()) != 0) return false;
  observe_write();
  return true;
}

NdxBlockFile::~NdxBlockFile() {
  if (fd_ >= 0) ::close(fd_);
}

// The source is left with -1, so its destructor does not close the descriptor taken over here.
NdxBlockFile::NdxBlockFile(NdxBlockFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      read_only_(other.read_only_),
      written_(std::exchange(other.written_, false)) {}

NdxBlockFile& NdxBlockFile::operator=(NdxBlockFile&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    read_only_ = other.read_only_;
    written_ = std::exchange(other.written_, false);
  }
  return *this;
}

bool NdxBlockFile::open(const std::string& path, std::string* why) {
  int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
  bool read_only = false;
  // Only a refusal of write access is tried again; a missing file, for one, fails at once.
  if (fd < 0 && (errno == EACCES || errno == EROFS || errno == EPERM)) {
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    read_only = true;
  }
  // Failing before the assignment below leaves a file already open here untouched; that assignment
  // closes it.
  if (fd < 0) return errno_fail(why, "cannot open");
  *this = NdxBlockFile();
  fd_ = fd;
  read_only_ = read_only;
  return true;
}

bool NdxBlockFile::create(const std::string& path, bool overwrite, std::string* why) {
  const int flags = O_RDWR | O_CREAT | O_CLOEXEC | (overwrite ? O_TRUNC : O_EXCL);
  const int fd = ::open(path.c_str(), flags, 0666);
  if (fd < 0) return errno_fail(why, errno == EEXIST ? "already exists" : "cannot create");
  *this = NdxBlockFile();
  fd_ = fd;
  return true;
}

bool NdxBlockFile::size_in_blocks(uint64_t* blocks, std::string* why) const {
  struct stat st {};
  if (::fstat(fd_, &st) != 0) return errno_fail(why, "cannot read the file size");
  *blocks = static_cast<uint64_t>(st.st_size) / kNdxBlockSize;
  return true;
}

bool NdxBlockFile::read(uint32_t block, std::span<uint8_t> out, std::string* why) const {
  size_t done = 0;
  // pread may return fewer bytes than asked, so the rest is read from where it stopped. On failure
  // `out` may be partly filled.
  while (done < out.size()) {
    const ssize_t n = ::pread(fd_, out.data() + done, out.size() - done, offset_of(block) + static_cast<off_t>(done));
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno_fail(why, "read error");
    }
    if (n == 0) {
      if (why) *why = "block " + std::to_string(block) + " lies beyond the end of the file";
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

bool NdxBlockFile::write(uint32_t block, std::span<const uint8_t> bytes, std::string* why) {
  if (!write_unobserved(block, bytes, why)) return false;
  note_written();
  return true;
}

// After write_unobserved() calls, this is what makes sync_written() wait for their blocks.
void NdxBlockFile::note_written() {
  written_ = true;
  observe_write();
}

bool NdxBlockFile::write_unobserved(uint32_t block, std::span<const uint8_t> bytes, std::string* why) const {
  if (read_only_) {
    if (why) *why = "the file is read-only";
    return false;
  }
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n =
        ::pwrite(fd_, bytes.data() + done, bytes.size() - done, offset_of(block) + static_cast<off_t>(done));
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno_fail(why, "write error");
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

bool NdxBlockFile::resize(uint64_t blocks, std::string* why) {
  if (read_only_) {
    if (why) *why = "the file is read-only";
    return false;
  }
  if (::ftruncate(fd_, static_cast<off_t>(blocks * kNdxBlockSize)) != 0) return errno_fail(why, "cannot resize");
  written_ = true;
  observe_write();
  return true;
}

bool NdxBlockFile::sync(std::string* why) {
  if (::fsync(fd_) != 0) return errno_fail(why, "cannot sync");
  // Cleared only after fsync succeeds, so a failed sync leaves the file counted as written.
  written_ = false;
  observe_sync();
  return true;
}

bool NdxBlockFile::sync_written(std::string* why) { return !written_ || sync(why); }

void NdxBlockFile::start_sync() {
  // A length of 0 means up to the end of the file. This neither waits nor flushes metadata, so
  // written_ stays set and a sync is still needed.
  if (fd_ >= 0 && written_) ::sync_file_range(fd_, 0, 0, SYNC_FILE_RANGE_WRITE);
}

// Does not look at written_, which write_unobserved() leaves unset.
void NdxBlockFile::start_sync(uint32_t block, size_t bytes) const {
  if (fd_ >= 0) ::sync_file_range(fd_, offset_of(block), static_cast<off_t>(bytes), SYNC_FILE_RANGE_WRITE);
}

}  // namespace engine
