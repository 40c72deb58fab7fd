// The browse and edit screen's boxes: the record number command, find, and
// help.
#include <exception>
#include <string>

#include "engine/d4.h"
#include "platform/keyboard.h"
#include "toolkit/g4.h"
#include "toolkit/v4_screen.h"
#include "toolkit/w4.h"

namespace toolkit {
namespace {

constexpr int kBoxBorderAttribute = 7;
constexpr int kBoxTitleAttribute = 112;
// Used for both the text buffer and the field sizes in v4_find, which have to agree.
constexpr int kFindLength = 24;

// A double-bordered box with an under buffer, shown; taken down and
// disposed of when the object goes, the previous window current again. When
// the box goes because of an exception (a test's keys ran out) it is only
// disposed of, so that the screen stays as it was for reading.
class Box {
 public:
  // previous_ is declared before window_, so it is initialized first and notes the current window
  // before w4box_new can change it. If no window could be made, nothing is drawn and ok() returns
  // false.
  Box(int top, int left, int bottom, int right, const char* title)
      : previous_(w4make_current(-1)),
        window_(w4box_new(top, left, bottom, right)),
        exceptions_(std::uncaught_exceptions()) {
    if (window_ < 0) return;
    w4edge_chars(kDoubleBorder, kBoxBorderAttribute);
    w4heading(0, -1, title, kBoxTitleAttribute);
    // Asked for before w4show, while the screen under the box is still intact.
    w4save_under();
    w4show(window_);
  }
  ~Box() {
    if (w4is_window(window_)) {
      // The count is compared with the one at construction, so a box made while another exception
      // is already unwinding still counts as ending normally.
      if (std::uncaught_exceptions() == exceptions_) w4take_down(window_);
      w4dispose(window_);
    }
    if (w4is_window(previous_)) w4make_current(previous_);
  }
  // A copy would dispose of the same window twice.
  Box(const Box&) = delete;
  Box& operator=(const Box&) = delete;
  bool ok() const { return window_ >= 0; }

 private:
  int previous_;
  int window_;
  int exceptions_;
};

// Text of blanks alone has no last nonblank character and becomes empty. "AB  " has its last at 1,
// so it is erased from 2 on.
std::string without_trailing_blanks(std::string text) {
  const size_t last = text.find_last_not_of(' ');
  text.erase(last == std::string::npos ? 0 : last + 1);
  return text;
}

}  // namespace

// Offers the current record's number for editing and moves to what was entered. The range check
// comes before the move, so a refused number leaves the table and the rows as they were.
int v4_record_command(int) {
  V4Screen& s = v4_screen();
  v4_close_menus();
  long number = s.current > 0 ? s.current : 0;
  const long count = d4record_count();
  int key = 0;
  {
    // The inner scope takes the box down before the rows are redrawn. number is declared outside
    // it because the field edits it through its address and it is read afterwards.
    Box box(9, 20, 14, 58, " Record Number Command ");
    if (!box.ok()) return 0;
    w4text_at(1, 2, "Enter Record Number: ");
    g4long_field(1, w4col_now(), &number);
    w4text_at(2, 2, "Records in Database:");
    w4long_at(2, w4col_now(), count, 9);
    key = g4run_form();
  }
  // With 50 records, 0 and 51 are both refused. An empty table has a count of 0, so it refuses
  // every number.
  if (key == key::esc || number < 1 || number > count) {
    v4_place_cursor();
    return 0;
  }
  // The table has records, since the number passed the check, yet none is current. The order is
  // changed before the move so that the rows follow record numbers.
  if (s.current <= 0) {
    w4notice(" Message ", {"To display a record, there will be an immediate",
                           "switch to record number ordering."});
    i4make_current(-1);
  }
  d4goto_record(number);
  s.current = number;
  // The chosen record goes on the top row, with those after it below.
  s.row_index = 0;
  v4_redisplay();
  return 0;
}

// Works without a controlling index by using the first open one. With none open it returns at
// once, which matters because the F key gets here even when the bar has no Find item.
int v4_find(int) {
  V4Screen& s = v4_screen();
  int index = i4current();
  if (index < 0) {
    const std::vector<int> open = i4open_list();
    if (open.empty()) return 0;
    index = open.front();
  }
  v4_close_menus();
  const char* name = i4name(index);
  const std::string index_name = name ? name : "";
  std::string typed(kFindLength, ' ');
  int key = 0;
  {
    Box box(9, 21, 16, 58, " Find ");
    if (!box.ok()) return 0;
    w4text_at(1, 3, "Find Index: ");
    w4text_at(1, w4col_now(), index_name.c_str());
    w4text_at(3, 3, "Enter the Find Information:");
    g4text_field(4, 3, &typed);
    g4sizes(kFindLength, kFindLength);
    key = g4run_form();
  }
  if (key == key::esc) {
    v4_place_cursor();
    return 0;
  }
  // The field fills the text to 24 characters, so "SMITH" arrives with 19 blanks after it, and
  // these must not become part of the search.
  const std::string wanted = without_trailing_blanks(typed);
  // The search uses the controlling index, else the first open one: the one
  // named in the box.
  const int rc = d4find_text(wanted.c_str());
  // Only r4eof gets a message here, while negative codes end the command without one. Any other
  // result is taken as a position to show.
  if (rc == r4eof || rc < 0) {
    if (rc == r4eof)
      w4notice(" The end of the file was reached finding data: ", {wanted.c_str()});
    // The search may have moved the table, so it goes back to the record the screen still shows as
    // current.
    if (s.current > 0) d4goto_record(s.current);
    v4_place_cursor();
    return 0;
  }
  s.current = d4record_number();
  s.row_index = 0;
  v4_redisplay();
  return 0;
}

// The letters repeat the cases in v4_key_hook and nothing ties the two together. A new command
// needs a line here, a case there, and a place in kLetters for its Alt form.
int v4_help(int) {
  w4notice(" Help ", {"You can use the menu to select an option or you can press",
                      "one of the following command keys:",
                      "",
                      "A  Add a blank record.",
                      "B  Move to the bottom database record.",
                      "C  Add a record by copying the current record.",
                      "D  Mark the current record for deletion.",
                      "E  Switch to the edit screen if possible.",
                      "F  Find a record.",
                      "H  Display this help screen.",
                      "M  Modify the current record.",
                      "R  Enter a record to move to.",
                      "S  Select a record ordering index.",
                      "T  Move to the top database record.",
                      "U  Remove the deletion mark from the current record.",
                      "Z  Switch to the browse screen if possible.",
                      "X  Exit.",
                      "<PgUp>  or <PgDn>   Move up/down one screen of records.",
                      "<Up or Down Arrow>  Move to the previous/next record."});
  v4_place_cursor();
  return 0;
}

}  // namespace toolkit
