// What one keystroke costs in a menu: processor time for handling the key,
// drawing into video memory and rendering the terminal's bytes, with the
// count of cells that changed. The goal is well under 1 ms of processor time
// a keystroke, and only the cells the key changes redrawn.
//
// usage: menu_bench [KEYSTROKES]
//
// Cases: Down and Up on a menu the size of the ledger's main menu (the
// highlight moves: two items drawn again), a hot key shared by two items,
// and Down through a menu longer than the screen (past the last row every
// row is drawn again one item on).
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "platform/keyboard.h"
#include "platform/screen_renderer.h"
#include "platform/video.h"
#include "toolkit/n4.h"
#include "toolkit/w4.h"

namespace {

double cpu_seconds() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

std::vector<VideoCell> snapshot() {
  std::vector<VideoCell> cells(static_cast<size_t>(kScreenRows * kScreenCols));
  video_save(0, 0, kScreenRows - 1, kScreenCols - 1, cells.data());
  return cells;
}

// The key hook hands out the keys of a case; each time the menu asks for the
// next one, the time since the last is what the last key cost.
struct Measure {
  std::vector<int> keys;
  size_t next = 0;
  size_t lead = 0;  // keys before this many are not counted
  double since = 0, total = 0;
  long counted = 0, cells = 0, bytes = 0;
  std::vector<VideoCell> before;
  ScreenRenderer renderer;
  std::string out;
};
Measure m;

int measuring_hook() {
  m.out.clear();
  m.renderer.render(m.out);
  if (m.next > m.lead) {
    m.total += cpu_seconds() - m.since;
    ++m.counted;
    m.bytes += static_cast<long>(m.out.size());
    const std::vector<VideoCell> now = snapshot();
    for (size_t i = 0; i < now.size(); ++i)
      if (now[i].ch != m.before[i].ch || now[i].attr != m.before[i].attr) ++m.cells;
  }
  m.before = snapshot();
  const int key = m.next < m.keys.size() ? m.keys[m.next] : key::esc;
  ++m.next;
  m.since = cpu_seconds();
  return key;
}

// Item texts live for the whole run: the menu keeps pointers to them.
std::vector<std::string> texts;

// A menu of `count` items of 34 characters sized at (row, column); two items
// start with R, as in the ledger's main menu.
int build_menu(int count, int row, int column) {
  const int menu = w4box_new(-1, -1, -1, -1);
  w4heading(0, -1, " Tarvo Plaxon Accounts v3a ", 15);
  for (int i = 0; i < count; ++i) {
    const char lead = i == 5 || i == 8 ? 'R' : static_cast<char>('A' + i % 17);
    std::string text = std::string(1, lead) + "  Item " + std::to_string(i);
    text.resize(34, ' ');
    n4add_item(texts.emplace_back(std::move(text)).c_str());
    n4hot_key(lead, 0, 0);
  }
  n4calc(menu, row, column);
  w4make_current(menu);
  w4edge_chars(kMenuBorder, 7);
  return menu;
}

void run_case(const char* what, int items, int row, const std::vector<int>& lead,
              const std::vector<int>& pattern, int repeats) {
  video_reset();
  w4reset_all();
  texts.clear();
  texts.reserve(static_cast<size_t>(items));
  const int backdrop = w4box_new(0, 0, 24, 78);
  w4show(backdrop);
  const int menu = build_menu(items, row, 20);
  m = Measure{};
  m.keys = lead;
  for (int i = 0; i < repeats; ++i) m.keys.insert(m.keys.end(), pattern.begin(), pattern.end());
  m.lead = lead.size() + 1;  // the first call draws the menu, it answers no key
  n4key_hook(measuring_hook);
  n4run(menu);
  n4key_hook(nullptr);
  const double keys = static_cast<double>(std::max(m.counted, 1L));
  std::printf("%-44s %8.2f us CPU %8.1f cells %8.0f bytes\n", what, m.total * 1e6 / keys,
              static_cast<double>(m.cells) / keys, static_cast<double>(m.bytes) / keys);
}

}  // namespace

int main(int argc, char** argv) {
  const int count = argc > 1 ? std::atoi(argv[1]) : 5000;
  if (count <= 0) {
    std::fprintf(stderr, "usage: menu_bench [KEYSTROKES]\n");
    return 1;
  }
  std::printf("%d keystrokes a case\n", count);
  run_case("Down and Up, 20 items", 20, 0, {}, {key::down, key::up}, count / 2);
  run_case("hot key R shared by two items", 20, 0, {}, {'R'}, count);
  // 200 items below row 2: 21 rows shown, so that of every 200 Downs 179
  // scroll the menu by one and one goes round to the top.
  run_case("Down through 200 items (most scroll)", 200, 2, {}, {key::down}, count);
  w4reset_all();
  return 0;
}
