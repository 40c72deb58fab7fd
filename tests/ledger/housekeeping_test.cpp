// Pack and reindex from the main menu: records marked for deletion removed
// from the three tables with their indexes rebuilt, and stale indexes
// repaired, as the books checker and an independent reader see them.
#include <string>
#include <vector>

#include "ledger/menu_loop.h"
#include "tests/ledger/ledger_fixture.h"
#include "tests/ledger/run_program.h"

namespace ledger_test {
namespace {

class HousekeepingTest : public LedgerTest {
 protected:
  static void add_posting(const char* reference, long account) {
    d4pick_table(book_handles.ledger_table);
    d4blank_record();
    f4put_text(book_handles.cashref2, reference);
    f4put_int(book_handles.acc_no, account);
    f4put_double(book_handles.netrecd, 10.0);
    ASSERT_EQ(d4add_record(), 0);
  }
  static void add_name(const char* name, long account) {
    d4pick_table(book_handles.names_table);
    d4blank_record();
    f4put_text(book_handles.allnames, name);
    f4put_int(book_handles.account, account);
    ASSERT_EQ(d4add_record(), 0);
  }
  static void mark_deleted(int table, long record) {
    d4pick_table(table);
    ASSERT_EQ(d4goto_record(record), 0);
    d4set_deleted(true);
    ASSERT_EQ(d4write_record(), 0);
  }
  // The references (or names) of a table's records in record order.
  static std::vector<std::string> texts(int table, int field) {
    std::vector<std::string> out;
    d4pick_table(table);
    const int previous = i4make_current(-1);
    for (int r = d4first_record(); r == 0 && !d4at_end(); r = d4step(1))
      out.emplace_back(f4as_text(field));
    i4make_current(previous);
    return out;
  }
  ProgramRun books_check() {
    return run_program(shell_quoted(built_program("tools/books")) + " check " + shell_quoted(books_.dir().string()) +
                       " 2>&1");
  }
};

TEST_F(HousekeepingTest, PackRemovesMarkedRecordsAndRebuildsTheIndexes) {
  for (const char* ref : {"A00001", "A00002", "A00003", "A00004"}) add_posting(ref, 100);
  add_name("Keep one      ", 100);
  add_name("Drop one      ", 200);
  mark_deleted(book_handles.ledger_table, 2);
  mark_deleted(book_handles.ledger_table, 4);
  mark_deleted(book_handles.names_table, 2);

  // The progress lines over the menu's backdrop, and the box waiting for a key.
  EXPECT_FALSE(run([] { run_menus(); }, "P\r"));
  expect_texts({{1, 1, "Packing options"},
                {3, 1, "Packing accounts"},
                {5, 1, "Packing names"}},
               "pack");
  EXPECT_NE(screen_dump().find("Press a key to continue...!"), std::string::npos);

  reopen();
  EXPECT_EQ(texts(book_handles.ledger_table, book_handles.cashref2),
            (std::vector<std::string>{"A00001", "A00003"}));
  EXPECT_EQ(texts(book_handles.names_table, book_handles.allnames),
            (std::vector<std::string>{"Keep one       "}));
  EXPECT_EQ(texts(book_handles.options_table, book_handles.options.yourn).size(), 1u);

  // A key after the box returns to the main menu; Esc there ends.
  fresh_screen();
  EXPECT_TRUE(run([] { run_menus(); }, "P\r \x1b"));
  d4close_every();
  const ProgramRun check = books_check();
  EXPECT_EQ(check.status, 0) << check.out;
  EXPECT_FALSE(fs::exists(books_.dir() / "PLAXON3.BAK"));
}

TEST_F(HousekeepingTest, ReindexRepairsIndexesThatMissARecord) {
  add_posting("B00001", 300);
  d4close_every();
  // A record appended by another program, which keeps no index.
  const ProgramRun append = run_program(
      "cd " + shell_quoted(books_.dir().string()) +
      " && /usr/bin/python3 -c \"import dbf; t = dbf.Table('PLAXON3.DBF'); "
      "t.open(mode=dbf.READ_WRITE); t.append({'cashref2': 'B00000', 'acc_no': 7}); t.close()\"");
  ASSERT_EQ(append.status, 0);
  ASSERT_NE(books_check().status, 0);

  reopen();
  // The second R is the reindex item; Esc on the main menu afterwards ends.
  EXPECT_TRUE(run([] { run_menus(); }, "RR\r\x1b"));
  d4close_every();
  const ProgramRun check = books_check();
  EXPECT_EQ(check.status, 0) << check.out;

  reopen();
  d4pick_table(book_handles.ledger_table);
  i4make_current(book_handles.plx33);
  ASSERT_EQ(d4first_record(), 0);
  EXPECT_EQ(f4as_int(book_handles.acc_no), 7);  // found first in account order
}

}  // namespace
}  // namespace ledger_test
