// An open file of the engine (a table, or a copy made while packing): an
// owned descriptor with whole reads and writes at offsets.
//
// Every write, sync and rename of the engine's table files goes through here,
// so that tests can stop the process at any one of them (set_write_observer)
// and check what an interruption leaves on disk.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "engine/dbf_append_map.h"
#include "engine/dbf_read_map.h"

namespace engine {

class DbfFile {
 public:
  DbfFile() = default;
  ~DbfFile();
  DbfFile(DbfFile&& other) noexcept;
  DbfFile& operator=(DbfFile&& other) noexcept;
  DbfFile(const DbfFile&) = delete;
  DbfFile& operator=(const DbfFile&) = delete;

  // Opens an existing file for reading and writing; falls back to reading
  // only when writing is not allowed. Returns false (errno set) on failure.
  bool open(const std::string& path);
  // Creates a new file; refuses an existing one unless `replace`.
  bool create(const std::string& path, bool replace);
  void close();

  bool is_open() const { return fd_ >= 0; }
  bool writable() const { return writable_; }
  int fd() const { return fd_; }

  // Reads through a shared mapping of the file from now on (see
  // dbf_read_map.h), falling back to pread where it cannot; and, for a file
  // open for writing, appends through a shared mapping of the file's tail
  // (see dbf_append_map.h), falling back to pwrite. Only for a file whose
  // lock this program holds: no other program may change it or cut it short,
  // so that its length, looked at once here, is then kept by our own writes.
  void map_reads_and_appends();

  // Whole reads and writes: false on any error or short transfer.
  bool read_at(uint64_t offset, std::span<uint8_t> out) const;
  // The bytes at `offset` where they stand in the read mapping, without a
  // copy: valid until the next view_at() on this file, and while it stays
  // open. nullptr when reads are not mapped or the mapping cannot serve
  // them (read_at them instead).
  const uint8_t* view_at(uint64_t offset, size_t size) const {
    return map_reads_ ? read_map_.view(fd_, known_size_, offset, size) : nullptr;
  }
  // Fetches the bytes at `offset` into the processor's caches ahead of a
  // read, where reads are mapped (see DbfReadMap::prefetch).
  void prefetch(uint64_t offset, size_t size) const {
    if (map_reads_) read_map_.prefetch(known_size_, offset, size);
  }
  bool write_at(uint64_t offset, std::span<const uint8_t> bytes);
  // Writes bytes that end the file's data (an appended record with the end
  // mark). With appends mapped the file may be left longer than the data
  // (zeros follow) until trim(), close() or truncate() cuts it back.
  bool append_at(uint64_t offset, std::span<const uint8_t> bytes);
  // Cuts the file back to the end of its data when appends left it longer;
  // costs nothing otherwise.
  bool trim();
  bool truncate(uint64_t size);
  bool sync();
  // Syncs when anything was written since the last sync; true otherwise.
  bool sync_written();
  // Starts writing the file's changed pages to the disk and returns at once
  // (a sync() after it has less to wait for).
  void start_sync();
  // Length of the file, or -1.
  int64_t size() const;

 private:
  int fd_ = -1;
  bool writable_ = false;
  bool map_reads_ = false;
  uint64_t known_size_ = 0;  // the file's length, kept by our own writes
  bool written_ = false;     // changed since the last sync
  mutable DbfReadMap read_map_;
  bool map_appends_ = false;
  bool grown_ = false;       // the file is longer than its data: data_end_ says where they end
  uint64_t data_end_ = 0;
  DbfAppendMap append_map_;
};

// Renames `from` over `to` (atomic on one file system) and syncs the folder.
bool dbf_replace_file(const std::string& from, const std::string& to);
// The rename alone, the folder not synced.
bool dbf_rename_file(const std::string& from, const std::string& to);
// Removes a file and syncs the folder; true when it is gone.
bool dbf_remove_file(const std::string& path);
// Syncs the folder holding `path`.
bool dbf_sync_folder(const std::string& path);

// Test hook: called after every write, sync, rename and removal of a table
// file. Empty by default.
void set_write_observer(std::function<void()> observer);
void notify_write();
// Test hook: files synced so far (tables and indexes), to show that what
// the program confirmed was sent to the disk.
long files_synced();
void count_file_synced();

}  // namespace engine
