// The scripted console: a queue of keys in, video memory read back out.
#include "platform/scripted_console.h"

#include <deque>

#include "platform/cp437.h"
#include "platform/key_sources.h"
#include "platform/video.h"

namespace {

struct Script {
  std::deque<int> keys;
  std::string stdout_bytes;
};

Script& script() {
  static Script s;
  return s;
}

}  // namespace

void script_start() {
  script().keys.clear();
  script().stdout_bytes.clear();
  video_reset();
  console_enter_scripted();
}

void script_keys(std::initializer_list<int> keys) {
  script().keys.insert(script().keys.end(), keys.begin(), keys.end());
}

void script_type(std::string_view text) {
  // The cast keeps bytes from 0x80 up positive: 0x81 is queued as 129, where a signed char would
  // give -127.
  for (char c : text) script().keys.push_back(static_cast<unsigned char>(c));
}

int script_keys_left() { return static_cast<int>(script().keys.size()); }

// Only the keys are dropped; the captured output can still be read until the next script_start.
void script_stop() {
  script().keys.clear();
  console_leave_scripted();
}

int script_next_key() {
  // Tested first, since front() on an empty deque is undefined.
  if (script().keys.empty()) throw ScriptEnded{};
  const int k = script().keys.front();
  script().keys.pop_front();
  return k;
}

void script_capture_stdout(const char* bytes, int count) {
  script().stdout_bytes.append(bytes, static_cast<size_t>(count));
}

// Cells off the screen are skipped, not padded: 5 cells from column 78 give two, and 5 from column
// -2 give the first three. A row off the screen gives an empty string.
std::string screen_text(int row, int column, int count) {
  std::string out;
  if (row < 0 || row >= kScreenRows) return out;
  for (int c = column; c < column + count && c < kScreenCols; ++c)
    if (c >= 0) utf8_append(out, cp437_to_unicode(video_cell(row, c).ch));
  return out;
}

std::string screen_row(int row) { return screen_text(row, 0, kScreenCols); }

uint8_t screen_attr(int row, int column) { return video_cell(row, column).attr; }
uint8_t screen_char(int row, int column) { return video_cell(row, column).ch; }

std::string screen_dump() {
  std::string out;
  for (int r = 0; r < kScreenRows; ++r) {
    // The newline goes before each row but the first, so the dump does not end in one.
    if (r) out += '\n';
    out += screen_row(r);
  }
  return out;
}

std::string script_stdout() { return script().stdout_bytes; }

// Swapping with an empty temporary gives the buffer's memory back, which clear() need not do.
void script_forget_stdout() { std::string().swap(script().stdout_bytes); }
