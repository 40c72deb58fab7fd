// Moving through the selected table, in record order or in the order of its
// controlling index, and finding keys. A changed record is written before
// any move. A failure to write it has been reported by then, and the move
// goes on: a move that refused to happen would hold loops over the table in
// place for ever.
#include <charconv>
#include <cmath>
#include <cstdio>
#include <string_view>

#include "engine/dates.h"
#include "engine/table_registry.h"

namespace engine {
namespace {

// How many entries ahead of a forward walk its records are fetched.
constexpr int kFetchAhead = 4;

// Reads the record an index cursor returned and notes the cursor as standing
// at it.
int take_index_record(TableSlot& t, int handle, uint32_t recno) {
  IndexSlot& ix = engine_state().indexes[size_t(handle)];
  if (!index_cursor_ok(ix) || !index_record_ok(t, ix, recno) || read_record(t, long(recno)) < 0)
    return r4error;
  t.synced_index = handle;
  return r4success;
}

// A move that fails on a damaged index leaves the table past its end, so
// that a loop walking the table ends instead of meeting the damage again.
int settle(TableSlot& t, int rc) {
  if (rc == r4error) go_past_end(t);
  return rc;
}

int step_in_record_order(TableSlot& t, long n) {
  const long count = t.count();
  long target;
  if (t.at_end) {
    if (n > 0) return r4eof;
    target = count + 1 + n;
  } else {
    target = t.recno + n;
  }
  if (target > count) {
    go_past_end(t);
    return r4eof;
  }
  if (target < 1) {
    if (count == 0) {
      go_past_end(t);
      return r4bof;
    }
    if (read_record(t, 1) < 0) return r4error;
    t.at_start = true;
    return r4bof;
  }
  return read_record(t, target);
}

int step_in_index_order(TableSlot& t, int handle, long n) {
  IndexSlot& ix = engine_state().indexes[size_t(handle)];
  NdxFile& file = *ix.file;
  uint32_t r = 0;
  long remaining = n;
  if (t.at_end) {
    if (n > 0) return r4eof;
    r = file.last();
    if (r == 0) {
      if (!index_cursor_ok(ix)) return r4error;
      go_past_end(t);
      return r4bof;
    }
    remaining = n + 1;
  } else {
    const uint32_t here = sync_cursor(t, handle);
    t.synced_index = -1;
    if (here != uint32_t(t.recno)) {
      // The current record is missing from the index: the cursor already
      // stands on the record after it (or past the end).
      if (!index_cursor_ok(ix)) return r4error;
      if (n > 0) {
        if (here == 0) {
          go_past_end(t);
          return r4eof;
        }
        r = here;
        remaining = n - 1;
      } else if (here == 0) {
        r = file.last();
        if (r == 0) {
          go_past_end(t);
          return r4bof;
        }
        remaining = n + 1;
      }
    }
  }
  for (; remaining > 0; --remaining) {
    r = file.next();
    if (r == 0) {
      if (!index_cursor_ok(ix)) return r4error;
      go_past_end(t);
      return r4eof;
    }
  }
  if (n > 0) {
    // A walk in index order reads records all over the table: the one a
    // few steps on is fetched now, so that it is at hand when its turn comes.
    if (const uint32_t ahead = file.record_ahead(kFetchAhead); ahead != 0 && long(ahead) <= t.count())
      t.file.prefetch(t.offset_of(long(ahead)), t.header.record_length);
  }
  for (; remaining < 0; ++remaining) {
    r = file.prev();
    if (r == 0) {
      if (!index_cursor_ok(ix)) return r4error;
      r = file.first();
      if (r == 0) {
        go_past_end(t);
        return r4bof;
      }
      if (take_index_record(t, handle, r) < 0) return r4error;
      t.at_start = true;
      return r4bof;
    }
  }
  return take_index_record(t, handle, r);
}

int find_key(TableSlot& t, int handle, const std::vector<uint8_t>& key) {
  IndexSlot& ix = engine_state().indexes[size_t(handle)];
  bool exact = false;
  const uint32_t r = ix.file->seek(key, &exact);
  if (r == 0) {
    if (!index_cursor_ok(ix)) return r4error;
    go_past_end(t);
    return r4eof;
  }
  if (take_index_record(t, handle, r) < 0) return r4error;
  return exact ? r4success : r4after;
}

double text_number(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  double v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::fixed);
  (void)end;
  return ec == std::errc() && std::isfinite(v) ? v : 0;
}

// The table positioned for a find: pending changes written, the index known.
int find_index(TableSlot** t) {
  *t = selected_table();
  if (!*t) return r4error;
  flush_pending(**t);
  const int handle = ordering_index(**t);
  if (handle < 0) return fail(E4::index_missing, (*t)->file_name);
  return handle;
}

}  // namespace
}  // namespace engine

using namespace engine;

int d4first_record() {
  TableSlot* t = selected_table();
  if (!t) return r4error;
  flush_pending(*t);
  if (t->count() == 0) {
    go_past_end(*t);
    return r4eof;
  }
  if (t->controlling < 0) return read_record(*t, 1);
  const int h = t->controlling;
  const uint32_t r = engine_state().indexes[size_t(h)].file->first();
  if (r == 0) {
    if (!index_cursor_ok(engine_state().indexes[size_t(h)])) return settle(*t, r4error);
    go_past_end(*t);
    return r4eof;
  }
  return settle(*t, take_index_record(*t, h, r));
}

int d4last_record() {
  TableSlot* t = selected_table();
  if (!t) return r4error;
  flush_pending(*t);
  if (t->count() == 0) {
    go_past_end(*t);
    return r4eof;
  }
  if (t->controlling < 0) return read_record(*t, t->count());
  const int h = t->controlling;
  const uint32_t r = engine_state().indexes[size_t(h)].file->last();
  if (r == 0) {
    if (!index_cursor_ok(engine_state().indexes[size_t(h)])) return settle(*t, r4error);
    go_past_end(*t);
    return r4eof;
  }
  return settle(*t, take_index_record(*t, h, r));
}

int d4step(long n) {
  TableSlot* t = selected_quickly();
  if (!t) return r4error;
  flush_pending(*t);
  if (n == 0) {
    if (t->at_end) return r4eof;
    const int synced = t->synced_index;
    const int rc = read_record(*t, t->recno);
    t->synced_index = synced;
    return rc;
  }
  if (t->controlling < 0) return step_in_record_order(*t, n);
  return settle(*t, step_in_index_order(*t, t->controlling, n));
}

bool d4at_end() {
  TableSlot* t = selected_quickly();
  return !t || t->at_end;
}

bool d4at_start() {
  TableSlot* t = selected_table();
  return !t || t->at_start;
}

int d4goto_record(long n) {
  TableSlot* t = selected_table();
  if (!t) return r4error;
  flush_pending(*t);
  return read_record(*t, n);
}

int d4find_number(double key) {
  TableSlot* t = nullptr;
  const int h = find_index(&t);
  if (h < 0) return h;
  const IndexSlot& ix = engine_state().indexes[size_t(h)];
  if (ix.key_type != 'C') return settle(*t, find_key(*t, h, ndx_number_key(key)));
  // A character index searched with a number takes its digits.
  char digits[64];
  std::snprintf(digits, sizeof digits, "%.15g", key);
  return d4find_text(digits);
}

int d4find_text(const char* text) {
  TableSlot* t = nullptr;
  const int h = find_index(&t);
  if (h < 0) return h;
  const IndexSlot& ix = engine_state().indexes[size_t(h)];
  const std::string_view s = text ? text : "";
  switch (ix.key_type) {
    case 'C': {
      std::vector<uint8_t> key(size_t(ix.key_length), uint8_t(' '));
      for (size_t i = 0; i < key.size() && i < s.size(); ++i) key[i] = uint8_t(s[i]);
      return settle(*t, find_key(*t, h, key));
    }
    case 'D': return settle(*t, find_key(*t, h, ndx_number_key(double(date_to_days(s.substr(0, 8))))));
    default: return settle(*t, find_key(*t, h, ndx_number_key(text_number(s))));
  }
}
