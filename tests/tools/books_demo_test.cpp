// The demo books read back through the engine: a believable business whose
// postings keep the ledger's rules (bands, sides, VAT, contra pairs).
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <map>
#include <set>

#include "engine/d4.h"
#include "engine/dates.h"
#include "tests/tools/books_scratch.h"
#include "tools/books_demo_ledger.h"
#include "tools/books_run.h"

namespace {

using books_test::InDirectory;
using books_test::ScratchDir;

// Makes demo books with books_run, then reads them back through the engine, so that what is
// checked is what lies in the tables. The postings are copied into plain structs and the names
// into sets of numbers before the tables are closed, and the rules are then checked in memory.
// Tables are opened by bare name, so the reading has to run inside InDirectory and after
// d4engine_start. A second test compares the index files byte for byte before and after a reindex.
struct Read {
  std::string reference, date, details;
  long account, period, vat_code, nominal, reconciled;
  double nr, vr, np, vp;
};

// Rounds to the nearest penny, so that amounts held as doubles are compared as whole numbers.
long pence(double pounds) { return std::lround(pounds * 100); }

std::vector<Read> read_postings() {
  std::vector<Read> all;
  EXPECT_GE(d4open_table("PLAXON3"), 0);
  const auto field = [](const char* name) { return f4ref(name); };
  const int ref = field("CASHREF2"), acc = field("ACC_NO"), date = field("DATE"),
            period = field("PERIOD"), details = field("DETAILS"), vat = field("VAT_CODE"),
            nr = field("NETRECD"), vr = field("VATRECD"), np = field("NETPAID"),
            vp = field("VATPAID"), nl = field("NL_NO"), rec = field("BANK_REC");
  for (long n = 1; n <= d4record_count(); ++n) {
    EXPECT_EQ(d4goto_record(n), 0);
    // The values go in by position and must keep the order of Read's fields: three texts, five
    // whole numbers, four amounts.
    all.push_back({f4as_text(ref), f4as_text(date), f4as_text(details), f4as_int(acc),
                   f4as_int(period), f4as_int(vat), f4as_int(nl), f4as_int(rec),
                   f4as_double(nr), f4as_double(vr), f4as_double(np), f4as_double(vp)});
  }
  return all;
}

std::set<long> named(const char* field) {
  std::set<long> numbers;
  EXPECT_GE(d4open_table("NAMES2"), 0);
  const int handle = f4ref(field);
  for (long n = 1; n <= d4record_count(); ++n) {
    d4goto_record(n);
    // A zero means the name has no number of this kind, so a posting to account or nominal 0 fails
    // the lookup later.
    if (f4as_int(handle) != 0) numbers.insert(f4as_int(handle));
  }
  return numbers;
}

class DemoBooks : public ::testing::TestWithParam<long> {};

TEST_P(DemoBooks, KeepTheLedgersRules) {
  ScratchDir scratch;
  std::ostringstream out, err;
  std::vector<std::string> args = {"demo", scratch.str()};
  // A negative parameter leaves the option out, which tries the command's own default number of
  // postings.
  if (GetParam() >= 0) args.insert(args.end(), {"--postings", std::to_string(GetParam())});
  ASSERT_EQ(books_run(args, out, err), 0) << err.str();

  InDirectory here(scratch.path());
  ASSERT_GE(d4engine_start(), 0);
  const std::vector<Read> postings = read_postings();
  const std::set<long> accounts = named("ACCOUNT");
  const std::set<long> nominals = named("NOMINAL_NO");
  d4close_every();

  std::map<long, long> contra_balance;  // pence by contra code
  std::set<long> periods;
  long outstanding = 0, cleared = 0;
  for (size_t i = 0; i < postings.size(); ++i) {
    const Read& p = postings[i];
    SCOPED_TRACE("posting " + std::to_string(i + 1) + " " + p.reference);
    EXPECT_TRUE(accounts.count(p.account)) << p.account;
    EXPECT_TRUE(nominals.count(p.nominal)) << p.nominal;
    EXPECT_TRUE(engine::date_is_valid(p.date)) << p.date;
    // The month is characters 5 and 6 of YYYYMMDD and period 1 is April: 20260415 gives 4, which
    // is 1 + 3.
    EXPECT_EQ(std::stoi(p.date.substr(4, 2)), p.period + 3) << p.date;
    EXPECT_GE(p.period, 1);
    EXPECT_LE(p.period, 6);
    periods.insert(p.period);
    (p.reconciled == 0 ? outstanding : cleared)++;
    // Zero is an outstanding posting; otherwise the number is a period, never earlier than the
    // posting's own.
    if (p.reconciled != 0) {
      EXPECT_GE(p.reconciled, p.period);
    }
    // VAT at 17.5 % to the penny on codes 1 and 5, none on code 0.
    for (const auto& [net, vat] : {std::pair{p.nr, p.vr}, std::pair{p.np, p.vp}}) {
      // Whole-number sum that rounds to the nearest penny: net 12.34 is 1234 * 175 + 500 = 216450,
      // and dividing by 1000 gives 216, or 2.16. A side with no net comes to 500 / 1000 = 0, so it
      // may carry no VAT either.
      const long expected = p.vat_code == 0 ? 0 : (pence(net) * 175 + 500) / 1000;
      EXPECT_EQ(pence(vat), expected) << "net " << net << " code " << p.vat_code;
    }
    EXPECT_TRUE(p.vat_code == 0 || p.vat_code == 1 || p.vat_code == 5) << p.vat_code;
    if (p.nominal >= 880 && p.nominal <= 882) {
      contra_balance[p.nominal] += pence(p.nr + p.vr - p.np - p.vp);
      // The contra code follows the ledger account's band.
      const long ledger = p.account < 100 && i > 0 && postings[i - 1].reference == p.reference
                              ? postings[i - 1].account
                              : p.account;
      // An account below 100 that follows a posting with the same reference is judged by that
      // posting's account: after account 501 it must carry 881, after 101 it must carry 880, and
      // standing alone 882.
      EXPECT_EQ(p.nominal, ledger >= 500 ? 881 : ledger >= 100 ? 880 : 882) << ledger;
    }
    // Sales ledger postings sit on the side their kind of document gives.
    if (p.account >= 100 && p.account < 500 && p.nominal == 880) {
      EXPECT_GT(p.np, 0);
    }
    if (p.account >= 100 && p.account < 500 && p.vat_code == 5) {
      EXPECT_GT(p.vr + p.vp, 0);
    }
  }
  for (const auto& [code, balance] : contra_balance) EXPECT_EQ(balance, 0) << "contra " << code;
  if (postings.size() >= 100) {
    // A small set of postings need not reach every period and contra code, so the spread is asked
    // for only from 100 postings up.
    EXPECT_EQ(periods.size(), 6u);
    EXPECT_GT(outstanding, 0);
    EXPECT_GT(cleared, 0);
    EXPECT_EQ(contra_balance.size(), 3u);
  }
}

INSTANTIATE_TEST_SUITE_P(SmallAndLarge, DemoBooks, ::testing::Values(-1L, 5000L));

// The demo's postings go into their indexes by appends, queued and put in
// several times over as they gather, the last at close with the four
// indexes side by side: every index ends as the very file a reindex writes.
TEST(DemoBooksIndexes, AreTheFilesAReindexWrites) {
  ScratchDir scratch;
  std::ostringstream out, err;
  ASSERT_EQ(books_run({"demo", scratch.str(), "--postings", "400000"}, out, err), 0) << err.str();
  const char* const names[] = {"PLX32.NDX", "PLX33.NDX", "PLX34.NDX", "PLX35.NDX",
                               "NAM21.NDX", "NAM22.NDX", "NAM23.NDX"};
  auto bytes_of = [&](const char* name) {
    std::ifstream in(scratch.path() / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  std::vector<std::string> appended;
  // Read before the reindex, which writes files of the same names in the same folder.
  for (const char* name : names) appended.push_back(bytes_of(name));
  ASSERT_EQ(books_run({"reindex", scratch.str()}, out, err), 0) << err.str();
  for (size_t i = 0; i < std::size(names); ++i) {
    // A file that cannot be opened reads as an empty string, and two of those would compare equal.
    EXPECT_FALSE(appended[i].empty()) << names[i];
    EXPECT_TRUE(appended[i] == bytes_of(names[i])) << names[i] << " differs from its reindex";
  }
}

}  // namespace
