// Browsing the postings: one per row under the headings, in the order of the
// ledger index made controlling last.
#include <sstream>
#include <string>
#include <vector>

#include "ledger/entry_actions.h"
#include "platform/keyboard.h"
#include "tests/ledger/ledger_fixture.h"
#include "tests/ledger/run_program.h"

namespace ledger_test {
namespace {

class BrowseAccountsTest : public LedgerTest {
 protected:
  void SetUp() override {
    LedgerTest::SetUp();
    struct Posting {
      const char* reference;
      long account;
      double net;
      const char* date;
    } postings[] = {{"C00003", 100, 1.5, "20260401"}, {"A00001", 500, 22.0, "19260401"},
                    {"B00002", 2, 333.25, "        "}};
    d4pick_table(book_handles.ledger_table);
    for (const Posting& p : postings) {
      d4blank_record();
      f4put_text(book_handles.cashref2, p.reference);
      f4put_int(book_handles.acc_no, p.account);
      f4put_double(book_handles.netrecd, p.net);
      f4put_int(book_handles.period, 4);
      f4put_text(book_handles.date, p.date);
      ASSERT_EQ(d4add_record(), 0);
    }
  }
  // The browse rows from window row 3 (screen row 5), columns 1 to 78.
  static std::vector<std::string> rows(int count) {
    std::vector<std::string> out;
    for (int r = 0; r < count; ++r) out.push_back(screen_text(5 + r, 2, 77));
    return out;
  }
};

TEST_F(BrowseAccountsTest, ShowsPostingsInTheOrderLastChosen) {
  struct Case {
    int BookHandles::*index;
    std::vector<std::string> references;
  } cases[] = {
      {&BookHandles::plx32, {"A00001", "B00002", "C00003"}},  // as start-up leaves it
      {&BookHandles::plx33, {"B00002", "C00003", "A00001"}},  // as a statement leaves it
  };
  for (const Case& c : cases) {
    fresh_screen();
    d4pick_table(book_handles.ledger_table);
    i4make_current(book_handles.*(c.index));
    // Z switches to the browse view, T goes to the top.
    EXPECT_FALSE(run(browse_accounts_data, "ZT"));
    const std::vector<std::string> shown = rows(3);
    for (size_t i = 0; i < 3; ++i)
      EXPECT_EQ(shown[i].substr(0, 6), c.references[i]) << screen_dump();
  }
  // A whole row: every field at its column with its width (blank amounts show
  // only their decimal point).
  EXPECT_EQ(rows(1)[0],
            "B00002   2        333.25      .        .        .                         4  ");
}

// Modify with Enter through every field of every posting keeps their dates,
// of this century and of the last, as the file held them.
TEST_F(BrowseAccountsTest, ModifyPassedOverKeepsEveryDate) {
  const std::string dir = books_.dir().string();
  // Reference and date of each posting, as the dbf module reads them back.
  const auto read_back = [&dir] {
    const ProgramRun read = run_program("cd " + shell_quoted(dir) + " && /usr/bin/python3 " +
                                        shell_quoted(source_file("tests/ledger/read_ledger.py")));
    EXPECT_EQ(read.status, 0);
    std::vector<std::string> dates;
    std::istringstream lines(read.out);
    for (std::string line; std::getline(lines, line);) {
      std::istringstream fields(line);
      std::string reference, account, date;
      std::getline(fields, reference, '|');
      std::getline(fields, account, '|');
      std::getline(fields, date, '|');
      dates.push_back(reference + " " + date);
    }
    return dates;
  };
  reopen();
  const std::vector<std::string> stored = {"C00003 20260401", "A00001 19260401", "B00002 -"};
  ASSERT_EQ(read_back(), stored);

  const std::string pass_over = "M" + std::string(12, '\r');
  script_type("T" + pass_over);
  script_keys({key::down});
  script_type(pass_over);
  script_keys({key::down});
  script_type(pass_over + "X");
  d4pick_table(book_handles.ledger_table);
  EXPECT_TRUE(run(browse_accounts_data, ""));
  d4close_every();
  EXPECT_EQ(read_back(), stored);
}

}  // namespace
}  // namespace ledger_test
