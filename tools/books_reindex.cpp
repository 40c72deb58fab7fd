#include "tools/books_reindex.h"

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "data/book_files.h"
#include "engine/d4.h"
#include "engine/ndx.h"
#include "tools/books_index_definition.h"

namespace {

// The name under which a book file is on disk (any case), or "" if absent.
std::string file_on_disk(const std::string& file) {
  for (const std::string& present : book_files_present()) {
    std::string name = present;
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (name == file) return present;
  }
  return "";
}

// Why an index file cannot be rebuilt from what it holds: it does not open,
// or its header is not the books' definition of it. "" when it can.
std::string unusable_because(const std::string& path, const book_index& index,
                             const book_table& table) {
  std::unique_ptr<engine::NdxFile> ndx;
  const engine::NdxStatus opened = engine::NdxFile::open(path, &ndx);
  if (!opened.ok) {
    std::string why = opened.message;
    if (why.starts_with(path + ": ")) why.erase(0, path.size() + 2);
    return why;
  }
  return books_index_difference(ndx->header(), index, table);
}

// Reindexing writes every index file and a new one beside each: the books
// and their folder must be writable. The reason they are not, or "".
std::string read_only_because(const book_table& table) {
  std::vector<std::string> files = {table.name + ".DBF"};
  for (const book_index& index : table.indexes) files.push_back(index.name + ".NDX");
  for (const std::string& file : files) {
    const std::string path = file_on_disk(file);
    if (path.empty()) continue;
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd >= 0) {
      ::close(fd);
      continue;
    }
    if (errno == EACCES || errno == EROFS || errno == EPERM)
      return file + " cannot be written (" + std::strerror(errno) + ")";
  }
  if (::access(".", W_OK) != 0) return std::string("their folder cannot be written (") +
                                        std::strerror(errno) + ")";
  return "";
}

void reindex_table(const book_table& table, books_reindex_result* result) {
  const std::string file = table.name + ".DBF";
  if (file_on_disk(file).empty()) {
    result->faults.push_back({file, "missing"});
    return;
  }
  if (const std::string why = read_only_because(table); !why.empty()) {
    result->faults.push_back({file, "the books are read-only: " + why + "; nothing was rebuilt"});
    return;
  }
  if (d4open_table(table.name.c_str()) < 0) {
    result->faults.push_back({file, "the engine cannot open it"});
    return;
  }
  // Every index that opens as the books define it is rebuilt first, all
  // together (their new files written, synced and put in place as one);
  // then those missing or keyed otherwise are made anew.
  std::vector<int> to_rebuild;
  std::vector<std::pair<const book_index*, std::string>> to_make;  // and why ("": missing)
  for (const book_index& index : table.indexes) {
    const std::string ndx = index.name + ".NDX";
    const std::string path = file_on_disk(ndx);
    if (path.empty()) {
      to_make.emplace_back(&index, "");
      continue;
    }
    // An index that does not open, or is keyed otherwise than the books
    // define, is made anew from the definition: the records are all in the
    // table, and the programs rely on the defined order.
    std::string why = unusable_because(path, index, table);
    if (why.empty()) {
      const int handle = i4attach(index.name.c_str());
      if (handle >= 0) {
        to_rebuild.push_back(handle);
        continue;
      }
      why = "the engine cannot open it";
    }
    to_make.emplace_back(&index, why);
  }
  if (!to_rebuild.empty() && i4rebuild(-1) < 0) {
    // Each alone again, so that the fault names the index that fails.
    for (const int handle : to_rebuild) {
      if (i4rebuild(handle) < 0) result->faults.push_back({i4name(handle), "rebuilding it failed"});
    }
  }
  for (const auto& [index, why] : to_make) {
    const std::string ndx = index->name + ".NDX";
    if (why.empty()) {
      if (i4create(index->name.c_str(), index->expression.c_str()) < 0) {
        result->faults.push_back({ndx, "was missing and cannot be made"});
      } else {
        result->notes.push_back(ndx + " was missing: made from key " + index->expression);
      }
    } else if (i4remake(index->name.c_str(), index->expression.c_str()) < 0) {
      result->faults.push_back({ndx, why + "; it cannot be made anew"});
    } else {
      result->notes.push_back(ndx + ": " + why + ": made anew from key " + index->expression);
    }
  }
  d4close_table();
}

}  // namespace

books_reindex_result books_reindex() {
  books_reindex_result result;
  for (const book_table& table : book_tables()) reindex_table(table, &result);
  return result;
}
