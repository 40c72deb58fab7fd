// The file under an index, seen as numbered 512-byte blocks. Owns the file
// descriptor (closed on destruction). Reads and writes are positioned, so no
// file offset is shared between calls. Every write, resize and sync is told
// to the engine's write observer (dbf_file.h), as the tables' are.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace engine {

// While one lives on a thread, the writes, resizes, renames and syncs of
// index files made on that thread are counted here rather than told to the
// write observer and the count of files synced (neither is safe to use from
// several threads at once); the thread that started the work tells them
// afterwards, in a row (tell()). For indexes changed side by side, a thread
// each.
class NdxQuietWrites {
 public:
  struct Held {
    size_t writes = 0;  // syncs among them
    size_t syncs = 0;
  };
  NdxQuietWrites();
  ~NdxQuietWrites();
  NdxQuietWrites(const NdxQuietWrites&) = delete;
  NdxQuietWrites& operator=(const NdxQuietWrites&) = delete;
  Held held() const;
  // Counts `held`'s syncs and tells the observer of its writes, on the
  // calling thread.
  static void tell(const Held& held);
};

// Renames `from` over `to` (one step: `to` is the old file or the new),
// told to the write observer as a write.
bool ndx_rename_file(const std::string& from, const std::string& to);

class NdxBlockFile {
 public:
  NdxBlockFile() = default;
  ~NdxBlockFile();
  NdxBlockFile(NdxBlockFile&& other) noexcept;
  NdxBlockFile& operator=(NdxBlockFile&& other) noexcept;
  NdxBlockFile(const NdxBlockFile&) = delete;
  NdxBlockFile& operator=(const NdxBlockFile&) = delete;

  // Opens for reading and writing, or reading only when writing is refused.
  // On failure returns false with `why` set from errno.
  bool open(const std::string& path, std::string* why);
  // Creates (truncating only when `overwrite`).
  bool create(const std::string& path, bool overwrite, std::string* why);

  bool read_only() const { return read_only_; }
  // Whole blocks in the file (a partial last block is not counted).
  bool size_in_blocks(uint64_t* blocks, std::string* why) const;
  // Reads `out.size()` bytes from the start of `block`; a short read fails.
  bool read(uint32_t block, std::span<uint8_t> out, std::string* why) const;
  // Writes `bytes` from the start of `block` (any number of whole blocks).
  bool write(uint32_t block, std::span<const uint8_t> bytes, std::string* why);
  // The same from any thread, with nothing of this object changed and the
  // observer not told: for the threads of a rebuild, writing blocks of a new
  // file no index reads yet. The caller tells the observer when they are
  // done, and counts the file written.
  bool write_unobserved(uint32_t block, std::span<const uint8_t> bytes, std::string* why) const;
  void note_written();
  // Cuts or extends the file to `blocks` blocks.
  bool resize(uint64_t blocks, std::string* why);
  // Waits until what was written is on the disk.
  bool sync(std::string* why);
  // The same when anything was written since the last sync.
  bool sync_written(std::string* why);
  // Starts writing what was written to the disk and returns at once: a
  // sync after it has less to wait for.
  void start_sync();
  // The same for `bytes` from the start of `block` only (from any thread).
  void start_sync(uint32_t block, size_t bytes) const;

 private:
  int fd_ = -1;
  bool read_only_ = false;
  bool written_ = false;  // changed since the last sync
};

}  // namespace engine
