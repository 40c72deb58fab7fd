// Posting cash: the form as laid out, its two questions, the two postings on
// the ledger account and the cashbook with the contra code of the account's
// band, in the table and all four indexes when the dialogue returns, as our
// engine, Python's dbf module, Perl's XBase and the books checker read them;
// and a dialogue's postings going in together or not at all.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ledger/cash_entry.h"
#include "ledger/post_cash.h"
#include "tests/ledger/entry_keys.h"
#include "tests/ledger/keys_seen.h"
#include "tests/ledger/ledger_fixture.h"
#include "tests/ledger/ledger_readback.h"
#include "tests/ledger/screen_pictures.h"
#include "tests/support/file_size_limit.h"

namespace ledger_test {
namespace {

struct CashForm {
  const char *reference, *cashbook, *account, *date, *period, *details, *received, *paid;
};

std::string cash_keys(const CashForm& f) {
  return fill({{f.reference, kRef}, {f.cashbook, kAcc}, {f.account, kAcc}, {f.date, kDate},
               {f.period, kPeriod}, {f.details, kDetails}, {f.received, kAmount}, {f.paid, kAmount}});
}

// The questions' boxes, row by row where they stand on the screen.
constexpr const char* kPostBox[] = {
    "╔══Do you want to post entries══╗", "║                               ║",
    "║                               ║", "║  Yes or No? Enter Y  or N !   ║",
    "║                               ║", "╚═══════════════════════════════╝"};
constexpr const char* kMoreBox[] = {
    "╔══Do you want to post more entries══╗", "║                                    ║",
    "║                                    ║", "║  Yes or No? Enter Y or N !         ║",
    "║                                    ║", "╚════════════════════════════════════╝"};

// The box's rows stand on screen rows 9 to 14, from column `left`.
void expect_box(const std::string& screen, const char* const (&box)[6], int left, const char* what) {
  const std::vector<std::string> rows = rows_of(screen);
  for (int i = 0; i < 6; ++i) {
    const std::string& row = rows[size_t(9 + i)];
    // Columns count cells, not bytes.
    const size_t at = row.find(box[i]);
    EXPECT_NE(at, std::string::npos) << what << ", box row " << i << "\n" << screen;
    if (at != std::string::npos) {
      EXPECT_EQ(cells(row.substr(0, at)), left) << what << ", box row " << i;
    }
  }
}

class PostCashTest : public LedgerTest {
 protected:
  std::string dir() const { return books_.dir().string(); }
};

TEST_F(PostCashTest, TheFormAndItsQuestionsAreLaidOut) {
  EXPECT_FALSE(run(post_cash, ""));
  expect_picture(rows_of(screen_dump()), screen_picture("post_cash_form.txt"), "the form");
  // Attributes: border and title grey, the fields black on grey, the
  // window's text yellow on blue.
  for (const auto& [row, column] : std::initializer_list<std::pair<int, int>>{{1, 0}, {1, 28}, {23, 78}})
    EXPECT_EQ(screen_attr(row, column), attr::grey) << row << "," << column;
  EXPECT_EQ(screen_attr(4, 21), attr::field);
  EXPECT_EQ(screen_attr(12, 46), attr::field);
  EXPECT_EQ(screen_attr(4, 2), attr::window_text);
  // The reading starts on the reference: the cursor at its first cell.
  EXPECT_EQ(video_cursor_row(), 4);
  EXPECT_EQ(video_cursor_column(), 21);

  fresh_screen();
  KeysSeen keys;
  EXPECT_TRUE(run(post_cash, "\x1bnn"));
  ASSERT_EQ(keys.seen().size(), 3u);
  expect_box(keys.seen()[1].screen, kPostBox, 24, "first question");
  expect_box(keys.seen()[2].screen, kMoreBox, 21, "second question");
  // Nothing was posted, and the dialogue left no window behind.
  EXPECT_TRUE(engine_records().empty());
  EXPECT_EQ(w4make_current(-1), -1);
}

TEST_F(PostCashTest, EachPostingPairBalancesWithTheContraCodeOfTheAccountsBand) {
  struct Case {
    CashForm form;
    const char* ledger_posting;
    const char* cashbook_posting;
  } cases[] = {
      {{"C00001", "1", "150", "050393", "01", "Receipt", "100.00", ""},
       "C00001|150|19930305|1|Receipt|0|0.00|0.00|100.00|0.00|880|0",
       "C00001|1|19930305|1|Receipt|0|100.00|0.00|0.00|0.00|880|0"},
      {{"C00002", "2", "600", "060393", "02", "Supplier paid", "", "50.00"},
       "C00002|600|19930306|2|Supplier paid|0|50.00|0.00|0.00|0.00|881|0",
       "C00002|2|19930306|2|Supplier paid|0|0.00|0.00|50.00|0.00|881|0"},
      // A ledger account below 100: a transfer between cashbooks.
      {{"C00003", "1", "3", "070393", "02", "To petty cash", "", "20.00"},
       "C00003|3|19930307|2|To petty cash|0|20.00|0.00|0.00|0.00|882|0",
       "C00003|1|19930307|2|To petty cash|0|0.00|0.00|20.00|0.00|882|0"},
      // Both amounts: each posting carries one on each side.
      {{"C00004", "2", "499", "080393", "03", "Contra", "30.00", "10.00"},
       "C00004|499|19930308|3|Contra|0|10.00|0.00|30.00|0.00|880|0",
       "C00004|2|19930308|3|Contra|0|30.00|0.00|10.00|0.00|880|0"},
      {{"C00005", "1", "500", "080393", "03", "First purchase", "12.34", ""},
       "C00005|500|19930308|3|First purchase|0|0.00|0.00|12.34|0.00|881|0",
       "C00005|1|19930308|3|First purchase|0|12.34|0.00|0.00|0.00|881|0"},
      // Numbers shorter than their fields, typed over the form's zeros.
      {{"C00006", "1", "12", "090393", "1", "Small sums", "1000", ""},
       "C00006|12|19930309|1|Small sums|0|0.00|0.00|1000.00|0.00|882|0",
       "C00006|1|19930309|1|Small sums|0|1000.00|0.00|0.00|0.00|882|0"},
      // A two-digit year takes the century nearest today: 26 is 2026.
      {{"C00007", "1", "150", "010426", "01", "This century", "5.00", ""},
       "C00007|150|20260401|1|This century|0|0.00|0.00|5.00|0.00|880|0",
       "C00007|1|20260401|1|This century|0|5.00|0.00|0.00|0.00|880|0"},
      // Nothing typed: zero amounts are posted as they are, ledger account 0
      // counting as a cashbook.
      {{"", "", "", "", "", "", "", ""}, "|0|-|0||0|0.00|0.00|0.00|0.00|882|0",
       "|0|-|0||0|0.00|0.00|0.00|0.00|882|0"},
  };
  std::vector<std::string> expected;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ledger_posting);
    fresh_screen();
    EXPECT_TRUE(run(post_cash, cash_keys(c.form) + "yn"));
    expected.push_back(c.ledger_posting);
    expected.push_back(c.cashbook_posting);
    // In the table as soon as the dialogue returns.
    EXPECT_EQ(engine_records(), expected);
  }
  expect_books_hold(dir(), expected);
}

TEST_F(PostCashTest, TheDialogueRepeatsWithAFreshFormUntilNoMoreIsWanted) {
  const std::string first = cash_keys({"C00001", "1", "150", "050393", "01", "Receipt", "100.00", ""});
  const std::string second = cash_keys({"C00002", "2", "600", "060393", "02", "Paid", "", "50.00"});
  KeysSeen keys;
  // Yes to both questions (any key but n and N is yes), then a second form,
  // then no more.
  EXPECT_TRUE(run(post_cash, first + "\r " + second + "YN"));
  const std::vector<KeySeen>& seen = keys.seen();
  ASSERT_EQ(seen.size(), first.size() + second.size() + 4);
  expect_picture(rows_of(seen[first.size() + 2].screen), screen_picture("post_cash_form.txt"),
                 "the second form");
  EXPECT_EQ(engine_records().size(), 4u);
}

TEST_F(PostCashTest, NothingIsWrittenBeforeTheFirstQuestionAndNoToItWritesNothing) {
  const std::string keys = cash_keys({"C00001", "1", "150", "050393", "01", "Receipt", "100.00", ""});
  // Stopped at the first question: the form has been read, nothing posted.
  EXPECT_FALSE(run(post_cash, keys));
  EXPECT_NE(screen_dump().find("Do you want to post entries"), std::string::npos) << screen_dump();
  EXPECT_TRUE(engine_records().empty());
  // "n" discards the form; "y" to more entries shows a fresh, empty one.
  fresh_screen();
  EXPECT_FALSE(run(post_cash, keys + "ny"));
  expect_picture(rows_of(screen_dump()), screen_picture("post_cash_form.txt"), "after n, y");
  EXPECT_TRUE(engine_records().empty());
}

TEST_F(PostCashTest, EscInTheFormStillAsksAndPostsWhatWasTyped) {
  // Esc in the ledger account number keeps what was typed into it.
  KeysSeen keys;
  EXPECT_TRUE(run(post_cash, "C00007" "1\r" "3\x1b" "yn"));
  const KeySeen* asked = keys.first_showing("Do you want to post entries");
  ASSERT_NE(asked, nullptr);
  EXPECT_EQ(asked->key, 'y');
  EXPECT_EQ(engine_records(), (std::vector<std::string>{"C00007|3|-|0||0|0.00|0.00|0.00|0.00|882|0",
                                                        "C00007|1|-|0||0|0.00|0.00|0.00|0.00|882|0"}));
}

// A value the ledger cannot hold stops the pair: the ledger posting that went
// in first comes out again, the error names the field, and the form is read
// again. (The form's fields are too narrow to type such values; a caller that
// sets the variables meets the same.)
TEST_F(PostCashTest, APairThatCannotBeWrittenWholeLeavesNothing) {
  struct Case {
    double received;
    long cashbook;
    const char* named;
  } cases[] = {{123456.78, 1, "NETPAID"}, {10.0, 1234, "ACC_NO"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.named);
    fresh_screen();
    cash_reference = "C00001";
    ledger_account_number = 150;
    cashbook_number = c.cashbook;
    cash_date = "19930305";
    cash_period = 1;
    cash_details = "Too much       ";
    amount_received = c.received;
    amount_paid = 0;
    KeysSeen keys;
    DialogueTurn turn = DialogueTurn::done;
    EXPECT_TRUE(run([&] { turn = post_cash_confirm(); }, "y" + std::string(1, ' ')));
    EXPECT_EQ(turn, DialogueTurn::same_form);
    const KeySeen* error = keys.first_showing("Error Number:  210");
    ASSERT_NE(error, nullptr) << keys.seen().back().screen;
    EXPECT_NE(error->screen.find(c.named), std::string::npos) << error->screen;
    EXPECT_TRUE(engine_records().empty());
  }
  expect_books_hold(dir(), {});
}

// The disk fills up between the two postings: neither stays, the error names
// the table, the form comes back as typed, and once there is room again it
// posts as usual.
TEST_F(PostCashTest, AFullDiskBetweenThePostingsLeavesNeitherAndTheFormComesBackAsTyped) {
  // Enough postings first that the table outgrows the index files, whose
  // blocks the limit must leave alone.
  d4pick_table(book_handles.ledger_table);
  for (int i = 0; i < 20; ++i) {
    d4blank_record();
    f4put_text(book_handles.cashref2, ("P" + std::to_string(10000 + i)).c_str());
    ASSERT_EQ(d4add_record(), 0);
  }
  d4flush_all();
  const uint64_t room = fs::file_size(books_.dir() / "PLAXON3.DBF") + 73 + 36;  // one posting
  std::optional<plaxon_test::FileSizeLimit> full;
  full.emplace(room);
  constexpr int kDismiss = key::f10;
  KeysSeen keys;
  keys.on_key(kDismiss, [&] { full.reset(); });
  const CashForm form{"C00001", "1", "150", "050393", "01", "Receipt", "100.00", ""};
  EXPECT_TRUE(run(post_cash, cash_keys(form) + "y", {kDismiss, 27, 'y', 'n'}));
  full.reset();

  const KeySeen* error = keys.first_showing("Error Number:  90");
  ASSERT_NE(error, nullptr);
  EXPECT_EQ(error->key, kDismiss);
  EXPECT_NE(error->screen.find("PLAXON3.DBF"), std::string::npos) << error->screen;
  // The form again, with what was typed, and the table as it was.
  const KeySeen& again = keys.seen()[keys.seen().size() - 3];
  EXPECT_EQ(again.key, 27);
  EXPECT_EQ(again.ledger_records, 20);
  const std::vector<std::string> rows = rows_of(again.screen);
  for (const TextAt& line : std::initializer_list<TextAt>{
           {4, 0, "║ Reference          C00001 "},
           {6, 0, "║ Ledger Account Number   150 "},
           {9, 0, "║ Details            Receipt  "},
           {12, 0, "║ CR Received re Account                        100.00 "}})
    EXPECT_EQ(rows[size_t(line.row)].substr(0, line.text.size()), line.text);

  std::vector<std::string> records = engine_records();
  ASSERT_EQ(records.size(), 22u);
  EXPECT_EQ(records[20], "C00001|150|19930305|1|Receipt|0|0.00|0.00|100.00|0.00|880|0");
  EXPECT_EQ(records[21], "C00001|1|19930305|1|Receipt|0|100.00|0.00|0.00|0.00|880|0");
  expect_books_hold(dir(), records);
}

TEST(ContraCode, FollowsTheBandOfTheLedgerAccount) {
  struct Case {
    long account, code;
  } cases[] = {{0, 882}, {1, 882}, {99, 882}, {100, 880}, {499, 880}, {500, 881}, {999, 881}, {-5, 882}};
  for (const Case& c : cases) EXPECT_EQ(contra_code(c.account), c.code) << c.account;
}

}  // namespace
}  // namespace ledger_test
