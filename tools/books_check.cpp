#include "tools/books_check.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <system_error>

#include "data/book_files.h"
#include "engine/d4.h"
#include "engine/dbf_file.h"
#include "engine/dbf_header.h"
#include "engine/expr.h"
#include "engine/field_desc.h"
#include "engine/ndx.h"
#include "tools/books_index_definition.h"

namespace {

// A damaged index can be wrong for every record; a few faults say enough.
constexpr size_t kFaultsShownPerFile = 12;

std::string upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// The name under which a book file is on disk (any case), or "" if absent.
std::string file_on_disk(const std::string& name) {
  for (const std::string& present : book_files_present()) {
    if (upper(present) == name) return present;
  }
  return "";
}

class FaultList {
 public:
  explicit FaultList(books_check_result* result) : result_(result) {}
  void add(const std::string& file, std::string what) {
    // The index layer's messages name their file already.
    if (what.starts_with(file + ": ")) what.erase(0, file.size() + 2);
    size_t& shown = shown_per_file_[file];
    if (shown >= kFaultsShownPerFile) {
      ++result_->faults_left_out;
      return;
    }
    ++shown;
    result_->faults.push_back({file, std::move(what)});
  }

 private:
  books_check_result* result_;
  std::map<std::string, size_t> shown_per_file_;
};


std::string show_key(const engine::NdxFile& ndx, const std::vector<uint8_t>& key) {
  if (ndx.header().numeric) {
    if (key.size() != 8) return "a key of " + std::to_string(key.size()) + " bytes";
    char text[64];
    std::snprintf(text, sizeof text, "%.15g", engine::ndx_key_number(key));
    return text;
  }
  return "'" + std::string(key.begin(), key.end()) + "'";
}

// One index being checked: the file, its compiled expression, and a
// fingerprint of the entries its records call for: the sum of a hash of
// each (key, record) pair, which does not depend on the order the pairs come
// in. The tree's entries give the same sum and count exactly when (but for a
// chance of one in 2^64) they are those pairs, each once; only then is
// nothing kept per record, so the check of a large ledger needs no memory
// for it. When they differ, a second pass names the faults.
struct IndexUnderCheck {
  std::string file;  // "PLX33.NDX"
  std::unique_ptr<engine::NdxFile> ndx;
  engine::Expr expression;
  size_t key_length = 0;
  uint64_t expected_sum = 0;
  uint64_t expected_count = 0;
};

uint64_t mixed(uint64_t x) {
  x ^= x >> 30;
  x *= 0xbf58476d1ce4e5b9ULL;
  x ^= x >> 27;
  x *= 0x94d049bb133111ebULL;
  return x ^ (x >> 31);
}

// The hash of one entry, summed into the fingerprint.
uint64_t entry_hash(std::span<const uint8_t> key, uint32_t record) {
  uint64_t h = mixed(record + 0x9e3779b97f4a7c15ULL * (key.size() + 1));
  size_t i = 0;
  for (; i + 8 <= key.size(); i += 8) {
    uint64_t word = 0;
    std::memcpy(&word, key.data() + i, 8);
    h = mixed(h ^ word);
  }
  uint64_t rest = 0;
  std::memcpy(&rest, key.data() + i, key.size() - i);
  return mixed(h ^ rest ^ 0x5851f42d4c957f2dULL);
}

void encode_key(const IndexUnderCheck& index, const engine::ExprValue& value, std::vector<uint8_t>* key) {
  if (index.ndx->header().numeric) {
    *key = engine::ndx_number_key(value.number);
    return;
  }
  key->assign(index.key_length, ' ');
  std::copy_n(value.text.begin(), std::min(value.text.size(), index.key_length), key->begin());
}

// Record `n` of the selected table laid out as the definition's fields (the
// layout the key expressions were compiled for) into `record`; false when it
// cannot be read.
bool read_in_layout(long n, const std::vector<int>& handles, const std::vector<engine::FieldDesc>& fields,
                    std::vector<uint8_t>* record) {
  if (d4goto_record(n) < 0) return false;
  (*record)[0] = d4is_deleted() ? '*' : ' ';
  for (size_t i = 0; i < fields.size(); ++i) {
    const std::string_view text = f4as_text(handles[i]);
    const size_t width = static_cast<size_t>(fields[i].width);
    auto out = record->begin() + fields[i].offset;
    std::fill_n(out, width, ' ');
    std::copy_n(text.begin(), std::min(text.size(), width), out);
  }
  return true;
}

// Opens an index and prepares it for the record pass; false (with the fault
// noted) when it cannot be checked against the records.
bool prepare_index(const book_table& table, const book_index& definition,
                   const std::vector<engine::FieldDesc>& fields, FaultList* faults,
                   IndexUnderCheck* index) {
  index->file = definition.name + ".NDX";
  const std::string path = file_on_disk(index->file);
  if (path.empty()) {
    faults->add(index->file, "missing");
    return false;
  }
  const engine::NdxStatus opened = engine::NdxFile::open(path, &index->ndx);
  if (!opened.ok) {
    faults->add(index->file, opened.message);
    return false;
  }
  const engine::NdxHeader& header = index->ndx->header();
  bool ok = true;
  if (const std::string differs = books_index_difference(header, definition, table); !differs.empty()) {
    faults->add(index->file, differs);
    ok = false;
  }
  std::string error;
  if (!index->expression.compile(header.expression, fields, &error)) {
    faults->add(index->file, "key expression '" + header.expression + "': " + error);
    return false;
  }
  const bool numeric_result = index->expression.result_type() != engine::ExprType::character;
  if (numeric_result != header.numeric) {
    faults->add(index->file, "key expression '" + header.expression +
                                 "' does not give the index's key type");
    ok = false;
  }
  index->key_length = header.numeric ? 8 : header.key_length;
  if (!header.numeric && static_cast<int>(header.key_length) != index->expression.result_width()) {
    faults->add(index->file, "key length " + std::to_string(header.key_length) +
                                 " but the expression gives " +
                                 std::to_string(index->expression.result_width()) + " characters");
    ok = false;
  }
  return ok;
}

// Compares the index's entries with the keys its records give: their
// fingerprints first, then, when those differ, entry by entry.
void compare_entries(IndexUnderCheck& index, long records, const std::vector<int>& handles,
                     const std::vector<engine::FieldDesc>& fields, size_t record_length, FaultList* faults) {
  uint64_t sum = 0, count = 0;
  const engine::NdxStatus walked = index.ndx->check_each([&](std::span<const uint8_t> key, uint32_t record) {
    sum += entry_hash(key, record);
    ++count;
  });
  if (!walked.ok) {
    faults->add(index.file, walked.message);
    return;
  }
  if (sum == index.expected_sum && count == index.expected_count) return;

  // Something is wrong: every entry against its record.
  std::vector<char> seen(static_cast<size_t>(records) + 1, 0);
  std::vector<uint8_t> record(record_length, ' ');
  std::vector<uint8_t> expected;
  bool unreadable = false;
  index.ndx->check_each([&](std::span<const uint8_t> key_span, uint32_t number) {
    const std::vector<uint8_t> key(key_span.begin(), key_span.end());
    if (number == 0 || number > static_cast<uint64_t>(records)) {
      faults->add(index.file, "entry for record " + std::to_string(number) + ", beyond the table's " +
                                  std::to_string(records) + " records");
      return;
    }
    if (seen[number]) {
      faults->add(index.file, "record " + std::to_string(number) + " is listed more than once");
      return;
    }
    seen[number] = 1;
    if (unreadable) return;
    if (!read_in_layout(static_cast<long>(number), handles, fields, &record)) {
      unreadable = true;
      return;
    }
    encode_key(index, index.expression.evaluate(record), &expected);
    if (key.size() != expected.size() || index.ndx->compare(key, expected) != 0) {
      faults->add(index.file, "record " + std::to_string(number) + " is listed under " +
                                  show_key(*index.ndx, key) + " but its key is " +
                                  show_key(*index.ndx, expected));
    }
  });
  for (long record_number = 1; record_number <= records; ++record_number) {
    if (!seen[static_cast<size_t>(record_number)]) {
      faults->add(index.file, "record " + std::to_string(record_number) + " is missing");
    }
  }
}

// The fields of the definition, checked against the open table; fills the
// descriptions that compile key expressions over a record laid out in the
// definition's order.
bool check_fields(const book_table& table, FaultList* faults, std::vector<int>* handles,
                  std::vector<engine::FieldDesc>* fields) {
  const std::string file = table.name + ".DBF";
  bool ok = true;
  int offset = 1;
  for (const d4field_def& def : table.fields) {
    const int handle = f4ref(def.name.c_str());
    handles->push_back(handle);
    fields->push_back({def.name, def.type, def.width, def.decimals, offset});
    offset += def.width;
    if (handle < 0) {
      faults->add(file, "field " + def.name + " is missing");
      ok = false;
      continue;
    }
    if (f4type(handle) != def.type || f4size(handle) != def.width ||
        f4decimals(handle) != def.decimals) {
      faults->add(file, "field " + def.name + " is " + std::string(1, f4type(handle)) + " " +
                            std::to_string(f4size(handle)) + "," +
                            std::to_string(f4decimals(handle)) + ", the ledger needs " +
                            std::string(1, def.type) + " " + std::to_string(def.width) + "," +
                            std::to_string(def.decimals));
      ok = false;
    }
  }
  return ok;
}

std::string describe(const engine::FieldDesc& field) {
  return field.name + " (" + std::string(1, field.type) + " " + std::to_string(field.width) + "," +
         std::to_string(field.decimals) + ")";
}

// The table's header as its file holds it; false (with the fault noted) when
// it cannot be read.
bool read_header(const std::string& file, const std::string& path, FaultList* faults,
                 engine::DbfHeader* header) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> head(std::min<uintmax_t>(ec ? 0 : size, 0xFFFF));
  if (ec || !in.read(reinterpret_cast<char*>(head.data()), static_cast<std::streamsize>(head.size()))) {
    faults->add(file, "cannot read its header");
    return false;
  }
  if (const std::string bad = engine::dbf_parse_header(head, size, header); !bad.empty()) {
    faults->add(file, bad);
    return false;
  }
  return true;
}

// Fields the file holds beyond the definition, or in another order, make
// another record layout: said as such, not as bytes out of place.
bool check_layout(const book_table& table, const engine::DbfHeader& header, FaultList* faults) {
  const std::string file = table.name + ".DBF";
  bool ok = true;
  std::vector<std::string> extra;
  for (const engine::FieldDesc& field : header.fields) {
    const bool defined = std::any_of(table.fields.begin(), table.fields.end(),
                                     [&](const d4field_def& def) { return def.name == field.name; });
    if (!defined) extra.push_back(describe(field));
  }
  for (const std::string& field : extra) {
    faults->add(file, "field " + field + " is not one of the books' fields: the records are " +
                          std::to_string(header.record_length) + " bytes, the books' " +
                          std::to_string(book_record_length(table)));
    ok = false;
  }
  if (extra.empty() && header.fields.size() == table.fields.size()) {
    for (size_t i = 0; i < table.fields.size(); ++i) {
      if (header.fields[i].name == table.fields[i].name) continue;
      faults->add(file, "field " + std::to_string(i + 1) + " is " + header.fields[i].name +
                            ", the books define " + table.fields[i].name + " there");
      ok = false;
      break;
    }
  }
  return ok;
}

// A table file holds its header, then the records, then perhaps the
// end-of-file byte 0x1A.
void check_length(const book_table& table, const engine::DbfHeader& header, const std::string& path,
                  long records, FaultList* faults) {
  const std::string file = table.name + ".DBF";
  std::error_code ec;
  const auto size = static_cast<long long>(std::filesystem::file_size(path, ec));
  if (ec) {
    faults->add(file, "cannot read its length");
    return;
  }
  const long long record_length = header.record_length;
  const long long needed = header.header_length + records * record_length;
  if (size < needed) {
    faults->add(file, "the header counts " + std::to_string(records) + " records but the file is " +
                          std::to_string(size) + " bytes, " + std::to_string(needed) + " needed");
  } else if (size - needed == record_length + 1) {
    faults->add(file, "an unfinished record stands after its " + std::to_string(records) +
                          " records (an append cut off before it was counted): the next record "
                          "added takes its place");
  } else if (size - needed > record_length + 1) {
    faults->add(file, "the file holds " + std::to_string(size - needed) +
                          " bytes beyond the " + std::to_string(records) +
                          " records its header counts");
  }
}

// The records of a table file read straight from it, many at a time, when
// its header lays the fields out exactly as the definition does.
class RawRecords {
 public:
  RawRecords(const std::string& path, const std::vector<engine::FieldDesc>& fields, size_t record_length)
      : record_length_(record_length) {
    if (!file_.open(path)) return;
    const int64_t size = file_.size();
    std::vector<uint8_t> head(static_cast<size_t>(std::clamp<int64_t>(size, 0, kHeadBytes)));
    engine::DbfHeader header;
    if (!file_.read_at(0, head) || !engine::dbf_parse_header(head, static_cast<uint64_t>(size), &header).empty()) return;
    if (header.record_length != record_length || header.fields.size() != fields.size()) return;
    for (size_t i = 0; i < fields.size(); ++i) {
      if (header.fields[i].offset != fields[i].offset || header.fields[i].width != fields[i].width) return;
    }
    header_length_ = header.header_length;
    usable_ = true;
  }
  // The records from `first` on (at most up to `last`) into *chunk; false at
  // the end or when they cannot be read so.
  bool read(long first, long last, std::span<const uint8_t>* chunk) {
    if (!usable_ || first > last) return false;
    const long n = std::min<long>(last - first + 1, long(std::max<size_t>(1, kChunkBytes / record_length_)));
    buffer_.resize(static_cast<size_t>(n) * record_length_);
    const uint64_t offset = header_length_ + static_cast<uint64_t>(first - 1) * record_length_;
    if (!file_.read_at(offset, buffer_)) return usable_ = false;
    *chunk = buffer_;
    return true;
  }

 private:
  static constexpr int64_t kHeadBytes = 65536;
  static constexpr size_t kChunkBytes = 1 << 16;
  engine::DbfFile file_;
  size_t record_length_;
  uint64_t header_length_ = 0;
  bool usable_ = false;
  std::vector<uint8_t> buffer_;
};

void check_table(const book_table& table, FaultList* faults, books_check_result* result) {
  const std::string file = table.name + ".DBF";
  const std::string path = file_on_disk(file);
  if (path.empty()) {
    faults->add(file, "missing");
    for (const book_index& index : table.indexes) {
      if (file_on_disk(index.name + ".NDX").empty()) faults->add(index.name + ".NDX", "missing");
    }
    return;
  }
  if (d4open_table(table.name.c_str()) < 0) {
    faults->add(file, "the engine cannot open it; its indexes were not checked");
    return;
  }
  std::vector<int> handles;
  std::vector<engine::FieldDesc> fields;
  engine::DbfHeader header;
  bool fields_ok = check_fields(table, faults, &handles, &fields);
  if (!read_header(file, path, faults, &header) || !check_layout(table, header, faults))
    fields_ok = false;
  const long records = d4record_count();
  result->records += std::max(records, 0L);
  if (fields_ok && records >= 0) check_length(table, header, path, records, faults);

  std::vector<IndexUnderCheck> indexes;
  for (const book_index& definition : table.indexes) {
    IndexUnderCheck index;
    if (prepare_index(table, definition, fields, faults, &index) && fields_ok)
      indexes.push_back(std::move(index));
  }

  // One pass over the records gives every index its fingerprint.
  const size_t record_length = static_cast<size_t>(book_record_length(table));
  if (!indexes.empty()) {
    std::vector<uint8_t> key;
    auto add = [&](std::span<const uint8_t> record, long n) {
      for (IndexUnderCheck& index : indexes) {
        key.resize(index.key_length);
        if (!index.expression.field_key(record, key)) encode_key(index, index.expression.evaluate(record), &key);
        index.expected_sum += entry_hash(key, static_cast<uint32_t>(n));
        ++index.expected_count;
      }
    };
    // Records as they lie in the file, many at a read, when the table is laid
    // out as the definition; else (and from a read that fails on) one at a
    // time through the engine, each laid out so.
    long n = 1;
    RawRecords raw(path, fields, record_length);
    for (std::span<const uint8_t> chunk; n <= records && raw.read(n, records, &chunk);) {
      for (size_t at = 0; at < chunk.size(); at += record_length, ++n) add(chunk.subspan(at, record_length), n);
    }
    std::vector<uint8_t> record(record_length, ' ');
    for (; n <= records; ++n) {
      if (!read_in_layout(n, handles, fields, &record)) {
        faults->add(file, "record " + std::to_string(n) + " cannot be read");
        indexes.clear();
        break;
      }
      add(record, n);
    }
  }
  for (IndexUnderCheck& index : indexes) compare_entries(index, records, handles, fields, record_length, faults);
  d4close_table();
}

}  // namespace

books_check_result books_check() {
  books_check_result result;
  FaultList faults(&result);
  for (const book_table& table : book_tables()) check_table(table, &faults, &result);
  return result;
}
