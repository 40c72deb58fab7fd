// Moving through a table in record and index order, finding keys, and the
// write of a changed record before every move.
#include <algorithm>
#include <filesystem>
#include <functional>
#include <random>

#include "tests/engine/table_fixture.h"

namespace table_test {
namespace {

class NavigationTest : public TableTest {
 protected:
  void make_four() {
    make_ledger({{"D4", 300, "20240104", 4}, {"B2", 100, "20240102", 2},
                 {"C3", 100, "20240103", 3}, {"A1", 200, "20240101", 1}});
  }
  std::string ref_here() {
    std::string r = f4as_text(ref_f);
    return r.substr(0, r.find(' '));
  }
};

TEST_F(NavigationTest, WalksInRecordOrderAndInEachIndexOrder) {
  make_four();
  EXPECT_EQ(walk(), "A1,B2,C3,D4");  // REF controls after it was made last
  i4make_current(acc_);
  EXPECT_EQ(walk(), "B2,C3,A1,D4");  // equal keys follow record order
  EXPECT_EQ(i4make_current(-1), acc_);
  EXPECT_EQ(walk(), "D4,B2,C3,A1");
}

struct StepCase {
  const char* start;  // "first", "last" or "end"
  long n;
  int result;
  const char* lands;  // reference there, "" past the end
  bool at_start, at_end;
};

TEST_F(NavigationTest, StepsStopAtTheEdges) {
  make_four();
  const StepCase cases[] = {
      {"first", 1, r4success, "B2", false, false}, {"first", 3, r4success, "D4", false, false},
      {"first", 4, r4eof, "", false, true},         {"first", 9, r4eof, "", false, true},
      {"first", -1, r4bof, "A1", true, false},      {"last", -2, r4success, "B2", false, false},
      {"last", -7, r4bof, "A1", true, false},       {"end", -1, r4success, "D4", false, false},
      {"end", -4, r4success, "A1", false, false},   {"end", 1, r4eof, "", false, true},
      {"end", -5, r4bof, "A1", true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.start) + " " + std::to_string(c.n));
    if (std::string(c.start) == "first") d4first_record();
    if (std::string(c.start) == "last") d4last_record();
    if (std::string(c.start) == "end") {
      d4last_record();
      d4step(1);
    }
    EXPECT_EQ(d4step(c.n), c.result);
    EXPECT_EQ(ref_here(), c.lands);
    EXPECT_EQ(d4at_start(), c.at_start);
    EXPECT_EQ(d4at_end(), c.at_end);
    if (c.at_end) {
      EXPECT_EQ(d4record_number(), 5);
    }
  }
  // Record order.
  i4make_current(-1);
  d4goto_record(2);
  EXPECT_EQ(d4step(-1), r4success);
  EXPECT_EQ(d4record_number(), 1);
  EXPECT_EQ(d4step(-1), r4bof);
  EXPECT_TRUE(d4at_start());
  EXPECT_EQ(d4step(3), r4success);
  EXPECT_EQ(d4record_number(), 4);
  EXPECT_EQ(d4step(1), r4eof);
  EXPECT_EQ(d4last_record(), r4success);
  EXPECT_EQ(ref_here(), "A1");
  EXPECT_TRUE(errors().empty());
}

TEST_F(NavigationTest, EmptyTableStandsAtBothEnds) {
  make_ledger({});
  EXPECT_EQ(d4record_count(), 0);
  EXPECT_EQ(d4first_record(), r4eof);
  EXPECT_TRUE(d4at_end());
  EXPECT_TRUE(d4at_start());
  EXPECT_EQ(d4record_number(), 1);
  EXPECT_EQ(d4last_record(), r4eof);
  EXPECT_EQ(d4find_number(5), r4eof);
  EXPECT_EQ(d4goto_record(1), r4error);
  EXPECT_EQ(errors(), std::vector<int>{int(E4::record_number)});
}

TEST_F(NavigationTest, FindsExactKeysNextHigherKeysAndTheEnd) {
  make_four();
  i4make_current(acc_);
  const struct {
    double key;
    int result;
    const char* lands;
  } number_cases[] = {{100, r4success, "B2"}, {200, r4success, "A1"}, {150, r4after, "A1"},
                      {0, r4after, "B2"},     {301, r4eof, ""}};
  for (const auto& c : number_cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(d4find_number(c.key), c.result);
    EXPECT_EQ(ref_here(), c.lands);
  }
  i4make_current(ref_);
  EXPECT_EQ(d4find_text("C3"), r4success);
  EXPECT_EQ(ref_here(), "C3");
  EXPECT_EQ(d4find_text("B"), r4after);
  EXPECT_EQ(ref_here(), "B2");
  EXPECT_EQ(d4find_text("ZZ"), r4eof);
  EXPECT_TRUE(d4at_end());
  // A numeric index takes the text as a number.
  i4make_current(acc_);
  EXPECT_EQ(d4find_text(" 300"), r4success);
  EXPECT_EQ(ref_here(), "D4");
  // Stepping on from a found record follows the index.
  d4find_number(100);
  d4step(1);
  EXPECT_EQ(ref_here(), "C3");
  // Without a controlling index the first open index is searched.
  i4make_current(-1);
  EXPECT_EQ(d4find_number(200), r4success);
  EXPECT_EQ(ref_here(), "A1");
}

TEST_F(NavigationTest, DateIndexIsSearchedWithCcyymmddText) {
  make_four();
  const int by_date = i4create("BYDATE", "DATE");
  ASSERT_GE(by_date, 0);
  EXPECT_EQ(i4key_type(by_date), 'D');
  EXPECT_EQ(walk(), "A1,B2,C3,D4");
  EXPECT_EQ(d4find_text("20240103"), r4success);
  EXPECT_EQ(ref_here(), "C3");
  EXPECT_EQ(d4find_text("20240102"), r4success);
  EXPECT_EQ(d4find_text("20231231"), r4after);
  EXPECT_EQ(ref_here(), "A1");
}

TEST_F(NavigationTest, ChangedRecordIsWrittenBeforeEveryKindOfMove) {
  make_four();
  const std::vector<std::pair<const char*, std::function<void()>>> moves{
      {"step", [] { d4step(1); }},
      {"goto", [] { d4goto_record(1); }},
      {"first", [] { d4first_record(); }},
      {"last", [] { d4last_record(); }},
      {"find", [] { d4find_text("A1"); }},
  };
  long account = 400;
  for (const auto& [name, move] : moves) {
    SCOPED_TRACE(name);
    i4make_current(ref_);
    d4find_text("B2");
    f4put_int(acc_f, account);
    move();
    d4goto_record(2);
    EXPECT_EQ(f4as_int(acc_f), account);
    // ACCNO follows the new key; REF is unchanged.
    i4make_current(acc_);
    EXPECT_EQ(d4find_number(double(account)), r4success);
    EXPECT_EQ(d4record_number(), 2);
    account += 10;
  }
  i4make_current(acc_);
  EXPECT_EQ(walk(), "C3,A1,D4,B2");
  EXPECT_TRUE(errors().empty());
}

// A record read copies nothing aside until its buffer first changes: a
// deletion mark put after the read is written by the move; a buffer blanked
// after a read in index order steps on from the record it was read from; a
// put of the value already there leaves the record as it stands.
TEST_F(NavigationTest, ChangesAfterAReadAreMeasuredAgainstTheRecordRead) {
  make_four();
  i4make_current(acc_);  // B2, C3, A1, D4
  ASSERT_EQ(d4find_number(200), r4success);
  ASSERT_EQ(ref_here(), "A1");
  d4set_deleted(true);
  d4step(1);
  EXPECT_EQ(ref_here(), "D4");
  d4goto_record(4);
  EXPECT_TRUE(d4is_deleted());

  ASSERT_EQ(d4find_number(100), r4success);  // B2
  d4blank_record();
  EXPECT_EQ(d4step(1), r4success);
  EXPECT_EQ(ref_here(), "C3");
  EXPECT_EQ(d4step(-1), r4success);
  EXPECT_EQ(ref_here(), "B2");

  const std::vector<uint8_t> before = file_bytes("LEDGER.DBF");
  f4put_int(acc_f, 100);
  f4put_text(ref_f, "B2");
  EXPECT_EQ(d4write_record(), r4success);
  EXPECT_EQ(file_bytes("LEDGER.DBF"), before);  // nothing written
  EXPECT_TRUE(errors().empty());
}

TEST_F(NavigationTest, BlankedOrRereadBufferIsNeverWrittenOverTheRecord) {
  make_four();
  d4goto_record(1);
  d4blank_record();
  f4put_text(ref_f, "NEW");
  d4step(1);
  d4goto_record(1);
  EXPECT_EQ(ref_here(), "D4");
  EXPECT_EQ(d4record_count(), 4);

  f4put_text(ref_f, "GONE");
  EXPECT_EQ(d4reread_record(), r4success);
  EXPECT_EQ(ref_here(), "D4");
  d4step(1);
  d4goto_record(1);
  EXPECT_EQ(ref_here(), "D4");

  // A copy of the current record appended becomes a new record; the copied
  // one stays as it was.
  f4put_text(ref_f, "E5");
  ASSERT_EQ(d4add_record(), r4success);
  EXPECT_EQ(d4record_number(), 5);
  d4goto_record(1);
  EXPECT_EQ(ref_here(), "D4");
  i4make_current(ref_);
  EXPECT_EQ(walk(), "A1,B2,C3,D4,E5");
}

// An index attached under another name of its file (a link) is the one
// attached already, as one asked for by its own name is.
TEST_F(NavigationTest, AnIndexAttachedUnderAnotherNameIsTheOneAlreadyOpen) {
  make_four();
  std::filesystem::create_symlink("ACCNO.NDX", "ALIAS.NDX");
  EXPECT_EQ(i4attach("ALIAS"), acc_);
  EXPECT_EQ(i4attach("REF"), ref_);
  EXPECT_TRUE(errors().empty());
}

TEST_F(NavigationTest, IndexHandlesAttachFindAndName) {
  make_four();
  EXPECT_EQ(i4current(), ref_);
  EXPECT_EQ(i4attach("accno"), acc_);  // already open: only its handle
  EXPECT_EQ(i4current(), ref_);
  EXPECT_EQ(i4find_open("ACCNO"), acc_);
  EXPECT_EQ(i4find_open("ACCNO.NDX"), acc_);
  EXPECT_EQ(i4find_open("OTHER"), -1);
  EXPECT_STREQ(i4name(acc_), "ACCNO.NDX");
  EXPECT_EQ(i4key_type(acc_), 'N');
  EXPECT_EQ(i4key_type(ref_), 'C');
  EXPECT_STREQ(i4expression(ref_), "CASHREF2");
  EXPECT_EQ(i4open_list(), (std::vector<int>{acc_, ref_}));
  EXPECT_TRUE(errors().empty());

  d4close_every();
  const int t = d4open_table("ledger");
  EXPECT_EQ(d4open_table("LEDGER"), t);  // reselects
  const int a = i4attach("ACCNO");
  const int r = i4attach("REF");
  EXPECT_EQ(i4current(), r);
  EXPECT_EQ(i4make_current(a), r);
  EXPECT_EQ(walk(), "B2,C3,A1,D4");
  EXPECT_EQ(i4attach("NOSUCH"), r4error);
  EXPECT_EQ(errors(), std::vector<int>{int(E4::open)});
  EXPECT_EQ(i4make_current(999), r4error);
  EXPECT_EQ(errors(), std::vector<int>{int(E4::index_missing)});
}

// Many appends and changes in a scrambled order; every index must then hold
// each record once, in key order, also after the files are reopened.
TEST_F(NavigationTest, IndexesStayTrueThroughManyAppendsAndChanges) {
  make_ledger({});
  std::mt19937 rng(7);
  std::vector<long> accounts;
  for (int i = 0; i < 600; ++i) {
    const long a = long(rng() % 50);
    const std::string ref = "R" + std::to_string(rng() % 1000);
    append({ref.c_str(), a, "", 0});
    accounts.push_back(a);
  }
  for (int i = 0; i < 300; ++i) {
    const long n = long(rng() % accounts.size()) + 1;
    d4goto_record(n);
    accounts[size_t(n - 1)] = long(rng() % 50);
    f4put_int(acc_f, accounts[size_t(n - 1)]);
  }
  d4first_record();  // writes the last change
  auto check = [&] {
    i4make_current(acc_);
    std::vector<long> seen_accounts;
    std::vector<long> seen_records;
    for (int rc = d4first_record(); rc == r4success && !d4at_end(); rc = d4step(1)) {
      seen_accounts.push_back(f4as_int(acc_f));
      seen_records.push_back(d4record_number());
      EXPECT_EQ(f4as_int(acc_f), accounts[size_t(d4record_number() - 1)]);
    }
    EXPECT_TRUE(std::is_sorted(seen_accounts.begin(), seen_accounts.end()));
    std::sort(seen_records.begin(), seen_records.end());
    EXPECT_EQ(seen_records.size(), accounts.size());
    EXPECT_EQ(std::adjacent_find(seen_records.begin(), seen_records.end()), seen_records.end());
    // Walking backwards gives the same records in reverse.
    long back = 0;
    for (int rc = d4last_record(); rc == r4success; rc = d4step(-1)) ++back;
    EXPECT_EQ(back, long(accounts.size()));
  };
  check();
  d4close_every();
  d4open_table("LEDGER");
  acc_ = i4attach("ACCNO");
  i4attach("REF");
  check();
  EXPECT_TRUE(errors().empty());
}

TEST_F(NavigationTest, RebuildRepairsAnIndexThatMissedAppends) {
  make_four();
  d4close_every();
  d4open_table("LEDGER");
  ref_ = i4attach("REF");
  append({"B0", 1, "", 0});  // ACCNO is not open: it misses this one
  acc_ = i4attach("ACCNO");
  EXPECT_EQ(walk(), "B2,C3,A1,D4");
  // Stepping from the missing record goes on from where its key would be.
  d4goto_record(5);
  EXPECT_EQ(d4step(1), r4success);
  EXPECT_EQ(ref_here(), "B2");
  d4goto_record(5);
  f4put_int(acc_f, 250);  // written before the step: ACCNO cannot take the change
  EXPECT_EQ(d4step(-1), r4success);
  EXPECT_EQ(errors(), std::vector<int>{int(E4::index_corrupt)});
  EXPECT_EQ(i4rebuild(-1), r4success);
  EXPECT_EQ(walk(), "B2,C3,A1,B0,D4");
  d4goto_record(5);
  f4put_int(acc_f, 1);
  EXPECT_EQ(i4rebuild(-1), r4success);
  EXPECT_EQ(walk(), "B0,B2,C3,A1,D4");
  i4make_current(ref_);
  EXPECT_EQ(walk(), "A1,B0,B2,C3,D4");
}

TEST_F(NavigationTest, BadKeyExpressionIsReportedNamingTheIndex) {
  make_four();
  EXPECT_EQ(i4create("BAD", "NOSUCHFIELD+"), r4error);
  EXPECT_EQ(last_detail().rfind("BAD.NDX", 0), 0u) << last_detail();
  EXPECT_EQ(errors(), std::vector<int>{int(E4::expression)});
  EXPECT_FALSE(std::filesystem::exists("BAD.NDX"));
}

}  // namespace
}  // namespace table_test
