// The entry-field pool and the windows' field chains.
#include "toolkit/field_pool.h"

#include <vector>

#include "toolkit/g4.h"
#include "toolkit/window_pool.h"

namespace toolkit {
namespace {

std::vector<FieldRecord>& pool() {
  static std::vector<FieldRecord> fields;
  return fields;
}

// Holds the outcome of the latest take until the next one, unless a refused add or a pool reset
// changes it in between.
bool last_take_failed = false;

int take(int window);

}  // namespace

// Wraps take so that each of its early returns also sets the flag.
int field_take(int window) {
  const int handle = take(window);
  last_take_failed = handle < 0;
  return handle;
}

bool field_last_take_failed() { return last_take_failed; }

void field_note_refused() { last_take_failed = true; }

namespace {

int take(int window) {
  // Tested before pool_take, so an unknown window uses up no record.
  if (!window_is_live(window)) return -1;
  auto& fields = pool();
  const int handle = pool_take(fields, kFieldPoolFirst, kFieldPoolGrowth);
  if (handle < 0) return -1;
  WindowRecord& w = window_at(window);
  // Bound only after pool_take, which may grow the vector and move its records.
  FieldRecord& f = fields[static_cast<size_t>(handle)];
  f.window = static_cast<int16_t>(window);
  f.attribute = w.field_attribute;
  f.previous = w.last_field;
  // Links behind the last field if there is a live one; otherwise the new field starts the chain.
  // Adding 4 and then 7 to an empty window gives first 4, last 7, and 4's next is 7.
  if (w.last_field >= 0 && field_is_live(w.last_field))
    fields[static_cast<size_t>(w.last_field)].next = static_cast<int16_t>(handle);
  else
    w.first_field = static_cast<int16_t>(handle);
  w.last_field = static_cast<int16_t>(handle);
  return handle;
}

}  // namespace

bool field_is_live(int field) {
  const auto& fields = pool();
  return field >= 0 && field < static_cast<int>(fields.size()) &&
         fields[static_cast<size_t>(field)].live;
}

FieldRecord& field_at(int field) { return pool()[static_cast<size_t>(field)]; }

void field_release_window(int window) {
  auto& fields = pool();
  // Walk the pool rather than the chain, so that a damaged chain can
  // neither loop nor leave records behind.
  for (FieldRecord& f : fields)
    if (f.live && f.window == window) f = FieldRecord{};
  // The records are freed even when the window itself is already gone; only its chain ends need a
  // live window.
  if (window_is_live(window)) {
    WindowRecord& w = window_at(window);
    w.first_field = w.last_field = -1;
  }
}

void field_pool_reset() {
  last_take_failed = false;
  pool().clear();
  // clear alone keeps the capacity, which field_pool_capacity reports; this asks for it to be
  // given up too.
  pool().shrink_to_fit();
}

int field_pool_capacity() { return static_cast<int>(pool().capacity()); }

}  // namespace toolkit

void g4release_window_fields(int window) { toolkit::field_release_window(window); }
