// The engine's pools, the selected table, starting and closing the engine,
// and the helpers shared by the operation files.
#include "engine/table_registry.h"

#include <malloc.h>
#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <new>
#include <sys/stat.h>

#include "engine/background_work.h"
#include "engine/expr_clock.h"
#include "platform/clock.h"

namespace engine {
namespace {

// Defaults hold the three books tables and their eight indexes with room to
// spare (a tool may open a fourth table beside them).
constexpr int kDefaultTables = 10;
constexpr int kDefaultIndexes = 24;
constexpr long kDefaultIndexBlocks = 64;
constexpr long kDefaultExpressionBytes = 2048;
constexpr long kDefaultBufferBytes = 1L << 20;
// A field handle is table * 128 + field, a positive 16-bit number.
constexpr int kMaxTables = 255;
constexpr int kMaxIndexes = 4096;

// DATE() and TIME() read the platform's clock, which tests can fix.
ExprClockReading platform_time() {
  const ClockReading c = clock_now();
  return {c.year, c.month, c.day, c.hour, c.minute, c.second};
}

// Memory that cannot be had is the engine's fatal error 900.
void out_of_memory() {
  std::set_new_handler(nullptr);  // the report itself must not come back here
  e4report(E4::memory, "");
}

bool file_exists(const std::string& path, FileId* id) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  if (id) *id = {uint64_t(st.st_dev), uint64_t(st.st_ino)};
  return true;
}

}  // namespace

constinit EngineState the_engine{};

void ensure_started() {
  if (!engine_state().started) d4engine_start();
}

int fail(E4 error, const std::string& detail) {
  e4report(error, detail.c_str());
  return r4error;
}

TableSlot* table_at(int handle) {
  auto& s = engine_state();
  if (handle < 0 || size_t(handle) >= s.tables.size() || !s.tables[size_t(handle)].in_use)
    return nullptr;
  return &s.tables[size_t(handle)];
}

IndexSlot* index_at(int handle) {
  auto& s = engine_state();
  if (handle < 0 || size_t(handle) >= s.indexes.size() || !s.indexes[size_t(handle)].in_use)
    return nullptr;
  return &s.indexes[size_t(handle)];
}

TableSlot* selected_table() {
  ensure_started();
  TableSlot* t = table_at(engine_state().selected);
  if (!t) fail(E4::open, "no table is selected");
  return t;
}

std::string upper(std::string s) {
  for (auto& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

std::string folder_part(const std::string& path) {
  auto slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string find_file(const std::string& name, const std::string& ext, std::string* shown, FileId* id) {
  const std::string folder = folder_part(name);
  std::string base = name.substr(folder.size());
  if (base.size() > ext.size() && upper(base.substr(base.size() - ext.size())) == upper(ext))
    base.resize(base.size() - ext.size());
  const std::string wanted = upper(base) + upper(ext);
  *shown = wanted;
  if (base.empty()) return {};
  for (const auto& candidate : {base + ext, wanted, upper(base) + ext, base + upper(ext)}) {
    if (file_exists(folder + candidate, id)) return folder + candidate;
  }
  std::string lower_name = wanted;
  for (auto& c : lower_name) c = char(std::tolower(static_cast<unsigned char>(c)));
  if (file_exists(folder + lower_name, id)) return folder + lower_name;
  // Last resort: any spelling of the name in the folder.
  DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
  if (!dir) return {};
  std::string found;
  while (dirent* e = ::readdir(dir)) {
    if (upper(e->d_name) == wanted && file_exists(folder + e->d_name, id)) {
      found = folder + e->d_name;
      break;
    }
  }
  ::closedir(dir);
  return found;
}

std::string not_found_detail(const std::string& name, const std::string& ext) {
  std::string shown;
  find_file(name, ext, &shown);
  const std::string folder = folder_part(name);
  DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
  if (!dir) return shown;
  std::string found;
  while (dirent* e = ::readdir(dir)) {
    if (upper(e->d_name) == shown) {
      found = folder + e->d_name;
      break;
    }
  }
  ::closedir(dir);
  struct stat st {};
  if (found.empty() || ::lstat(found.c_str(), &st) != 0) return shown;
  if (S_ISLNK(st.st_mode) && ::stat(found.c_str(), &st) != 0)
    return shown + ": a symbolic link to nothing (" + std::strerror(errno) + ")";
  const char* kind = S_ISDIR(st.st_mode)                          ? "a directory"
                     : S_ISFIFO(st.st_mode)                       ? "a FIFO"
                     : S_ISSOCK(st.st_mode)                       ? "a socket"
                     : S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode) ? "a device"
                                                                  : "not a regular file";
  return shown + ": " + kind + " stands under the name, not a file";
}

int same_file_among(const FileId& wanted, const std::vector<std::string_view>& paths) {
  for (size_t i = 0; i < paths.size(); ++i) {
    struct stat st {};
    if (!paths[i].empty() && ::stat(std::string(paths[i]).c_str(), &st) == 0 &&
        FileId{uint64_t(st.st_dev), uint64_t(st.st_ino)} == wanted)
      return int(i);
  }
  return -1;
}

const char* hold_text(std::string_view text) {
  static std::array<std::string, 8> ring;
  static size_t next = 0;
  std::string& slot = ring[next];
  next = (next + 1) % ring.size();
  // Copied into the slot's own storage, which stays allocated: a field's
  // text read a million times costs no allocation.
  slot.assign(text);
  return slot.c_str();
}

}  // namespace engine

using namespace engine;

constexpr int kLargeBlock = 4 << 20;  // bytes

int d4engine_start() {
  return d4engine_start_sized(kDefaultTables, kDefaultIndexes, kDefaultIndexBlocks,
                              kDefaultExpressionBytes, kDefaultBufferBytes);
}

int d4engine_start_sized(int tables, int index_files, int index_blocks, long expression_bytes,
                         long buffer_bytes) {
  auto& s = engine_state();
  if (s.started) d4close_every();
  // Large blocks (a rebuild's sort buffers, a big index's queue of appends)
  // come straight from the system and go back to it when freed, rather than
  // staying with the program after a reindex; smaller ones are kept for
  // reuse up to a bound, as the allocator would keep them anyway.
  ::mallopt(M_MMAP_THRESHOLD, kLargeBlock);
  ::mallopt(M_TRIM_THRESHOLD, 8 * kLargeBlock);
  s.max_tables = tables <= 0 ? kDefaultTables : std::min(tables, kMaxTables);
  s.max_indexes = index_files <= 0 ? kDefaultIndexes : std::min(index_files, kMaxIndexes);
  s.index_blocks = index_blocks <= 0 ? kDefaultIndexBlocks : index_blocks;
  s.expression_bytes = expression_bytes <= 0 ? kDefaultExpressionBytes : expression_bytes;
  s.buffer_bytes = buffer_bytes <= 0 ? kDefaultBufferBytes : buffer_bytes;
  s.tables.clear();
  s.indexes.clear();
  s.selected = -1;
  s.started = true;
  e4set_fatal_cleanup([] { d4close_every(); });
  expr_set_clock(platform_time);
  std::set_new_handler(out_of_memory);
  return r4success;
}

int d4close_every() {
  auto& s = engine_state();
  if (s.closing) return r4success;
  // The keyboard's input may end, or a fatal error come, while threads
  // still read a table's mapping for a listing: closing lets go of it.
  wait_for_background_work();
  s.closing = true;
  int result = r4success;
  for (size_t h = 0; h < s.tables.size(); ++h) {
    if (!s.tables[h].in_use) continue;
    s.selected = int(h);
    if (d4close_table() < 0) result = r4error;
  }
  s.selected = -1;
  s.closing = false;
  return result;
}

int d4flush_all() {
  auto& s = engine_state();
  // A failure is reported through the hook, whose window may itself wait
  // for a key and so come back here.
  if (!s.started || s.flushing) return r4success;
  s.flushing = true;
  int result = r4success;
  for (TableSlot& t : s.tables) {
    if (!t.in_use) continue;
    // Room made ahead by appends goes, so that a table at rest (the program
    // waiting for a key) is exactly as long as its records.
    if (!t.file.trim()) result = fail(E4::write, t.file_name);
    // What the user has confirmed is on the disk before the next key: the
    // records first, then the indexes that find them (a power cut between
    // leaves an index behind its table, which reindex repairs).
    if (!t.file.sync_written()) result = fail(E4::write, t.file_name);
    if (flush_indexes(t) < 0 || sync_indexes(t) < 0) result = r4error;
    // The program waits now: another may change the file meanwhile.
    t.found_unchanged = false;
  }
  s.flushing = false;
  return result;
}

int d4pick_table(int handle) {
  ensure_started();
  auto& s = engine_state();
  const int previous = s.selected;
  if (handle == -1) return previous;
  if (!table_at(handle)) return fail(E4::open, "table handle " + std::to_string(handle));
  s.selected = handle;
  return previous;
}

int d4close_table() {
  TableSlot* t = selected_table();
  if (!t) return r4error;
  auto& s = engine_state();
  const int handle = s.selected;
  int result = flush_pending(*t);
  if (commit_group(*t) < 0) result = r4error;
  // The table's records go to the disk while the indexes are written.
  if (t->date_stamped) t->file.start_sync();
  if (close_indexes(handle) < 0) result = r4error;
  t = table_at(handle);
  // Cut back to its records the room appends made ahead, then sync.
  if (!t->file.trim()) result = fail(E4::write, t->file_name);
  if (t->date_stamped && !t->file.sync()) result = fail(E4::write, t->file_name);
  s.tables[size_t(handle)] = TableSlot{};
  s.selected = -1;
  return result;
}
