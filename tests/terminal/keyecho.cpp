// keyecho: shows every key the terminal backend decodes as its DOS code, for
// the tmux tests. The last key is on row 2 with a running count, so that a
// test can tell one press of a key from the next; earlier keys scroll by in
// rows 4-23. Ctrl-X then q quits; F10 dumps video memory to the file named
// by the first argument.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/keyboard.h"
#include "platform/video.h"
#include "video_dump.h"

namespace {

void write_text(int row, int column, const std::string& text, uint8_t attr) {
  video_write(row, column, text.data(), static_cast<int>(text.size()), attr);
}

void draw_frame() {
  video_reset();
  // A little of everything the renderer must get right: box drawing, the
  // control-range glyphs, colours, blink, and the bottom-right cell.
  video_fill(0, 0, 0, 79, '\xCD', 0x1E);
  write_text(0, 30, " keyecho \x01\x02\x03 ", 0x1E);
  write_text(1, 0, "Press keys; Ctrl-X then q quits.", 7);
  for (int a = 0; a < 16; ++a) video_put(24, a, static_cast<uint8_t>('A' + a), static_cast<uint8_t>(a | 0x10));
  write_text(24, 20, "blink", 0x87);
  video_put(24, 79, '\xBC', 0x4F);
  video_set_cursor(2, 0);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string dump_path = argc > 1 ? argv[1] : "keyecho.dump";
  console_start();
  draw_frame();
  std::vector<std::string> history;
  int count = 0;
  int previous = 0;
  for (;;) {
    const int k = kbd_read();
    ++count;
    char line[64];
    std::snprintf(line, sizeof line, "last key: %04X count %d   ", k, count);
    write_text(2, 0, line, 15);
    std::snprintf(line, sizeof line, "%4d: %04X", count, k);
    history.emplace_back(line);
    if (history.size() > 20) history.erase(history.begin());
    for (size_t i = 0; i < history.size(); ++i) write_text(4 + static_cast<int>(i), 0, history[i] + "     ", 7);
    if (k == key::f10) video_dump_to(dump_path);
    if (previous == key::ctrl_x && k == 'q') break;
    previous = k;
  }
  console_stop();
  std::printf("keyecho done after %d keys\n", count);
  return 0;
}
