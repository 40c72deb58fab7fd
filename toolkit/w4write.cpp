// Writing text at row and column positions: into video memory for a screen
// window, as line ends, blanks and form feeds for a window bound to a DOS
// handle.
#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/dos_handles.h"
#include "toolkit/w4.h"
#include "toolkit/w4write.h"
#include "toolkit/window_pool.h"

using namespace toolkit;

namespace {

// Negative row or column becomes 0; a column at or past the width moves down.
void normalise(const WindowRecord& w, int& row, int& column) {
  if (row < 0) row = 0;
  if (column < 0) column = 0;
  if (w.width > 0 && column >= w.width) {
    row += column / w.width;
    column %= w.width;
  }
}

void write_screen(WindowRecord& w, int row, int column, std::string_view text, int attribute) {
  normalise(w, row, column);
  if (w.width <= 0 || w.height <= 0) {
    w.row = row;
    w.column = column;
    return;
  }
  size_t done = 0;
  while (done < text.size()) {
    if (row >= w.height) row = 0;  // no scrolling: back to the top row
    const size_t piece = std::min(text.size() - done, static_cast<size_t>(w.width - column));
    video_write(w.top + row, w.left + column, text.data() + done, static_cast<int>(piece),
                static_cast<uint8_t>(attribute));
    done += piece;
    column += static_cast<int>(piece);
    if (column >= w.width) {
      ++row;
      column = 0;
    }
  }
  if (row >= w.height) row = 0;
  w.row = row;
  w.column = column;
}

void put(int handle, std::string_view bytes) {
  if (!bytes.empty()) dos_write(handle, bytes.data(), static_cast<int>(bytes.size()));
}

// Moves the stream to (row, column): a form feed when the target lies before
// where the stream stands, then line ends, then blanks; appended to `out`.
void move_stream(WindowRecord& w, int row, int column, std::string& out) {
  if (row < w.stream_row || (row == w.stream_row && column < w.stream_column)) {
    out += '\f';
    w.stream_row = 0;
    w.stream_column = 0;
  }
  for (; w.stream_row < row; ++w.stream_row) {
    out += "\r\n";
    w.stream_column = 0;
  }
  if (w.stream_column < column) {
    out.append(static_cast<size_t>(column - w.stream_column), ' ');
    w.stream_column = column;
  }
}

// The bytes of one write, moves and pieces together, go to the handle at once.
void write_handle(WindowRecord& w, int row, int column, std::string_view text) {
  normalise(w, row, column);
  const int width = w.width > 0 ? w.width : 1;
  static std::string out;
  out.clear();
  // Nothing written: only the position moves; the stream follows at the next write.
  size_t done = 0;
  while (done < text.size()) {
    move_stream(w, row, column, out);
    const size_t piece = std::min(text.size() - done, static_cast<size_t>(width - column));
    out.append(text.substr(done, piece));
    done += piece;
    column += static_cast<int>(piece);
    w.stream_column = column;
    if (column >= width) {
      ++row;
      column = 0;
    }
  }
  put(w.output_handle, out);
  w.row = row;
  w.column = column;
}

}  // namespace

namespace toolkit {

int window_write(int window, int row, int column, std::string_view text, int attribute) {
  window = window_resolve(window);
  if (window < 0) return -1;
  WindowRecord& w = window_at(window);
  if (w.output_handle == -1)
    write_screen(w, row, column, text, attribute);
  else
    write_handle(w, row, column, text);
  return 0;
}

}  // namespace toolkit

namespace toolkit {

int current_write(int row, int column, std::string_view text) {
  const int window = window_resolve(-1);
  if (window < 0) return -1;
  return window_write(window, row, column, text, window_at(window).text_attribute);
}

}  // namespace toolkit

namespace {

int write_current(int row, int column, std::string_view text) {
  return current_write(row, column, text);
}

}  // namespace

int w4text_at(int row, int column, const char* text) {
  return write_current(row, column, text == nullptr ? std::string_view{} : std::string_view{text});
}

// Exactly `count` characters; a text that ends sooner is made up with blanks
// rather than read past its end.
int w4chars_at(int row, int column, const char* text, int count) {
  if (count < 0) count = 0;
  std::string out(static_cast<size_t>(count), ' ');
  if (text != nullptr) out.replace(0, strnlen(text, out.size()), text, strnlen(text, out.size()));
  return write_current(row, column, out);
}

int w4line_below(const char* text, int count) {
  const int window = window_resolve(-1);
  if (window < 0) return -1;
  WindowRecord& w = window_at(window);
  const std::string_view line(text, text != nullptr && count > 0 ? static_cast<size_t>(count) : 0);
  // A listing's line on a handle: the stream stands on the row above (w.row
  // is never below 0), so the line is one line end and its text, ending
  // short of the width; the bytes that write_handle would put together.
  if (w.output_handle != -1 && w.stream_row == w.row && !line.empty() &&
      line.size() < static_cast<size_t>(w.width)) {
    dos_write_line(w.output_handle, line.data(), static_cast<int>(line.size()));
    w.row = w.stream_row = w.row + 1;
    w.column = w.stream_column = static_cast<int>(line.size());
    return 0;
  }
  return window_write(window, w.row + 1, 0, line, w.text_attribute);
}

int w4lines_below(const char* bytes, size_t size, int lines, int last_size) {
  if (lines <= 0) return 0;
  const int window = window_resolve(-1);
  if (window < 0) return -1;
  WindowRecord& w = window_at(window);
  if (w.output_handle == -1 || w.stream_row != w.row) return 1;
  dos_write(w.output_handle, bytes, static_cast<int>(size));
  w.row = w.stream_row = w.row + lines;
  w.column = w.stream_column = last_size;
  return 0;
}

int w4text_now(const char* text) { return w4text_at(w4row_now(), w4col_now(), text); }

int w4repeat(int row, int column, char ch, int count) {
  if (count < 0) count = 0;
  return write_current(row, column, std::string(static_cast<size_t>(count), ch));
}

int w4row_now() {
  const int window = window_resolve(-1);
  return window < 0 ? 0 : window_at(window).row;
}

int w4col_now() {
  const int window = window_resolve(-1);
  return window < 0 ? 0 : window_at(window).column;
}

int w4wipe(int row) {
  if (row == -1) {
    window_full_screen();
    video_fill(0, 0, kScreenRows - 1, video_columns() - 1, ' ', 7);
    return 0;
  }
  const int window = window_resolve(-1);
  if (window < 0) return -1;
  WindowRecord& w = window_at(window);
  if (row < 0) row = 0;
  if (w.output_handle == -1 && w.width > 0 && row < w.height)
    video_fill(w.top + row, w.left, w.top + w.height - 1, w.left + w.width - 1, ' ',
               static_cast<uint8_t>(w.text_attribute));
  w.row = row;
  w.column = 0;
  return 0;
}

int w4form_feed() {
  const int window = window_resolve(-1);
  if (window < 0) return -1;
  WindowRecord& w = window_at(window);
  if (w.output_handle != -1) put(w.output_handle, "\f");
  w.row = w.stream_row = 0;
  w.column = w.stream_column = 0;
  return 0;
}
