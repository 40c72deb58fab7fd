// The field list and the edit form of a browse screen over a ledger-like
// table, as the benchmarks drive it: the columns' names on the heading row
// and each field under its name; the form one field a row.
#pragma once

#include <cstddef>
#include <vector>

#include "toolkit/g4.h"
#include "toolkit/w4.h"

namespace bench_browse {

struct Column {
  const char* name;
  int at;  // column of the screen
};

struct Layout {
  std::vector<Column> columns;
  std::vector<int> fields;  // the field handle of each column
};

inline Layout& layout() {
  static Layout l;
  return l;
}

inline int list_routine() {
  w4box_new(1, 0, 23, 79);
  w4edge_chars(kDoubleBorder, 7);
  w4heading(0, -1, " Browse Accounts Data ", 7);
  w4keep_image();
  w4show(-1);
  g4drop_fields(0);
  const Layout& l = layout();
  for (size_t i = 0; i < l.fields.size(); ++i) {
    w4text_at(1, l.columns[i].at, l.columns[i].name);
    g4data_field(-1, l.columns[i].at, l.fields[i]);
  }
  return w4make_current(-1);
}

inline int form_routine() {
  w4box_new(1, 0, 23, 78);
  w4edge_chars(kDoubleBorder, 7);
  w4heading(0, -1, " Enter or modify data ", 7);
  w4keep_image();
  w4show(-1);
  g4drop_fields(0);
  const Layout& l = layout();
  for (size_t i = 0; i < l.fields.size(); ++i) {
    w4text_at(static_cast<int>(i) + 2, 1, l.columns[i].name);
    g4data_field(static_cast<int>(i) + 2, 20, l.fields[i]);
  }
  return w4make_current(-1);
}

}  // namespace bench_browse
