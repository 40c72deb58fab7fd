/*
 * Plays scripted keys into the toolkit's table screen and charges each measured key with the
 * thread's processor time until the screen asks for the next one. browse_keys opens the table
 * once, then in each round builds three key lists and hands them to run_keys, which resets the
 * record position, the screen state and the shared Measure before playing them. The key filter
 * keeps its clock and totals in that one global, so runs must follow one another and cannot
 * overlap.
 */
#include "bench/suite/browse_keys.h"

#include <time.h>

#include <string>
#include <vector>

#include "bench/browse_routines.h"
#include "bench/suite/in_folder.h"
#include "engine/d4.h"
#include "platform/keyboard.h"
#include "platform/screen_renderer.h"
#include "platform/scripted_console.h"
#include "toolkit/g4.h"
#include "toolkit/v4.h"
#include "toolkit/w4.h"

namespace suite {
namespace {

double thread_cpu_seconds() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

const bench_browse::Column kColumns[] = {{"CASHREF2", 1}, {"ACC_NO", 8},   {"BANK_REC", 12}, {"VAT_CODE", 15},
                                         {"NETRECD", 17}, {"VATRECD", 26}, {"NETPAID", 35},  {"VATPAID", 44},
                                         {"DETAILS", 54}, {"NL_NO", 70},   {"PERIOD", 74}};

// The key filter sees each key as the screen asks for the next: the time
// since the previous key is what that key cost, rendering included.
struct Measure {
  int measured = 0;
  // The key handed out by the previous call, 0 before the first, so that the first call charges
  // nothing.
  int last = 0;
  double since = 0;
  double total = 0;
  long keys = 0;
  ScreenRenderer renderer;
  std::string out;
};
Measure m;

int measuring_filter(int key) {
  m.out.clear();
  m.renderer.render(m.out);
  // Tested before last is overwritten: the key that has just finished counts only if it is the
  // measured one, so a Find's F and digits go uncharged.
  if (m.last == m.measured && m.last != 0) {
    m.total += thread_cpu_seconds() - m.since;
    ++m.keys;
  }
  m.last = key;
  m.since = thread_cpu_seconds();
  return key;
}

// Runs the screen on `keys` (then Exit) and gives the mean cost of the
// `measured` ones.
double run_keys(const std::vector<int>& keys, int measured) {
  d4first_record();
  script_start();
  w4reset_all();
  g4reset_fields();
  m = Measure{};
  // Set after the reset above, which would put it back to 0.
  m.measured = measured;
  for (int k : keys) script_keys({k});
  // Besides leaving the screen, this key's own pass through the filter is what charges a measured
  // key standing last in the list.
  script_keys({'X'});
  kbd_set_filter(measuring_filter);
  try {
    v4table_screen(bench_browse::list_routine, bench_browse::form_routine);
  } catch (const ScriptEnded&) {
  }
  kbd_set_filter(nullptr);
  script_stop();
  return m.keys > 0 ? m.total / double(m.keys) : 0;
}

}  // namespace

BrowseKeys browse_keys(const std::filesystem::path& books, int pages) {
  BrowseKeys figures;
  InFolder here(books);
  if (d4open_table("PLAXON3") < 0 || i4attach("PLX33") < 0) return figures;
  bench_browse::Layout& layout = bench_browse::layout();
  layout = {};
  for (const bench_browse::Column& c : kColumns) {
    layout.columns.push_back(c);
    layout.fields.push_back(f4ref(c.name));
  }
  for (int round = 0; round < kRounds; ++round) {
    std::vector<int> keys{'Z'};
    keys.insert(keys.end(), size_t(pages), key::pgdn);
    figures.page_down.values.push_back(run_keys(keys, key::pgdn));
    keys = {'Z'};
    for (int i = 0; i < 100; ++i) {
      // Accounts stay within 1 to 999: round 0 asks for 1, 38, 75 and so on, round 1 starts at 12.
      const std::string account = std::to_string(1 + (i * 37 + round * 11) % 999);
      keys.push_back('F');
      for (char c : account) keys.push_back(c);
      keys.push_back(key::enter);
    }
    figures.find.values.push_back(run_keys(keys, key::enter));
    keys = {'Z'};
    for (int i = 0; i < 100; ++i) {
      keys.push_back('T');
      keys.push_back('B');
    }
    figures.bottom.values.push_back(run_keys(keys, 'B'));
  }
  d4close_table();
  return figures;
}

}  // namespace suite
