// What one Down costs on a full browse screen over a table of 10,000
// records: processor time per keystroke for handling the key, redisplaying
// into video memory and rendering the terminal's bytes through the terminal
// renderer; the cells that changed in video memory against the cells the
// renderer sent. The goals: well under 1 ms of processor time a keystroke,
// and only the changed cells sent.
//
// usage: browse_bench [KEYSTROKES]
//
// Cases: Down within the screen (the cursor moves), and Down on the last row
// (every row is shown again one record on), in record order and in the order
// of an index.
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/browse_routines.h"
#include "engine/d4.h"
#include "platform/keyboard.h"
#include "platform/screen_renderer.h"
#include "platform/scripted_console.h"
#include "platform/video.h"
#include "toolkit/g4.h"
#include "toolkit/v4.h"
#include "toolkit/w4.h"

namespace {

constexpr long kRecords = 10000;

double cpu_seconds() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// The accounts list's columns: the ledger table's eleven fields.
struct Column {
  const char* name;
  char type;
  int width, decimals, at;
};
const Column kColumns[] = {
    {"CASHREF2", 'C', 6, 0, 1},  {"ACC_NO", 'N', 3, 0, 8},   {"BANK_REC", 'N', 2, 0, 12},
    {"VAT_CODE", 'N', 1, 0, 15}, {"NETRECD", 'N', 8, 2, 17}, {"VATRECD", 'N', 8, 2, 26},
    {"NETPAID", 'N', 8, 2, 35},  {"VATPAID", 'N', 8, 2, 44}, {"DETAILS", 'C', 15, 0, 54},
    {"NL_NO", 'N', 3, 0, 70},    {"PERIOD", 'N', 2, 0, 74},
};
void make_table() {
  std::vector<d4field_def> defs;
  for (const Column& c : kColumns) defs.push_back({c.name, c.type, c.width, c.decimals});
  d4create_table("BENCH", defs);
  d4open_table("BENCH");
  bench_browse::Layout& layout = bench_browse::layout();
  layout = {};
  for (const Column& c : kColumns) {
    layout.columns.push_back({c.name, c.at});
    layout.fields.push_back(f4ref(c.name));
  }
  const std::vector<int>& field_handles = layout.fields;
  for (long r = 1; r <= kRecords; ++r) {
    d4blank_record();
    f4put_text(field_handles[0], ("R" + std::to_string(r % 100000)).c_str());
    f4put_int(field_handles[1], 100 + (r * 37) % 900);
    f4put_int(field_handles[2], r % 13);
    f4put_int(field_handles[3], r % 10);
    f4put_double(field_handles[4], static_cast<double>(r % 5000) + 0.25);
    f4put_double(field_handles[5], static_cast<double>(r % 700) + 0.5);
    f4put_double(field_handles[6], static_cast<double>(r % 300));
    f4put_double(field_handles[7], static_cast<double>(r % 90) + 0.75);
    f4put_text(field_handles[8], ("Details " + std::to_string(r)).c_str());
    f4put_int(field_handles[9], r % 999);
    f4put_int(field_handles[10], r % 12 + 1);
    d4add_record();
  }
  i4create("BENCHACC", "ACC_NO");
}

// The key filter sees each key as the screen asks for it: the time since the
// last one is what the last key cost.
struct Measure {
  bool on = false;
  int measured_key = 0;  // only keys of this code are counted
  int last_key = 0;
  double since = 0;
  double total = 0;
  long keys = 0, cells = 0, sent = 0;
  long bytes = 0;
  std::vector<VideoCell> before;
  ScreenRenderer renderer;
  std::string out;
};
Measure m;

// Glyphs in the renderer's bytes, one a cell: the UTF-8 characters outside
// the CSI sequences.
long glyphs_in(const std::string& bytes) {
  long glyphs = 0;
  for (size_t i = 0; i < bytes.size();) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    if (b == 0x1b && i + 1 < bytes.size() && bytes[i + 1] == '[') {
      i += 2;
      while (i < bytes.size() && (bytes[i] < 0x40 || bytes[i] > 0x7e)) ++i;
      ++i;
      continue;
    }
    if ((b & 0xc0) != 0x80 && b >= 0x20) ++glyphs;
    ++i;
  }
  return glyphs;
}

std::vector<VideoCell> snapshot() {
  std::vector<VideoCell> cells(static_cast<size_t>(kScreenRows * kScreenCols));
  video_save(0, 0, kScreenRows - 1, kScreenCols - 1, cells.data());
  return cells;
}

int measuring_filter(int key) {
  if (m.on && m.last_key == m.measured_key) {
    m.out.clear();
    m.renderer.render(m.out);
    m.total += cpu_seconds() - m.since;
    ++m.keys;
    m.bytes += static_cast<long>(m.out.size());
    m.sent += glyphs_in(m.out);
    const std::vector<VideoCell> now = snapshot();
    for (size_t i = 0; i < now.size(); ++i)
      if (now[i].ch != m.before[i].ch || now[i].attr != m.before[i].attr) ++m.cells;
  } else {
    m.out.clear();
    m.renderer.render(m.out);
  }
  m.before = snapshot();
  m.last_key = key;
  m.since = cpu_seconds();
  return key;
}

constexpr double kGoalMicroseconds = 1000;
bool all_goals_met = true;

// Runs the browse screen: the `lead` keys, then `pattern` `repeats` times,
// then Exit; the keys equal to `measured` are timed.
void run_case(const char* what, const std::vector<int>& lead, const std::vector<int>& pattern,
              int repeats, int measured, int index) {
  i4make_current(index);
  d4first_record();
  script_start();
  w4reset_all();
  g4reset_fields();
  m = Measure{};
  m.measured_key = measured;
  for (int k : lead) script_keys({k});
  for (int i = 0; i < repeats; ++i)
    for (int k : pattern) script_keys({k});
  script_keys({'X'});
  kbd_set_filter([](int k) {
    if (!m.on && k == m.measured_key) m.on = true;  // from the first measured key on
    return measuring_filter(k);
  });
  try {
    v4table_screen(bench_browse::list_routine, bench_browse::form_routine);
  } catch (const ScriptEnded&) {
  }
  kbd_set_filter(nullptr);
  script_stop();
  const double keys = static_cast<double>(std::max(m.keys, 1L));
  const double us = m.total * 1e6 / keys;
  const bool met = m.keys > 0 && us < kGoalMicroseconds && m.sent == m.cells;
  all_goals_met = all_goals_met && met;
  std::printf("%-36s %8.1f %10.1f %10.1f %8.0f  %s\n", what, us, static_cast<double>(m.cells) / keys,
              static_cast<double>(m.sent) / keys, static_cast<double>(m.bytes) / keys,
              met ? "met" : "MISSED");
}

}  // namespace

int main(int argc, char** argv) {
  const int count = argc > 1 ? std::atoi(argv[1]) : 2000;
  if (count <= 0) {
    std::fprintf(stderr, "usage: browse_bench [KEYSTROKES]\n");
    return 1;
  }
  const auto home = std::filesystem::current_path();
  const auto dir = std::filesystem::temp_directory_path() / ("plaxon-browse-bench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::filesystem::current_path(dir);
  d4engine_start();
  make_table();
  const int index = i4find_open("BENCHACC");

  std::printf("%ld records, %d keystrokes a case; a keystroke's figures:\n", kRecords, count);
  std::printf("goal: under %.0f us of processor time, and cells sent = cells changed\n\n",
              kGoalMicroseconds);
  std::printf("%-36s %8s %10s %10s %8s  %s\n", "case", "us CPU", "changed", "sent", "bytes", "goal");
  // Down and Up in turn on the first two rows: only the cursor moves.
  run_case("Down within the screen", {'Z'}, {key::down, key::up}, count, key::down, -1);
  const int scroll = std::min<int>(count, static_cast<int>(kRecords) - 40);
  run_case("Down on the last row, record order", {'Z', key::pgdn}, {key::down}, scroll, key::down, -1);
  run_case("Down on the last row, index order", {'Z', key::pgdn}, {key::down}, scroll, key::down, index);

  d4close_every();
  std::filesystem::current_path(home);
  std::filesystem::remove_all(dir);
  std::printf("\n%s\n", all_goals_met ? "all goals met" : "a goal was missed");
  return 0;
}
