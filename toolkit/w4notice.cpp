// Message boxes: a title and lines in a double-bordered box in the middle of
// the screen, one key read, the screen under it put back.
#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/video.h"
#include "toolkit/w4.h"

int w4notice(const char* title, std::initializer_list<const char*> lines) {
  if (title == nullptr) return -1;
  std::vector<const char*> shown;
  for (const char* line : lines) {
    if (line == nullptr) break;  // the end of the list, as in the C calling form
    shown.push_back(line);
  }
  if (shown.empty()) return w4notice("", {title});

  const int n = static_cast<int>(shown.size()) + 1;
  int w = static_cast<int>(std::strlen(title));
  for (const char* line : shown) w = std::max(w, static_cast<int>(std::strlen(line)));
  const int top = (25 - n - 3) / 2;
  const int left = (video_columns() - w - 5) / 2;

  const int previous = w4make_current(-1);
  const int box = w4box_new(top, left, top + n + 2, left + w + 5);
  if (box < 0) return -1;
  w4heading(0, -1, title, 15);
  w4edge_chars(kDoubleBorder, 7);
  w4save_under();
  w4cursor_at(-1, -1);
  w4show(box);
  for (int i = 0; i < static_cast<int>(shown.size()); ++i) w4text_at(i + 1, 2, shown[i]);
  const int key = w4read_keystroke();
  w4take_down(box);
  w4dispose(box);
  w4make_current(previous);
  return key;
}
