// Reports run from the reports menu: quitting a report at a page stop
// brings the reports menu back, and thousands of reports quit in a row run
// in a small stack and leave no window behind.
#include <pthread.h>

#include <string>

#include "ledger/menu_loop.h"
#include "tests/reports/small_books.h"
#include "toolkit/w4.h"

namespace {

using namespace report_test;

using ReportsMenuTest = ReportTest;

constexpr int kReportsInARow = 3000;
constexpr size_t kSmallStack = 512 * 1024;

struct MenuRun {
  bool returned = false;  // the menu loop ended before the keys ran out
};

void* run_reports_menu(void* result) {
  try {
    run_menus(MenuId::reports);
    static_cast<MenuRun*>(result)->returned = true;
  } catch (const ScriptEnded&) {
  }
  return nullptr;
}

TEST_F(ReportsMenuTest, ThousandsOfReportsQuitInARowRunInASmallStack) {
  add_small_books();
  Settings s;
  s.page = 0;  // a stop after the first line
  set_options(s);
  // Names by name: the settings screen left as it is, Q at the first stop,
  // a key for the last prompt; the reports menu comes back each time.
  std::string keys;
  for (int i = 0; i < kReportsInARow; ++i) keys += "9\r" + std::string(kLeaveSettings) + "Q\r";
  keys += "\x1b\x1b";  // the reports menu, then the main menu
  script_start();
  script_type(keys);

  MenuRun result;
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, kSmallStack);
  pthread_t thread;
  ASSERT_EQ(pthread_create(&thread, &attr, run_reports_menu, &result), 0);
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attr);

  EXPECT_TRUE(result.returned);
  EXPECT_EQ(script_keys_left(), 0);
  const std::string out = script_stdout();
  size_t quits = 0;
  for (size_t at = 0; (at = out.find("Press return (Q to Quit)\r\n Press return ", at)) !=
                      std::string::npos;
       ++at)
    ++quits;
  EXPECT_EQ(quits, static_cast<size_t>(kReportsInARow));
  // Every window was disposed of: the pool hands out its first records again.
  EXPECT_LT(w4box_new(0, 0, 1, 1), 10);
}

}  // namespace
