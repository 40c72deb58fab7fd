// The full-screen engine error window: the number, its text and the file or
// field concerned, until a key is pressed; then the screen comes back as it
// was.
//
// It draws straight into video memory over a saved copy of the whole screen
// and leaves the window pool alone, because an error can be reported from
// the middle of any toolkit or engine operation.
//
// Layout (grey on black, double border round the screen):
//
//    row  8   Error Number:  <number>          (bright white)
//    row 10   <text of the error>
//    row 11   <file or field>                  (when there is one)
//    row 14   Press a key ...
//
// every line from column 20, cut at the border.
#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "engine/e4error.h"
#include "platform/video.h"
#include "toolkit/w4.h"

namespace {

constexpr int kColumn = 20;
constexpr int kNumberRow = 8, kTextRow = 10, kDetailRow = 11, kPressRow = 14;
constexpr uint8_t kText = 7, kBright = 15;

// The whole screen and the cursor, put back when the window goes.
class ScreenCopy {
 public:
  ScreenCopy()
      : row_(video_cursor_row()),
        column_(video_cursor_column()),
        start_(video_cursor_shape_start()),
        end_(video_cursor_shape_end()) {
    video_save(0, 0, kScreenRows - 1, kScreenCols - 1, cells_.data());
  }
  void put_back() const {
    video_restore(0, 0, kScreenRows - 1, kScreenCols - 1, cells_.data());
    video_set_cursor(row_, column_);
    video_set_cursor_shape(start_, end_);
  }

 private:
  std::array<VideoCell, kScreenRows * kScreenCols> cells_{};
  int row_, column_, start_, end_;
};

void line(int row, const std::string& text, uint8_t attribute) {
  const int room = kScreenCols - 1 - kColumn;
  video_write(row, kColumn, text.data(), std::min(static_cast<int>(text.size()), room), attribute);
}

void draw(int number, const char* text, const char* detail) {
  const int bottom = kScreenRows - 1, right = kScreenCols - 1;
  video_fill(0, 0, bottom, right, ' ', kText);
  const char* b = kDoubleBorder;
  for (int c = 1; c < right; ++c) {
    video_put(0, c, static_cast<uint8_t>(b[0]), kText);
    video_put(bottom, c, static_cast<uint8_t>(b[1]), kText);
  }
  for (int r = 1; r < bottom; ++r) {
    video_put(r, 0, static_cast<uint8_t>(b[2]), kText);
    video_put(r, right, static_cast<uint8_t>(b[3]), kText);
  }
  video_put(0, 0, static_cast<uint8_t>(b[4]), kText);
  video_put(0, right, static_cast<uint8_t>(b[5]), kText);
  video_put(bottom, 0, static_cast<uint8_t>(b[6]), kText);
  video_put(bottom, right, static_cast<uint8_t>(b[7]), kText);

  line(kNumberRow, "Error Number:  " + std::to_string(number), kBright);
  line(kTextRow, text == nullptr ? "" : text, kText);
  if (detail != nullptr && detail[0] != '\0') line(kDetailRow, detail, kText);
  line(kPressRow, "Press a key ...", kText);
  video_set_cursor(kScreenRows, -1);  // out of sight
}

void show_error(int number, const char* text, const char* detail) {
  const ScreenCopy saved;
  draw(number, text, detail);
  w4read_keystroke();
  saved.put_back();
}

}  // namespace

void w4install_error_window() { e4set_error_hook(show_error); }
