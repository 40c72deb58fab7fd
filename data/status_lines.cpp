#include "data/status_lines.h"

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <string>

#include "engine/d4.h"
#include "toolkit/w4.h"

namespace {

constexpr long kLargestShown = 999999;  // what 6 characters can show

// The engine's results live in reused buffers: keep a copy, and fall back to
// blanks when an expression cannot be evaluated.
std::string eight_chars(const char* text) {
  std::string s = text ? text : "";
  s.resize(8, ' ');
  return s;
}

}  // namespace

void show_date_time() {
  w4text_at(0, 1, "Date & Time");
  const std::string today = eight_chars(e4result_text("date()"));
  const std::string shown = eight_chars(c4date_picture(today.c_str(), "DD/MM/YY"));
  w4chars_at(0, 13, shown.c_str(), 8);
  const std::string now = eight_chars(e4result_text("time()"));
  w4chars_at(0, 22, now.c_str(), 8);
}

long free_memory_bytes() {
  // What the allocator could still hand out: the bytes it holds free, and the
  // memory the system has not yet given to anyone.
  const struct mallinfo2 info = mallinfo2();
  long long free_bytes = static_cast<long long>(info.fordblks);
  const long pages = sysconf(_SC_AVPHYS_PAGES);
  const long page_size = sysconf(_SC_PAGESIZE);
  if (pages > 0 && page_size > 0) free_bytes += static_cast<long long>(pages) * page_size;
  return static_cast<long>(std::clamp<long long>(free_bytes, 0, kLargestShown));
}

void show_free_memory() {
  w4text_at(0, 40, "Unused Memory left ");
  w4long_at(0, 60, free_memory_bytes(), 6);
}
