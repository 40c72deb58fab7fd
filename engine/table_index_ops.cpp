// The i4 operations: attaching, choosing, naming, creating and rebuilding
// the index files of the selected table.
#include <cerrno>
#include <cstring>

#include "engine/table_registry.h"

namespace engine {
namespace {

// Reports a bad handle itself, so callers only turn the null into their own neutral result: an
// empty string, a zero character or r4error.
IndexSlot* checked_index(int handle) {
  ensure_started();
  IndexSlot* ix = index_at(handle);
  if (!ix) fail(E4::index_missing, "index handle " + std::to_string(handle));
  return ix;
}

// NAME.NDX in the name's own folder, else beside the selected table.
std::string locate_index(const TableSlot& t, const char* name, std::string* shown, FileId* id) {
  std::string path = find_file(name, ".NDX", shown, id);
  // Only a bare name gets this second search; a name that carries a folder is looked for there and
  // nowhere else.
  if (path.empty() && folder_part(name).empty() && !folder_part(t.path).empty())
    path = find_file(folder_part(t.path) + name, ".NDX", shown, id);
  return path;
}

}  // namespace
}  // namespace engine

using namespace engine;

// Returns the index handle. An index attached already gives back its old handle and leaves the
// controlling index as it was; only a fresh open makes the index controlling.
int i4attach(const char* name) {
  TableSlot* t = selected_table();
  if (!t) return r4error;
  if (!name || !*name) return fail(E4::open, "(no index name)");
  const int table = engine_state().selected;
  std::string shown;
  FileId id;
  const std::string path = locate_index(*t, name, &shown, &id);
  // Attached already: by its name first, which asks nothing of the disk.
  std::vector<std::string_view> attached;
  // Paths are collected in the order of t->indexes, so a position in one list is the same position
  // in the other; the lookup by file identity below relies on that.
  for (int h : t->indexes) {
    const IndexSlot& ix = engine_state().indexes[size_t(h)];
    if (ix.name == shown) return h;
    attached.push_back(ix.path);
  }
  if (!path.empty())
    if (const int same = same_file_among(id, attached); same >= 0) return t->indexes[size_t(same)];
  if (path.empty()) {
    const std::string beside = folder_part(name).empty() ? folder_part(t->path) + name : name;
    return fail(E4::open, not_found_detail(beside, ".NDX"));
  }
  // An index joining a locked table is locked too, and the open fails if that lock cannot be had.
  const bool lock = t->lock.held();
  const int h = open_index(table, path, lock);
  if (h < 0) return h;
  t = table_at(table);
  t->controlling = h;
  // No cursor stands at the current record yet; -1 makes the next step in index order seek the
  // record's key first.
  t->synced_index = -1;
  return h;
}

// The selected table's indexes come first, so when two tables have an index of the same name, the
// selected one's wins. Names are compared without folders, and finding nothing is no error.
int i4find_open(const char* name) {
  ensure_started();
  if (!name) return -1;
  std::string shown;
  find_file(name, ".NDX", &shown);
  auto& s = engine_state();
  if (TableSlot* t = table_at(s.selected)) {
    for (int h : t->indexes)
      if (s.indexes[size_t(h)].name == shown) return h;
  }
  for (size_t h = 0; h < s.indexes.size(); ++h)
    if (s.indexes[h].in_use && s.indexes[h].name == shown) return int(h);
  return -1;
}

int i4make_current(int index) {
  TableSlot* t = selected_table();
  if (!t) return r4error;
  const int previous = t->controlling;
  // -1 selects record order for moves, though finds then still use the first attached index
  // (ordering_index).
  if (index != -1) {
    IndexSlot* ix = index_at(index);
    if (!ix || ix->table != engine_state().selected)
      return fail(E4::index_missing, "index handle " + std::to_string(index));
  }
  t->controlling = index;
  t->synced_index = -1;
  return previous;
}

int i4current() {
  TableSlot* t = selected_table();
  return t ? t->controlling : -1;
}

std::vector<int> i4open_list() {
  TableSlot* t = selected_table();
  return t ? t->indexes : std::vector<int>{};
}

// The text belongs to the index slot and does not outlast the closing of the index, which resets
// the slot.
const char* i4name(int index) {
  IndexSlot* ix = checked_index(index);
  return ix ? ix->name.c_str() : "";
}

char i4key_type(int index) {
  IndexSlot* ix = checked_index(index);
  return ix ? ix->key_type : '\0';
}

const char* i4expression(int index) {
  IndexSlot* ix = checked_index(index);
  return ix ? ix->file->header().expression.c_str() : "";
}

int i4rebuild(int index) {
  TableSlot* t = selected_table();
  if (!t) return r4error;
  const int table = engine_state().selected;
  // Keys are read straight from the table file, so a changed record still in memory has to be
  // written first.
  flush_pending(*t);  // a failure is reported; the rebuild reads the file as it is
  if (index != -1) {
    IndexSlot* ix = checked_index(index);
    if (!ix) return r4error;
    if (ix->table != table) return fail(E4::index_missing, ix->name);
    return rebuild_index(index);
  }
  return rebuild_indexes(table);
}

namespace engine {
namespace {

// Makes NAME.NDX for the selected table from `expression`, fills it from the
// records and opens it. `replace`: whatever stands under the name (a damaged
// file, an index on another key) is replaced, by a new file written beside
// it and renamed over it, so that an interruption leaves one or the other.
int make_index(const char* name, const char* expression, bool unique, bool replace) {
  TableSlot* t = selected_table();
  if (!t) return r4error;
  if (!name || !*name) return fail(E4::create, "(no index name)");
  const int table = engine_state().selected;
  std::string shown;
  const std::string present = find_file(name, ".NDX", &shown);
  std::string folder = folder_part(name);
  if (folder.empty()) folder = folder_part(t->path);
  const std::string path = replace && !present.empty() ? present : folder + shown;
  // Checked over the open indexes of all tables, since an open one would go on using the file
  // being replaced.
  if (replace && i4find_open(name) >= 0) return fail(E4::create, shown + ": the index is open");

  Expr expr;
  std::string why;
  if (!expr.compile(expression ? expression : "", t->header.fields, &why))
    return fail(E4::expression, shown + ": " + why);
  const bool numeric = expr.result_type() != ExprType::character;
  if (expr.result_type() == ExprType::logical) return fail(E4::expression, shown + ": logical key");
  // Dates count as numeric here: a date key takes 8 bytes, a character expression of width 20
  // takes 20. open_index refuses a numeric index of any other length.
  const int key_length = numeric ? 8 : expr.result_width();
  if (key_length < 1 || key_length > 100)
    return fail(E4::expression, shown + ": key length " + std::to_string(key_length));
  {
    const std::string made = replace ? path + ".NEW" : path;
    std::unique_ptr<NdxFile> file;
    NdxStatus st = NdxFile::create(made, expr.source(), numeric, key_length, unique, &file, replace);
    if (!st.ok) return fail(E4::create, st.message.empty() ? shown : st.message);
    NdxStatus fl = file->flush();
    // The new file is closed before it is renamed and opened again under its final path.
    file.reset();
    if (!fl.ok) return fail(E4::write, fl.message);
    if (replace && !dbf_replace_file(made, path)) {
      dbf_remove_file(made);
      return fail(E4::remove, shown + ": " + std::strerror(errno));
    }
  }
  if (flush_pending(*t) < 0) return r4error;
  const int h = open_index(table, path, t->lock.held());
  if (h < 0) return h;
  // The index was created without keys; this fills it. On failure it stays attached but does not
  // become controlling.
  if (rebuild_index(h) < 0) return r4error;
  t = table_at(table);
  t->controlling = h;
  t->synced_index = -1;
  return h;
}

}  // namespace
}  // namespace engine

int i4create(const char* name, const char* expression, bool unique) {
  return make_index(name, expression, unique, false);
}

// The remade index is never unique, whatever the replaced one was.
int i4remake(const char* name, const char* expression) {
  return make_index(name, expression, false, true);
}
