/*
 * Builds the browse window from one table of columns, so that a heading and the field under it
 * share a column number.
 */
#include "ledger/accounts_list.h"

#include "data/status_lines.h"
#include "data/book_handles.h"
#include "toolkit/g4.h"
#include "toolkit/w4.h"

namespace {

struct ListColumn {
  int column;
  const char* heading;
  // A pointer to member, because the table is constexpr while the handle itself is read from
  // book_handles when the list is built.
  int BookHandles::*field;
  int display_width;  // 0: the field's own width
};

constexpr ListColumn kColumns[] = {
    {1, "Ref  ", &BookHandles::cashref2, 0},
    {8, "A/C ", &BookHandles::acc_no, 3},
    {12, "Rec", &BookHandles::bank_rec, 2},
    {15, "V", &BookHandles::vat_code, 0},
    {17, "Dr recd", &BookHandles::netrecd, 0},
    {26, " Vatrecd", &BookHandles::vatrecd, 0},
    {35, "Cr paid", &BookHandles::netpaid, 0},
    {44, " Vatpaid", &BookHandles::vatpaid, 0},
    {54, " Details", &BookHandles::details, 0},
    {70, "NL", &BookHandles::nl_no, 0},
    {74, "Per", &BookHandles::period, 0},
};

}  // namespace

int accounts_list() {
  const int window = w4box_new(1, 0, 23, 79);
  w4edge_chars(kDoubleBorder, attr::grey);
  w4heading(0, -1, " Browse Accounts Data ", attr::grey);
  w4keep_image();
  w4show(window);
  g4drop_fields(0);
  show_date_time();
  show_free_memory();
  for (const ListColumn& c : kColumns) {
    w4text_at(1, c.column, c.heading);
    g4data_field(-1, c.column, book_handles.*(c.field));
    // Names no field, so it follows the g4data_field call it belongs to. Rec, at column 12 and 2
    // wide, ends at 13, clear of V at 15.
    if (c.display_width > 0) g4sizes(0, c.display_width);
  }
  return w4make_current(-1);
}
