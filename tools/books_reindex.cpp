#include "tools/books_reindex.h"

#include <cctype>

#include "data/book_files.h"
#include "engine/d4.h"

namespace {

bool index_file_present(const std::string& file) {
  for (std::string present : book_files_present()) {
    for (char& c : present) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (present == file) return true;
  }
  return false;
}

void reindex_table(const book_table& table, books_reindex_result* result) {
  const std::string file = table.name + ".DBF";
  if (!index_file_present(file)) {
    result->faults.push_back({file, "missing"});
    return;
  }
  if (d4open_table(table.name.c_str()) < 0) {
    result->faults.push_back({file, "the engine cannot open it"});
    return;
  }
  bool ok = true;
  for (const book_index& index : table.indexes) {
    const std::string ndx = index.name + ".NDX";
    if (!index_file_present(ndx)) {
      if (i4create(index.name.c_str(), index.expression.c_str()) < 0) {
        result->faults.push_back({ndx, "was missing and cannot be made"});
        ok = false;
      } else {
        result->notes.push_back(ndx + " was missing: made from key " + index.expression);
      }
    } else if (i4attach(index.name.c_str()) < 0) {
      result->faults.push_back({ndx, "the engine cannot open it: left as it is"});
      ok = false;
    }
  }
  // Only a table whose every index is open is rebuilt: rebuilding the others
  // would still leave the books unusable, and a damaged file deserves a look
  // before anything writes over it.
  if (ok && i4rebuild(-1) < 0) result->faults.push_back({file, "rebuilding its indexes failed"});
  d4close_table();
}

}  // namespace

books_reindex_result books_reindex() {
  books_reindex_result result;
  for (const book_table& table : book_tables()) reindex_table(table, &result);
  return result;
}
