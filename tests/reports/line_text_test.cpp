// A line put together by LineText against the same items written at their
// places one by one: the stream of a handle window must be the same bytes,
// also where the items overlap, run past the width or are empty.
#include <functional>
#include <string>
#include <vector>

#include "platform/dos_handles.h"
#include "reports/line_text.h"
#include "reports/report_text.h"
#include "tests/toolkit/w4_fixture.h"
#include "toolkit/w4.h"

namespace {

using LineTextTest = WindowScreenTest;

// One item of a line: at a column, or blanks after the last item.
struct Item {
  bool after;
  int place;
  std::string text;
};

// The stream of a window `width` wide bound to handle 1, after a first line
// "top" and then `write` of the items as the next line.
std::string stream_of(int width, const std::vector<Item>& items,
                      const std::function<void(const std::vector<Item>&)>& write) {
  script_start();
  w4reset_all();
  w4box_new(0, 0, 24, width - 1);
  w4output_handle(kHandleStdout);
  w4text_at(0, 0, "top");
  write(items);
  w4text_at(w4row_now() + 1, 0, "next");
  return script_stdout();
}

void as_line_text(const std::vector<Item>& items) {
  LineText line;
  for (const Item& i : items) {
    if (i.after)
      line.after(i.text, i.place);
    else
      line.at(i.place, i.text);
  }
  line.write_as_next_line();
}

void as_placed_writes(const std::vector<Item>& items) {
  bool first = true;
  for (const Item& i : items) {
    if (first)
      report_line(i.place, i.text.c_str());  // after nothing: from column 0
    else if (i.after)
      report_after(i.text.c_str(), i.place);
    else
      report_at(i.place, i.text.c_str());
    first = false;
  }
}

// The lines of the tests below.
struct Case {
  const char* name;
  int width;
  std::vector<Item> items;
  std::string stream;  // "" where only the placed writes tell
};

const std::vector<Case>& line_cases() {
  static const std::vector<Case> cases = {
      {"items in order with gaps", 80,
       {{false, 1, "01 Apr 26"}, {true, 1, "1"}, {true, 2, "OPEN01"}, {false, 30, "5000.00"}},
       "top\r\n 01 Apr 26 1  OPEN01          5000.00\r\nnext"},
      {"an item before the end of the line starts a new page", 80,
       {{false, 1, "Details long"}, {false, 5, "99.00"}, {true, 1, "x"}}, ""},
      {"an item at the end of the last one", 80, {{false, 0, "ab"}, {false, 2, "cd"}},
       "top\r\nabcd\r\nnext"},
      {"a line that fills the width exactly", 10, {{false, 0, "abcde"}, {true, 0, "fghij"}},
       ""},
      {"a line that runs past the width wraps as the placed writes do", 10,
       {{false, 2, "abcde"}, {true, 1, "fghij"}, {true, 1, "kl"}}, ""},
      {"a first item past the width", 10, {{false, 12, "far"}, {true, 1, "on"}}, ""},
      {"an empty last item writes no blanks", 80, {{false, 1, "a"}, {false, 20, ""}},
       "top\r\n a\r\nnext"},
      {"an empty item between moves the place", 80,
       {{false, 1, "a"}, {false, 10, ""}, {true, 2, "b"}}, "top\r\n a          b\r\nnext"},
      {"a first item placed after nothing", 80, {{true, 3, "x"}, {true, 1, "y"}},
       "top\r\n   x y\r\nnext"},
  };
  return cases;
}

TEST_F(LineTextTest, SameBytesAsTheItemsWrittenAtTheirPlaces) {
  for (const Case& c : line_cases()) {
    SCOPED_TRACE(c.name);
    const std::string placed = stream_of(c.width, c.items, as_placed_writes);
    EXPECT_EQ(stream_of(c.width, c.items, as_line_text), placed);
    if (!c.stream.empty()) {
      EXPECT_EQ(placed, c.stream);
    }
  }
}

// A line held by another thread, written with others in one piece, is the
// line LineText writes; a line it cannot hold is given up, to be made by
// LineText in its place.
TEST_F(LineTextTest, AHeldLineIsTheLineLineTextWrites) {
  for (const Case& c : line_cases()) {
    SCOPED_TRACE(c.name);
    std::string room(size_t(c.width), ' ');
    HeldLine held(room.data(), c.width);
    for (const Item& i : c.items) {
      if (i.after)
        held.after(i.text, i.place);
      else
        held.at(i.place, i.text);
    }
    const std::string placed = stream_of(c.width, c.items, as_placed_writes);
    // Where LineText writes the line in one piece, and only there, it is held.
    EXPECT_EQ(held.fits(), !c.stream.empty());
    if (!held.fits()) continue;
    const std::string bytes = "\r\n" + room.substr(0, held.size());
    EXPECT_EQ(stream_of(c.width, c.items,
                        [&](const std::vector<Item>&) {
                          EXPECT_EQ(w4lines_below(bytes.data(), bytes.size(), 1, int(held.size())), 0);
                        }),
              placed);
  }
}

// Lines written together are the lines written one by one, also after a
// line that filled the width, where the window's stream stands off its row.
TEST_F(LineTextTest, LinesWrittenTogetherAreTheLinesOneByOne) {
  const std::vector<std::string> lines = {"first", " second line", "3"};
  std::string together;
  for (const std::string& l : lines) together += "\r\n" + l;
  for (const bool full_before : {false, true}) {
    SCOPED_TRACE(full_before ? "after a full line" : "after a short line");
    const auto written = [&](bool at_once) {
      return stream_of(20, {}, [&](const std::vector<Item>&) {
        report_line(0, full_before ? "12345678901234567890" : "short");
        if (!at_once) {
          for (const std::string& l : lines) w4line_below(l.data(), int(l.size()));
          return;
        }
        // As a listing writes a run: the first line alone where the
        // window cannot take them together.
        size_t from = 0;
        for (size_t k = 0; k < lines.size(); ++k) {
          if (w4lines_below(together.data() + from, together.size() - from, int(lines.size() - k), 1) == 0)
            return;
          w4line_below(lines[k].data(), int(lines[k].size()));
          from += 2 + lines[k].size();
        }
      });
    };
    EXPECT_EQ(written(true), written(false));
  }
}

// The room kept for a figure takes it later, as amount_at would have put it.
TEST_F(LineTextTest, AFigureFormattedLaterInItsRoom) {
  std::string room(80, ' ');
  HeldLine held(room.data(), 80);
  held.at(1, "ab");
  held.keep_room_at(10);
  held.amount_at(21, 5.5);
  ASSERT_TRUE(held.fits());
  w4format_double_on_blanks(-12.345, held.kept_width(), 2, room.data() + held.kept_column());
  const std::string expected = stream_of(80, {}, [](const std::vector<Item>&) {
    LineText line;
    line.at(1, "ab");
    line.amount_at(10, -12.345);
    line.amount_at(21, 5.5);
    line.write_as_next_line();
  });
  EXPECT_EQ("top\r\n" + room.substr(0, held.size()) + "\r\nnext", expected);
}

TEST_F(LineTextTest, AmountsAreTheNumberWritersFigures) {
  const std::vector<Item> none;
  const std::string built = stream_of(80, none, [](const std::vector<Item>&) {
    LineText line;
    line.amount_at(1, -1234.565, 10);
    line.amount_at(12, 0.004, 6);
    line.amount_at(20, 1e12, 5);
    line.write_as_next_line();
  });
  const std::string placed = stream_of(80, none, [](const std::vector<Item>&) {
    report_line(1, "");
    report_amount_at(1, -1234.565, 10);
    report_amount_at(12, 0.004, 6);
    report_amount_at(20, 1e12, 5);
  });
  EXPECT_EQ(built, placed);
  EXPECT_EQ(built, "top\r\n   -1234.57   0.00  *****\r\nnext");
}

}  // namespace
