// Video memory, the hardware cursor and the video BIOS services.
#include "platform/video.h"

#include <algorithm>
#include <array>

namespace {

struct VideoState {
  std::array<VideoCell, kScreenRows * kScreenCols> cells{};
  int cursor_row = 0;
  int cursor_column = 0;
  int shape_start = 6;
  int shape_end = 7;
  // Starts at 1, so a reader that has drawn nothing and remembers 0 sees a difference at once.
  uint64_t generation = 1;
};

VideoState& state() {
  static VideoState s;
  return s;
}

constexpr bool on_screen(int row, int column) {
  return row >= 0 && row < kScreenRows && column >= 0 && column < kScreenCols;
}

// Checks nothing itself: callers test on_screen or clip first. Cells are held row by row, so row
// 1, column 2 is cell 82.
VideoCell& cell_at(int row, int column) { return state().cells[row * kScreenCols + column]; }

void changed() { ++state().generation; }

}  // namespace

void video_reset() {
  VideoState& s = state();
  s.cells.fill(VideoCell{});
  s.cursor_row = 0;
  s.cursor_column = 0;
  s.shape_start = 6;
  s.shape_end = 7;
  changed();
}

int video_rows() { return kScreenRows; }
int video_columns() { return kScreenCols; }
int video_mode() { return 3; }

void video_put(int row, int column, uint8_t ch, uint8_t attr) {
  if (!on_screen(row, column)) return;
  cell_at(row, column) = VideoCell{ch, attr};
  changed();
}

void video_write(int row, int column, const char* bytes, int count, uint8_t attr) {
  if (bytes == nullptr || count <= 0 || row < 0 || row >= kScreenRows) return;
  for (int i = 0; i < count; ++i) {
    // Bytes left of the screen are used up without being shown: "ABCD" at column -2 puts C in
    // column 0. Past the right edge nothing more can fit, so the loop ends.
    const int c = column + i;
    if (c >= kScreenCols) break;
    if (c >= 0) cell_at(row, c) = VideoCell{static_cast<uint8_t>(bytes[i]), attr};
  }
  changed();
}

// Clips the corners first. A rectangle wholly off the screen then has top greater than bottom or
// left greater than right, so no cell is written: a top of 30 meets a bottom of at most 24.
void video_fill(int top, int left, int bottom, int right, uint8_t ch, uint8_t attr) {
  top = std::max(top, 0);
  left = std::max(left, 0);
  bottom = std::min(bottom, kScreenRows - 1);
  right = std::min(right, kScreenCols - 1);
  for (int r = top; r <= bottom; ++r)
    for (int c = left; c <= right; ++c) cell_at(r, c) = VideoCell{ch, attr};
  changed();
}

VideoCell video_cell(int row, int column) {
  if (!on_screen(row, column)) return VideoCell{};
  return cell_at(row, column);
}

// The copy is laid out over the whole requested rectangle, so a caller's
// buffer is indexed the same way whether or not the rectangle is clipped;
// cells off the screen read as blanks and are skipped on the way back.
void video_scroll_up(uint8_t attr) {
  auto& cells = state().cells;
  // Source and target overlap; a forward std::copy to an earlier position allows that, as each
  // cell is read before it is overwritten.
  std::copy(cells.begin() + kScreenCols, cells.end(), cells.begin());
  std::fill(cells.end() - kScreenCols, cells.end(), VideoCell{' ', attr});
  changed();
}

// `out` needs room for the full rectangle, on the screen or not: rows 24 to 25 by columns 0 to 9
// fill 20 cells.
void video_save(int top, int left, int bottom, int right, VideoCell* out) {
  if (out == nullptr) return;
  for (int r = top; r <= bottom; ++r)
    for (int c = left; c <= right; ++c) *out++ = video_cell(r, c);
}

// `in` moves on for off-screen cells too, so a saved block goes back in place when the same
// corners are given.
void video_restore(int top, int left, int bottom, int right, const VideoCell* in) {
  if (in == nullptr) return;
  for (int r = top; r <= bottom; ++r)
    for (int c = left; c <= right; ++c, ++in)
      if (on_screen(r, c)) cell_at(r, c) = *in;
  changed();
}

// The position is kept as given, without clamping, since one off the screen is how the cursor is
// hidden.
void video_set_cursor(int row, int column) {
  state().cursor_row = row;
  state().cursor_column = column;
  changed();
}

int video_cursor_row() { return state().cursor_row; }
int video_cursor_column() { return state().cursor_column; }

void video_set_cursor_shape(int start, int end) {
  state().shape_start = start;
  state().shape_end = end;
  changed();
}

int video_cursor_shape_start() { return state().shape_start; }
int video_cursor_shape_end() { return state().shape_end; }

uint64_t video_generation() { return state().generation; }
