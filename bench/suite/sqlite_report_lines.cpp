/*
 * Writes one chosen report as a text file from SQL queries over the postings and the names, and
 * returns how many lines it wrote. sqlite_report_lines opens the file and hands it to a Writer,
 * whose run() picks the method for the report; that method writes headings, steps through its
 * queries and formats the results through ReportFile::line, which does the counting. The ranges
 * and settings come from kWholeBooks. A query that cannot be prepared yields no rows and sets a
 * flag, so the report runs to its end and the failure shows in the result, -1.
 */
#include "bench/suite/sqlite_report_lines.h"

#include <sqlite3.h>

#include <array>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <span>

namespace suite {

namespace {

// A prepared statement, finalized when it goes.
class Query {
 public:
  Query(sqlite3* db, const char* sql) {
    // A statement that cannot be prepared stays null. row() then answers false, so loops see an
    // empty result, and ok() tells the two cases apart.
    if (sqlite3_prepare_v2(db, sql, -1, &statement_, nullptr) != SQLITE_OK) statement_ = nullptr;
  }
  ~Query() { sqlite3_finalize(statement_); }
  Query(const Query&) = delete;
  Query& operator=(const Query&) = delete;

  bool ok() const { return statement_ != nullptr; }
  // The settings' ranges go in as ?1, ?2, ...
  Query& bind(int n, int value) {
    sqlite3_bind_int(statement_, n, value);
    return *this;
  }
  // Once this has answered false it must not be called again without intent: SQLite starts a
  // finished statement afresh at the next step. Loops that share one query therefore keep the last
  // answer in a `pending` flag.
  bool row() { return statement_ && sqlite3_step(statement_) == SQLITE_ROW; }
  // Goes back to before the first row; the bound values stay until they are bound again.
  void reset() { sqlite3_reset(statement_); }
  int number(int column) { return sqlite3_column_int(statement_, column); }
  double amount(int column) { return sqlite3_column_double(statement_, column); }
  // The text belongs to SQLite and lasts until the next step, reset or finalize, so it has to be
  // used or copied while its row is current. NULL reads as an empty string.
  const char* text(int column) {
    const unsigned char* t = sqlite3_column_text(statement_, column);
    return t ? reinterpret_cast<const char*>(t) : "";
  }

 private:
  sqlite3_stmt* statement_ = nullptr;
};

// The report file: lines ended as the programs end them (CR LF), counted.
class ReportFile {
 public:
  // Binary mode, so that the CR LF written by line() reaches the file unchanged on every platform.
  explicit ReportFile(const std::string& path) : file_(std::fopen(path.c_str(), "wb"), std::fclose) {}
  bool ok() const { return file_ != nullptr; }
  long lines() const { return lines_; }
  // release() gives up the pointer first, so the destructor does not close the file a second time.
  // The result of fclose matters because buffered text may fail to reach the disk only here. No
  // line may be written afterwards.
  bool close() { return file_ && std::fclose(file_.release()) == 0; }

  void blank() { line("%s", ""); }
  // Each call counts as one line, so a format or an argument with a line break in it would make
  // the count wrong. The attribute lets the compiler check the arguments against the format.
  [[gnu::format(printf, 2, 3)]] void line(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::vfprintf(file_.get(), format, args);
    va_end(args);
    std::fputs("\r\n", file_.get());
    ++lines_;
  }

 private:
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file_;
  long lines_ = 0;
};

// A date stored as CCYYMMDD, shown as "DD MMM YY" or "DD/MM/YY".
struct ShownDate {
  char text[16];
};
// A date of fewer than eight characters (never stored so) shows as blanks.
const char* eight(const char* stored) { return std::strlen(stored) >= 8 ? stored : "        "; }

ShownDate day_month_year(const char* text) {
  const char* stored = eight(text);
  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  ShownDate d{};
  const int month = (stored[4] - '0') * 10 + (stored[5] - '0');
  // The pieces are cut out by position: "20240307" gives "07" from 6, month 3 from 4 and 5, and
  // "24" from 2, so "07 Mar 24". Blanks give month (-16) * 10 - 16 = -176, which is outside 1 to
  // 12 and shows as three blanks, keeping the width at nine.
  std::snprintf(d.text, sizeof d.text, "%.2s %s %.2s", stored + 6, month >= 1 && month <= 12 ? kMonths[month - 1] : "   ",
                stored + 2);
  return d;
}
ShownDate day_slash_month(const char* text) {
  const char* stored = eight(text);
  ShownDate d{};
  // "20240307" becomes "07/03/24"; a blank date keeps its slashes, so the column stays eight wide.
  std::snprintf(d.text, sizeof d.text, "%.2s/%.2s/%.2s", stored + 6, stored + 4, stored + 2);
  return d;
}

// The names record of an account or a nominal code, looked up as the reports
// look it up: once for each account or code, when its section starts.
class NameLookUp {
 public:
  // A column name cannot be a bound parameter, so `by` is joined into the SQL text; the callers
  // here pass the literals "account" and "nominal". The statement is prepared once and run again
  // for each number.
  NameLookUp(sqlite3* db, const char* by)
      : query_(db, (std::string("SELECT name, add1, add2, add3, add4 FROM names WHERE ") + by + " = ?1 LIMIT 1").c_str()) {}
  bool find(int number) {
    // The reset has to come before the bind: SQLite refuses new values while a statement is part
    // way through its rows.
    query_.reset();
    query_.bind(1, number);
    found_ = query_.row();
    return found_;
  }
  // The name, or the report's text for a number without a names record.
  const char* name(const char* missing = "Not Found") { return found_ ? query_.text(0) : missing; }
  const char* address(int line) { return found_ ? query_.text(1 + line) : ""; }

 private:
  Query query_;
  bool found_ = false;
};

constexpr const char* kItemColumns =
    "Date      A/C Reference  Details         Rec  Debit     Credit    Balance";
constexpr const char* kItemRule = "--------- --- ---------- ---------------  -- --------- --------- --------- ";
constexpr const char* kVatColumns =
    " V CASHREF DATE    PER  DETAILS       PD VATRECD-  --RECD-- VATPAID   --PAID--";
constexpr const char* kVatRule = " - ------ -------- -- --------------- -- -------- --------- -------- ----------";
constexpr const char* kVatGroupRule = "                                         -------- --------- -------- ----------";

// Sums of doubles seldom cancel to exactly 0, so a balance within a tenth of a penny counts as
// nil: 0.0000001 is settled, -0.01 is not.
bool outside(double amount) { return amount > 0.001 || amount < -0.001; }

// The aged analyses' amounts of a group by PERIOD: 0 to 12, and 13 for any
// other period.
using Buckets = std::array<double, 14>;
// Period 12 keeps bucket 12, while 13, 40 and -1 share bucket 13, so that the buckets of a group
// still add up to its balance.
size_t period_bucket(int period) { return period >= 0 && period <= 12 ? size_t(period) : 13; }

// The four amounts of a group.
struct Totals {
  double net_received = 0, vat_received = 0, net_paid = 0, vat_paid = 0;
};

// Writes one report. It holds references to the file and the owner's lines and does not own the
// database, so the three must outlive it. `owner` needs at least one line, because dated_header
// reads the first without a check.
class Writer {
 public:
  Writer(sqlite3* db, ReportFile& out, const std::vector<std::string>& owner)
      : db_(db), out_(out), owner_(owner) {}
  bool failed() const { return failed_; }

  // Several reports share a method and differ by a flag: open items or every item, by invoice or
  // by receipts and payments. The names lists differ by the orders they are given.
  void run(Report report) {
    switch (report) {
      case Report::statements: account_items(true); break;
      case Report::account_history: account_items(false); break;
      case Report::account_balances: account_balances(); break;
      case Report::nominal_analysis: nominal_analysis(); break;
      case Report::nominal_summary: nominal_summary(); break;
      case Report::transactions_by_reference: transactions_by_reference(); break;
      case Report::vat_analysis: vat_listing(false); break;
      case Report::vat_summary: vat_summary(false); break;
      case Report::names_by_name: names({"name"}); break;
      case Report::names_by_number: names({"account", "nominal"}); break;
      case Report::trial_balance: trial_balance(); break;
      case Report::selected_balances: selected_balances(); break;
      case Report::aged_nominal: aged_nominal(); break;
      case Report::aged_account: aged_account(); break;
      case Report::aged_vat: aged_vat(); break;
      case Report::vat_cash_analysis: vat_listing(true); break;
      case Report::vat_cash_summary: vat_summary(true); break;
      case Report::profit_and_loss: profit_and_loss(); break;
    }
  }

 private:
  Query& checked(Query& q) {
    // Only notes the failure and returns the query all the same, so that a call can go on to bind
    // values. Once set, the flag stays set for the rest of the report.
    if (!q.ok()) failed_ = true;
    return q;
  }

  void dated_header(const char* title) {
    out_.blank();
    // The date and time are fixed text, so the output does not depend on the clock.
    out_.line(" Date & Time 25/12/26    09:00:00");
    out_.line(" %-20s%s", owner_[0].c_str(), title);
  }

  void owner_address() {
    // An empty string printed with a width is the way blanks are made here and in the lines below:
    // "%30s" of "" indents by 30.
    for (const std::string& line : owner_) out_.line("%30s%s", "", line.c_str());
  }

  // Statements (the open items of each account with an outstanding balance,
  // and of the first account whatever it holds) and the account history
  // (every item), by account, each with its running balance.
  void account_items(bool open_only) {
    const ReportOptions& s = kWholeBooks;
    // The accounts to state are settled before any item is read, because whether an account is
    // printed depends on its whole open balance, which its first row cannot tell.
    std::set<int> stated;
    if (open_only) {
      // The minimum is taken over every posting, settled ones included, so the first account gets
      // a statement even with no open item. With no postings, MIN still returns one row, holding
      // NULL, which reads as account 0.
      Query first(db_, "SELECT MIN(acc) FROM postings WHERE acc BETWEEN ?1 AND ?2");
      checked(first).bind(1, s.from_account).bind(2, s.to_account);
      if (first.row()) stated.insert(first.number(0));
      Query open(db_,
                 "SELECT acc, SUM(netr + vatr - netp - vatp) FROM postings"
                 " WHERE rec = 0 AND acc BETWEEN ?1 AND ?2 GROUP BY acc");
      checked(open).bind(1, s.from_account).bind(2, s.to_account);
      while (open.row()) {
        if (outside(open.amount(1))) stated.insert(open.number(0));
      }
    }
    // Both texts select the same columns in the same order, so one loop serves the two reports;
    // they differ in the test for rec = 0. The sort by account keeps each account's items
    // together, and id fixes their order within it.
    Query items(db_, open_only ? "SELECT acc, date, ref, nl, details, rec, netr + vatr, netp + vatp FROM postings"
                                 " WHERE rec = 0 AND acc BETWEEN ?1 AND ?2 ORDER BY acc, id"
                               : "SELECT acc, date, ref, nl, details, rec, netr + vatr, netp + vatp FROM postings"
                                 " WHERE acc BETWEEN ?1 AND ?2 ORDER BY acc, id");
    checked(items).bind(1, s.from_account).bind(2, s.to_account);
    NameLookUp names(db_, "account");
    // `any` tells whether `account` holds a number yet, which its starting 0 cannot, as 0 is a
    // valid account. `shown` is the decision for the current account and holds until the number
    // changes.
    bool any = false, shown = false;
    int account = 0;
    double balance = 0;
    auto heading = [&](int number) {
      if (s.print_address == 1) owner_address();
      out_.blank();
      out_.line(" Date        25/12/26  %s", open_only ? "Statement of Account" : " Account History   ");
      if (names.find(number)) {
        out_.line("   No %3d", number);
        out_.line(" %-15s", names.name());
        for (int i = 0; i < 4; ++i) out_.line(" %-20s", names.address(i));
      } else {
        out_.line(" %3d Account not found", number);
      }
      out_.blank();
      out_.line(" %s", kItemColumns);
      out_.line(" %s", kItemRule);
      // The running balance restarts with the heading. An account that is not shown gets no
      // heading, but its rows are skipped before they touch the balance.
      balance = 0;
    };
    // The first account's statement may have no open item.
    const bool first_stated = open_only && !stated.empty();
    // The set is ordered, so its first element is the lowest account, the one MIN found. Its
    // heading is written before the loop, which might meet no row for it.
    const int first = first_stated ? *stated.begin() : 0;
    if (first_stated) {
      account = first;
      any = shown = true;
      heading(account);
    }
    while (items.row()) {
      const int number = items.number(0);
      if (!any || number != account) {
        any = true;
        account = number;
        shown = !open_only || stated.count(number) > 0;
        // The first account already has its heading; a second one here would add lines and print
        // it twice.
        if (shown && !(first_stated && number == first)) heading(number);
      }
      if (!shown) continue;
      const double debit = items.amount(6), credit = items.amount(7);
      // Amounts received are debits: 100.00 received and then 40.00 paid show balances of 100.00
      // and 60.00.
      balance += debit - credit;
      out_.line(" %-9s %3d %-6s %3d %-15s  %2d%10.2f%10.2f%10.2f", day_month_year(items.text(1)).text, number,
                items.text(2), items.number(3), items.text(4), items.number(5), debit, credit, balance);
    }
  }

  // Account balances: a line an account (its name looked up), in three
  // sections (cash books, sales, purchases) with their totals.
  void account_balances() {
    dated_header("");
    // The last sum takes in the settled postings alone (rec not 0); on a ledger account they
    // should cancel out, and what is left goes into the reconciled column.
    Query sums(db_,
               "SELECT acc, SUM(netr + vatr), SUM(netp + vatp),"
               " SUM(CASE WHEN rec <> 0 THEN netr + vatr - netp - vatp ELSE 0 END)"
               " FROM postings GROUP BY acc ORDER BY acc");
    checked(sums);
    NameLookUp names(db_, "account");
    // The last account of each section: 0-99, 100-499 and 500-999.
    const int section_ends[] = {99, 499, 999};
    double grand_debit = 0, grand_credit = 0;
    bool pending = sums.row();
    for (const int last : section_ends) {
      out_.line(" Account Balances");
      out_.line(" A/c   DETAILS                     DR       CR      BALANCE  RECONCILED?");
      out_.line(" ---- --------------------     --------- --------- --------- ----------");
      double debit = 0, credit = 0;
      // One sorted query serves the three sections. The row that goes past `last` stays pending
      // and opens the next section: after account 99, a row for 120 ends the first loop and is
      // printed by the second. A section without accounts still gets its headings and zero totals.
      for (; pending && sums.number(0) <= last; pending = sums.row()) {
        const int account = sums.number(0);
        const double dr = sums.amount(1), cr = sums.amount(2), reconciled = sums.amount(3);
        debit += dr;
        credit += cr;
        if (names.find(account)) {
          // The last column holds the settled remainder of a ledger account, or 0.00 when there is
          // none or the account is a cash book. The 0 in the conditional becomes a double because
          // `reconciled` is one, as the format requires.
          out_.line(" %3d %-15s%10s%10.2f%10.2f%10.2f%s%10.2f", account, names.name(), "", dr, cr, dr - cr,
                    account > 99 && outside(reconciled) ? "  " : "", account > 99 && outside(reconciled) ? reconciled : 0);
        } else {
          out_.line(" Account not found%12s%10.2f%10.2f%10.2f", "", dr, cr, dr - cr);
        }
      }
      out_.line("%30s --------- --------- ---------", "");
      out_.line(" Totals%23s%10.2f%10.2f%10.2f", "", debit, credit, debit - credit);
      out_.line("%30s---------- --------- ---------", "");
      grand_debit += debit;
      grand_credit += credit;
    }
    out_.blank();
    out_.line("%30s---------- --------- ---------", "");
    out_.line(" Grand Totals%17s%10.2f%10.2f%10.2f", "", grand_debit, grand_credit, grand_debit - grand_credit);
    out_.line("%30s========== ========= =========", "");
  }

  // Nominal ledger analysis: every posting of the nominal codes in the
  // range, by code, each code headed by its name, a running balance.
  void nominal_analysis() {
    const ReportOptions& s = kWholeBooks;
    dated_header(" Nominal Ledger Analysis");
    out_.line(" From Account %3d    To Account %3d", s.from_account, s.to_account);
    Query items(db_,
                "SELECT nl, ref, date, acc, details, rec, netp, netr, vatp, vatr FROM postings"
                " WHERE nl BETWEEN ?1 AND ?2 ORDER BY nl, id");
    // The account range of the settings is used for the nominal codes too, and the heading above
    // prints it as such.
    checked(items).bind(1, s.from_account).bind(2, s.to_account);
    NameLookUp names(db_, "nominal");
    Totals all;
    bool any = false;
    int code = 0;
    double balance = 0;
    while (items.row()) {
      const int number = items.number(0);
      // A change of code starts a section: the balance goes back to 0 and the name is looked up
      // once. `any` makes the first row start one even when its code is 0, the value `code` begins
      // with.
      if (!any || number != code) {
        any = true;
        code = number;
        balance = 0;
        out_.line(" ===================================");
        if (names.find(number)) {
          out_.line(" Nominal No %3d %-15s", number, names.name());
        } else {
          out_.line(" Nominal No  Not found ????     ");
        }
        out_.line(" -----------------------------------");
        out_.line(" CASHREF DATE    A/C  NLNO DETAILS         PD  ---dr---  ---cr---   BALANCE ");
        out_.line(" ------ -------- ----  --- --------------- --  --------- ---------  ---------");
      }
      const double paid = items.amount(6), received = items.amount(7);
      all.net_paid += paid;
      all.net_received += received;
      all.vat_paid += items.amount(8);
      all.vat_received += items.amount(9);
      // Paid less received, the opposite of the account reports: here money paid is the debit.
      balance += paid - received;
      out_.line(" %-6s %-9s %3d  %3d %-15s %2d %10.2f%10.2f %10.2f", items.text(1), day_month_year(items.text(2)).text,
                items.number(3), number, items.text(4), items.number(5), paid, received, balance);
    }
    // The amounts of an item line start after 46 characters, so the totals are aligned to that
    // column.
    nominal_totals(all, 46);
  }

  void nominal_totals(const Totals& t, int column) {
    // Each label and its padding together fill `column` characters. " Totals " has 8, " VAT Totals
    // " 12 and " Grand Totals " 14, hence lead, lead - 4 and lead - 6: for column 46 that is 8 +
    // 38, 12 + 34 and 14 + 32. A longer label needs its padding cut by as much.
    const int lead = column - 8;
    out_.line("%*s --------- ---------  ---------", column - 1, "");
    out_.line(" Totals %*s%10.2f%10.2f %10.2f", lead, "", t.net_paid, t.net_received, t.net_paid - t.net_received);
    out_.line(" VAT Totals %*s%10.2f%10.2f", lead - 4, "", t.vat_paid, t.vat_received);
    out_.line("%*s --------- ---------  ---------", column - 1, "");
    const double paid = t.net_paid + t.vat_paid, received = t.net_received + t.vat_received;
    out_.line(" Grand Totals %*s%10.2f%10.2f %10.2f", lead - 6, "", paid, received, paid - received);
    out_.line("%*s ========= =========  =========", column - 1, "");
  }

  // Nominal ledger summary: a line a nominal code, its name looked up.
  void nominal_summary() {
    dated_header("  Nominal Ledger Summary");
    out_.line(" NO   DETAILS                  ---dr---  ---cr---   BALANCE ");
    out_.line(" ---- --------------------     --------- --------- ---------");
    out_.blank();
    Query sums(db_,
               "SELECT nl, SUM(netp), SUM(netr), SUM(vatp), SUM(vatr) FROM postings GROUP BY nl ORDER BY nl");
    checked(sums);
    NameLookUp names(db_, "nominal");
    Totals all;
    while (sums.row()) {
      const int code = sums.number(0);
      const double paid = sums.amount(1), received = sums.amount(2);
      all.net_paid += paid;
      all.net_received += received;
      all.vat_paid += sums.amount(3);
      all.vat_received += sums.amount(4);
      const bool found = names.find(code);
      // A code without a names record prints as 0 beside the text for a missing name, but its
      // amounts still count in the totals. The fields before the amounts take 30 characters, the
      // column passed to nominal_totals below.
      out_.line(" %3d %-20s%5s%10.2f%10.2f%10.2f", found ? code : 0, names.name(" Not found ????     "), "", paid,
                received, paid - received);
    }
    nominal_totals(all, 30);
  }

  // Transactions by reference: every posting of the periods in the range, a
  // line each, in reference order.
  void transactions_by_reference() {
    const ReportOptions& s = kWholeBooks;
    out_.line(" Transactions Summary Under Reference code.");
    out_.line("===============================================");
    out_.line(" From Period %2d      To Period %2d", s.from_period, s.to_period);
    out_.line("Ref    A/C  DATE    Per V Net Recd VAT Recd Net Paid VAT Paid Details        ");
    out_.line("------ --  -------- --  - -------- -------- -------- -------- ---------------");
    // INDEXED BY makes SQLite refuse the statement when by_reference is absent or cannot serve it,
    // so the report then fails instead of running on another plan. Within one reference, id
    // settles the order.
    Query items(db_,
                "SELECT ref, acc, date, period, vat, netr, vatr, netp, vatp, details FROM postings"
                " INDEXED BY by_reference WHERE period BETWEEN ?1 AND ?2 ORDER BY ref, id");
    checked(items).bind(1, s.from_period).bind(2, s.to_period);
    while (items.row()) {
      out_.line("%-6s %3d %-8s %2d  %1d %8.2f %8.2f %8.2f %8.2f %-15s", items.text(0), items.number(1),
                day_slash_month(items.text(2)).text, items.number(3), items.number(4), items.amount(5), items.amount(6),
                items.amount(7), items.amount(8), items.text(9));
    }
  }

  // The VAT analysis by invoice (cash: false) and by receipts and payments
  // (cash: true, a ledger item counted in the period it was settled in,
  // then the items not yet settled): the postings by VAT code, a group each
  // with its totals.
  void vat_listing(bool cash) {
    const ReportOptions& s = kWholeBooks;
    if (cash) {
      dated_header(" VAT Analysis by bank payment or receipt");
    } else {
      out_.line(" VAT Analysis");
    }
    out_.line(" From Period %2d      To Period %2d", s.from_period, s.to_period);
    out_.line(" From Account %3d    To Account %3d", s.from_account, s.to_account);
    if (cash) out_.line(" The reconciliation field should represent the accounting period received");
    out_.line("%s", kVatColumns);
    out_.line("%s", kVatRule);
    // By receipts and payments, a cash book posting (accounts 0-99) is tested by its own period
    // and a ledger posting by rec: with period 3 and rec 5, account 20 is tested as 3 and account
    // 120 as 5. The columns are the same in both texts because vat_line reads them by position.
    Query items(db_, cash ? "SELECT vat, ref, date, period, details, rec, vatr, netr, vatp, netp FROM postings"
                            " WHERE vat BETWEEN ?1 AND ?2 AND (CASE WHEN acc <= 99 THEN period ELSE rec END)"
                            " BETWEEN ?3 AND ?4 ORDER BY vat, id"
                          : "SELECT vat, ref, date, period, details, rec, vatr, netr, vatp, netp FROM postings"
                            " WHERE vat BETWEEN ?1 AND ?2 AND period BETWEEN ?3 AND ?4 ORDER BY vat, id");
    checked(items).bind(1, s.from_account).bind(2, s.to_account).bind(3, s.from_period).bind(4, s.to_period);
    Totals group, all;
    bool any = false;
    int code = 0;
    // Prints the totals of the group but does not clear them; the loop does that when another
    // group follows.
    auto close_group = [&] {
      out_.line("%s", kVatGroupRule);
      out_.line("%39s%9.2f%10.2f%9.2f%10.2f", "", group.vat_received, group.net_received, group.vat_paid,
                group.net_paid);
      out_.line("%s", kVatGroupRule);
    };
    while (items.row()) {
      const int number = items.number(0);
      // Nothing is closed before the first row, since no group has begun. From then on a new code
      // closes the last group, prints fresh headings and zeroes the totals.
      if (any && number != code) {
        close_group();
        out_.line("%s", kVatColumns);
        out_.line("%s", kVatRule);
        group = {};
      }
      any = true;
      code = number;
      vat_line(items, group, all);
    }
    // The last group has no following row to close it, so it is closed here. With no rows at all
    // this prints one line of zeros.
    close_group();
    out_.line(" Grand Totals%27s%9.2f%10.2f%9.2f%10.2f", "", all.vat_received, all.net_received, all.vat_paid,
              all.net_paid);
    out_.line("                                         ======== ========= ======== ==========");
    if (!cash) return;
    out_.line(" Outstanding Sales & Purchase Ledger transactions.");
    out_.line(" This helps reconcile VAT A/c for VAT Cash accounting purposes");
    out_.line(" This part of the report ignores cashbook items ie a/cs 0 to 99.");
    out_.line("%s", kVatColumns);
    out_.line("%s", kVatRule);
    Query outstanding(db_,
                      "SELECT vat, ref, date, period, details, rec, vatr, netr, vatp, netp FROM postings"
                      " WHERE acc >= 100 AND rec = 0 ORDER BY vat, id");
    checked(outstanding);
    // The grand totals have been printed and now start again for the outstanding items. `group` is
    // passed because vat_line needs one, but nothing prints it from here on.
    all = {};
    while (outstanding.row()) vat_line(outstanding, group, all);
    out_.line("%s", kVatGroupRule);
    out_.line(" Total outstanding items%16s%9.2f%10.2f%9.2f%10.2f", "", all.vat_received, all.net_received,
              all.vat_paid, all.net_paid);
  }

  // Prints one posting and adds it to both totals in the same step, so that the totals agree with
  // the lines above them. It relies on the column order shared by the three queries of
  // vat_listing: VAT before net, received before paid, from column 6.
  void vat_line(Query& items, Totals& group, Totals& all) {
    const double vat_received = items.amount(6), net_received = items.amount(7);
    const double vat_paid = items.amount(8), net_paid = items.amount(9);
    for (Totals* t : {&group, &all}) {
      t->vat_received += vat_received;
      t->net_received += net_received;
      t->vat_paid += vat_paid;
      t->net_paid += net_paid;
    }
    out_.line(" %1d %-6s %-8s %2d %-15s %2d%9.2f%10.2f%9.2f%10.2f", items.number(0), items.text(1),
              day_slash_month(items.text(2)).text, items.number(3), items.text(4), items.number(5), vat_received,
              net_received, vat_paid, net_paid);
  }

  // The VAT summaries, by invoice and by receipts and payments: a line a
  // VAT code.
  void vat_summary(bool cash) {
    const ReportOptions& s = kWholeBooks;
    if (cash) {
      dated_header(" VAT Summary");
    } else {
      out_.line(" VAT Summary");
    }
    out_.line(" From Period %2d      To Period %2d", s.from_period, s.to_period);
    if (cash) out_.line(" The reconciliation field should represent the accounting period received");
    out_.line(" V  VATRECD- --RECD--  VATPAID  --PAID--   Net Vat  Net Cash ");
    out_.line(" -  -------- --------- -------- ---------  -------- ----------");
    // The same choice of period as in vat_listing, so the summary covers the postings that the
    // listing of the same basis selects by period.
    Query sums(db_, cash ? "SELECT vat, SUM(vatr), SUM(netr), SUM(vatp), SUM(netp) FROM postings"
                           " WHERE (CASE WHEN acc <= 99 THEN period ELSE rec END) BETWEEN ?1 AND ?2"
                           " GROUP BY vat ORDER BY vat"
                         : "SELECT vat, SUM(vatr), SUM(netr), SUM(vatp), SUM(netp) FROM postings"
                           " WHERE period BETWEEN ?1 AND ?2 GROUP BY vat ORDER BY vat");
    checked(sums).bind(1, s.from_period).bind(2, s.to_period);
    Totals all;
    while (sums.row()) {
      // Totals has net before VAT and the query VAT before net, so the columns are taken as 2, 1,
      // 4, 3. A change to either order has to be matched here.
      const Totals t{sums.amount(2), sums.amount(1), sums.amount(4), sums.amount(3)};
      all.net_received += t.net_received;
      all.vat_received += t.vat_received;
      all.net_paid += t.net_paid;
      all.vat_paid += t.vat_paid;
      out_.line(" %1d %9.2f%10.2f%9.2f%10.2f %9.2f %10.2f", sums.number(0), t.vat_received, t.net_received,
                t.vat_paid, t.net_paid, t.vat_received - t.vat_paid, t.net_received - t.net_paid);
    }
    out_.line("   -------- --------- -------- ---------");
    out_.line(" Grand Totals");
    out_.line("  %9.2f%10.2f%9.2f%10.2f %10.2f %10.2f", all.vat_received, all.net_received, all.vat_paid,
              all.net_paid, all.vat_received - all.vat_paid, all.net_received - all.net_paid);
    out_.line("   ======== ========= ========  ========");
  }

  // The names lists: the names table in each order given.
  void names(std::initializer_list<const char*> orders) {
    // The number of orders picks the title: one order is the list by name, two are the list by
    // number.
    out_.line(orders.size() == 1 ? "  Names Under Name Order." : "  Names Under Number Order.");
    out_.line(" =========================");
    out_.line("  Names             A/C     NLNO");
    out_.line(" ===============================");
    // With two orders the whole names table is printed twice, by account and then by nominal code,
    // under the one heading.
    for (const char* order : orders) {
      // The order is a column name, which cannot be bound, so it is joined into the text; run()
      // passes literals. id settles the order of equal names or numbers.
      Query listed(db_, (std::string("SELECT name, account, nominal FROM names ORDER BY ") + order + ", id").c_str());
      checked(listed);
      while (listed.row()) out_.line(" %-15s  %3d %3d", listed.text(0), listed.number(1), listed.number(2));
    }
  }

  // The trial balance: the net of each nominal code in a debit or a credit
  // column (its name looked up), the VAT totals, the accounts' balances
  // summed by group.
  void trial_balance() {
    dated_header("");
    out_.line(" TRIAL BALANCE ");
    out_.line(" NLNO DETAILS              ---dr---  ---cr---  ");
    out_.line(" ---- ---------------      --------- --------- ");
    out_.blank();
    Query sums(db_,
               "SELECT nl, SUM(netr), SUM(netp), SUM(vatr), SUM(vatp) FROM postings GROUP BY nl ORDER BY nl");
    checked(sums);
    NameLookUp names(db_, "nominal");
    double debit = 0, credit = 0, vat_received = 0, vat_paid = 0;
    while (sums.row()) {
      const double net = sums.amount(2) - sums.amount(1);
      // The VAT is added before the test for a nil net, so a code that gets no line still counts
      // in the VAT totals.
      vat_received += sums.amount(3);
      vat_paid += sums.amount(4);
      if (net == 0) continue;
      const bool found = names.find(sums.number(0));
      if (net > 0) {
        out_.line(" %3d %-19s  %10.2f", found ? sums.number(0) : 0, names.name(), net);
        debit += net;
      } else {
        out_.line(" %3d %-19s  %10s%10.2f", found ? sums.number(0) : 0, names.name(), "", -net);
        // The net is negative here, so subtracting it raises the credit: -40 prints as 40.00 and
        // adds 40.
        credit -= net;
      }
    }
    out_.line(" VAT Totals%15s%10.2f%10.2f", "", vat_paid, vat_received);
    // VAT paid belongs to the debit side and VAT received to the credit side, as on the line just
    // printed.
    debit += vat_paid;
    credit += vat_received;
    out_.blank();
    out_.line(" Account Balances");
    Query accounts(db_, "SELECT acc, SUM(netr + vatr - netp - vatp) FROM postings GROUP BY acc");
    checked(accounts);
    double group_sums[3] = {0, 0, 0};  // bank and cash, sales, purchases
    while (accounts.row()) {
      const int account = accounts.number(0);
      // Accounts 0-99 go to bank and cash, 100-500 to sales and 501-1000 to purchases; numbers
      // outside 0-1000 are left out. These bounds are separate from those in account_balances, so
      // a change to one does not reach the other.
      if (account >= 0 && account <= 1000) group_sums[account <= 99 ? 0 : account <= 500 ? 1 : 2] += accounts.amount(1);
    }
    // The bank total goes into the column that its sign calls for, and a total of exactly 0 gets
    // no line.
    if (group_sums[0] > 0) {
      out_.line(" Bank/Cash A/cs 0-99%6s%10.2f", "", group_sums[0]);
      debit += group_sums[0];
    } else if (group_sums[0] < 0) {
      out_.line(" Bank/Cash A/cs 0-99%16s%10.2f", "", -group_sums[0]);
      credit -= group_sums[0];
    }
    out_.line(" Sales A/cs 101-499%7s%10.2f", "", group_sums[1]);
    // Purchases stay in the credit column whatever their sign, so the sum is negated: -250 prints
    // as 250.00 and adds 250 to the credit. Sales likewise stay in the debit column.
    out_.line(" Purchase A/cs 501-999%14s%10.2f", "", -group_sums[2]);
    debit += group_sums[1];
    credit -= group_sums[2];
    out_.line("%25s --------- --------- ", "");
    out_.line(" Totals%19s%10.2f%10.2f", "", debit, credit);
    out_.line("%25s ========= ========= ", "");
  }

  // Selected account balances: the balance of each account of the range in
  // a debit or a credit column, its name looked up.
  void selected_balances() {
    const ReportOptions& s = kWholeBooks;
    dated_header("");
    out_.line(" SELECTED ACCOUNT BALANCES    From Account %3d     To Account %3d", s.from_account, s.to_account);
    out_.line(" A/C   DETAILS              ---dr---  ---cr---  ");
    out_.line(" ---- ---------------      --------- --------- ");
    Query sums(db_,
               "SELECT acc, SUM(netr + vatr - netp - vatp),"
               " SUM(CASE WHEN rec <> 0 THEN netr + vatr - netp - vatp ELSE 0 END)"
               " FROM postings WHERE acc BETWEEN ?1 AND ?2 GROUP BY acc ORDER BY acc");
    checked(sums).bind(1, s.from_account).bind(2, s.to_account);
    NameLookUp names(db_, "account");
    double debit = 0, credit = 0;
    while (sums.row()) {
      const int account = sums.number(0);
      const double balance = sums.amount(1), reconciled = sums.amount(2);
      // A nil balance gets no line and is kept out of the totals.
      if (!outside(balance)) continue;
      const bool found = names.find(account);
      // The settled items of a ledger account should cancel out; what remains is printed beside
      // the balance. Cash books, accounts up to 99, are not tested.
      const bool unreconciled = account > 99 && outside(reconciled);
      if (balance < 0) {
        out_.line(" %3d %-20s%10s%10.2f%s%10.2f", found ? account : 0, names.name(), "", -balance,
                  unreconciled ? "  " : "", unreconciled ? reconciled : 0.0);
        credit -= balance;
      } else {
        out_.line(" %3d %-20s %10.2f%s%10.2f", found ? account : 0, names.name(), balance,
                  unreconciled ? "  " : "", unreconciled ? reconciled : 0.0);
        debit += balance;
      }
    }
    out_.line("%25s --------- --------- ", "");
    out_.line(" Totals%19s%10.2f%10.2f", "", debit, credit);
    out_.line("%25s ========= ========= ", "");
  }

  // The aged analyses: a line a group, its balance in the debit or the
  // credit column, then its period buckets merged into twelve columns on the
  // printer and six on the screen; any other REPTYPE (the suite's 2) has no
  // period column.
  void aged_line(const char* label, double balance, const Buckets* buckets = nullptr) {
    // Each pair is the first and last bucket of a column, both included. Either table covers the
    // 14 buckets once, so the columns add up to the balance, and the last column takes in bucket
    // 13, the periods outside 0 to 12.
    static constexpr int kPrinterColumns[][2] = {{0, 1},  {2, 2},  {3, 3},  {4, 4},   {5, 5},   {6, 6},
                                                 {7, 7},  {8, 8},  {9, 9},  {10, 10}, {11, 11}, {12, 13}};
    static constexpr int kScreenColumns[][2] = {{0, 2}, {3, 4}, {5, 6}, {7, 8}, {9, 10}, {11, 13}};
    std::string columns;
    const int type = kWholeBooks.report_type;
    if (buckets && (type == 0 || type == 1)) {
      columns.assign(balance >= 0 ? 8 : 1, ' ');
      // The span keeps the number of rows. A plain choice between arrays of 12 and 6 rows would
      // turn both into pointers, which a range loop cannot walk.
      for (const auto& [first, last] : type == 1 ? std::span<const int[2]>(kPrinterColumns) : kScreenColumns) {
        double merged = 0;
        for (int b = first; b <= last; ++b) merged += (*buckets)[size_t(b)];
        char column[32];
        std::snprintf(column, sizeof column, "%6.0f ", merged);
        columns += column;
      }
    }
    // The sign picks the column: one blank before a balance of 0 or more, nine before a negative
    // one, which moves it eight places right. The amount keeps its minus sign.
    out_.line(" %s%*s%7.0f%s", label, balance >= 0 ? 1 : 9, "", balance, columns.c_str());
  }

  void aged_headings(const char* first) {
    out_.line(" %s              Dr      Cr    Per0/2 Per3/4 Per5/6 Per7/8 Pr9/10 P11/12", first);
    out_.line(" ---- --------------- ------- ------- ------ ------ ------ ------ ------ ------ ");
  }

  void aged_nominal() {
    dated_header("");
    // One row for each code and period, sorted so that the periods of a code come together. Codes
    // above 999 are dropped here, so the second section ends with the last row.
    Query sums(db_,
               "SELECT nl, period, SUM(netp - netr), SUM(netp), SUM(netr), SUM(vatp), SUM(vatr)"
               " FROM postings WHERE nl <= 999 GROUP BY nl, period ORDER BY nl, period");
    checked(sums);
    NameLookUp names(db_, "nominal");
    double vat_paid = 0, vat_received = 0, grand_paid = 0, grand_received = 0;
    bool pending = sums.row();
    for (const int last : {499, 999}) {
      out_.line(" NOMINAL LEDGER BALANCES ");
      out_.line(" ------------------------");
      aged_headings("  NO NAME");
      Buckets section{};
      double paid = 0, received = 0;
      // The outer loop takes a code at a time and the inner one its periods. Both test `pending`,
      // which carries the row that ended a code or a section over to the next.
      while (pending && sums.number(0) <= last) {
        const int code = sums.number(0);
        Buckets buckets{};
        double balance = 0;
        for (; pending && sums.number(0) == code; pending = sums.row()) {
          const size_t b = period_bucket(sums.number(1));
          // Every row goes into the buckets of the code and of the section, so the section's line
          // is the sum of the lines above it.
          buckets[b] += sums.amount(2);
          section[b] += sums.amount(2);
          balance += sums.amount(2);
          paid += sums.amount(3);
          received += sums.amount(4);
          vat_paid += sums.amount(5);
          vat_received += sums.amount(6);
        }
        char label[64];
        if (names.find(code)) {
          // Both labels are 19 characters wide, as aged_line expects its caller to have padded
          // them. "%-15.15s" fills a short name and cuts a long one.
          std::snprintf(label, sizeof label, "%3d %-15.15s", code, names.name());
        } else {
          std::snprintf(label, sizeof label, " Not found ???? ???");
        }
        aged_line(label, balance, &buckets);
      }
      grand_paid += paid;
      grand_received += received;
      out_.line(" ---- --------------- ------- ------- ------ ------ ------ ------ ------ ------");
      aged_line("Net Total(s)       ", paid - received, &section);
      out_.line(" ---- --------------- ------- ------- ------ ------ ------ ------ ------ ------");
    }
    out_.line(" Total VAT Paid%7s%7.0f", "", vat_paid);
    out_.line(" Total VAT Recd%15s%7.0f", "", vat_received);
    out_.line("%21s ------- -------", "");
    // The VAT, which the sections leave out, enters here: paid on one side, received on the other.
    // Without buckets the line has no period columns.
    aged_line("Net Total         ", grand_paid + vat_paid - grand_received - vat_received);
    out_.line("%21s ======= =======", "");
  }

  void aged_account() {
    const ReportOptions& s = kWholeBooks;
    dated_header("");
    out_.line(" OUTSTANDING ACCOUNTS ANALYSIS ");
    out_.line(" -------------------------------");
    out_.line(" From Account No %3d To Account No %3d", s.from_account, s.to_account);
    aged_headings("  NO NAME");
    // Open and settled postings are summed apart: the open ones make the balance and its ageing,
    // the settled ones serve the reconciliation test.
    Query sums(db_,
               "SELECT acc, period, SUM(CASE WHEN rec = 0 THEN netr + vatr - netp - vatp ELSE 0 END),"
               " SUM(CASE WHEN rec <> 0 THEN netr + vatr - netp - vatp ELSE 0 END)"
               " FROM postings WHERE acc BETWEEN ?1 AND ?2 GROUP BY acc, period ORDER BY acc, period");
    checked(sums).bind(1, s.from_account).bind(2, s.to_account);
    NameLookUp names(db_, "account");
    Buckets section{};
    double all = 0;
    bool pending = sums.row();
    while (pending) {
      const int account = sums.number(0);
      Buckets buckets{};
      double balance = 0, reconciled = 0;
      for (; pending && sums.number(0) == account; pending = sums.row()) {
        const size_t b = period_bucket(sums.number(1));
        buckets[b] += sums.amount(2);
        section[b] += sums.amount(2);
        balance += sums.amount(2);
        reconciled += sums.amount(3);
      }
      all += balance;
      // The account is already in `all` and `section`, so a balance too small for a line still
      // counts in the final totals.
      if (!outside(balance)) continue;
      char label[64];
      const bool found = names.find(account);
      std::snprintf(label, sizeof label, "%3d %-15.15s", found ? account : 0, names.name());
      aged_line(label, balance, &buckets);
      // This warning belongs to the line just printed, so an account whose open items cancel out
      // gets neither.
      if (account > 99 && outside(reconciled)) out_.line(" The above account does not reconcile");
    }
    out_.line(" ---- --------------- ------- ------- ------ ------ ------ ------ ------ ------");
    out_.line("%21s ------- -------", "");
    aged_line("Net Total(s)       ", all, &section);
    out_.line("%21s ======= =======", "");
  }

  void aged_vat() {
    dated_header("");
    out_.line(" MONTHLY VAT ANALYSIS ");
    out_.line(" ----------------------");
    aged_headings("VATNO VATrec/pay'able");
    Query sums(db_,
               "SELECT vat, period, SUM(vatp - vatr) FROM postings GROUP BY vat, period ORDER BY vat, period");
    checked(sums);
    bool pending = sums.row();
    while (pending) {
      const int code = sums.number(0);
      Buckets buckets{};
      double balance = 0;
      for (; pending && sums.number(0) == code; pending = sums.row()) {
        // VAT paid less VAT received: 30 paid and 50 received give -20, which aged_line puts in
        // the credit column.
        buckets[period_bucket(sums.number(1))] += sums.amount(2);
        balance += sums.amount(2);
      }
      char label[64];
      // A one-digit code and 18 blanks make the 19 characters that the other aged labels have.
      std::snprintf(label, sizeof label, "%1d%18s", code, "");
      out_.blank();
      aged_line(label, balance, &buckets);
    }
    out_.line(" ---- --------------- ------- ------- ------ ------ ------ ------ ------ ------");
  }

  // Profit and loss account and balance sheet: the net of every nominal
  // code summed into the bands of the chart (20 codes a band), the accounts'
  // balances by ledger, the VAT due.
  void profit_and_loss() {
    dated_header("");
    Query nominal(db_, "SELECT nl, SUM(netp - netr) FROM postings GROUP BY nl");
    checked(nominal);
    // The map keeps the bands in ascending order for the printing below and holds just those that
    // have postings.
    std::map<int, double> bands;  // the band's first code; -1 the codes outside the chart
    while (nominal.row()) {
      const int code = nominal.number(0);
      // Integer division finds the band: 437 / 20 is 21, times 20 is 420, the band 420-439.
      bands[code >= 0 && code <= 899 ? code / 20 * 20 : -1] += nominal.amount(1);
    }
    Query accounts(db_, "SELECT acc, SUM(netr + vatr - netp - vatp), SUM(vatr), SUM(vatp) FROM postings GROUP BY acc");
    checked(accounts);
    double by_ledger[3] = {0, 0, 0}, vat_due = 0;  // bank, debtors, creditors
    while (accounts.row()) {
      const int account = accounts.number(0);
      // Accounts 0-99 are bank, 100-499 debtors, and every other number, negative ones included,
      // counts among the creditors.
      by_ledger[account >= 0 && account <= 99 ? 0 : account >= 100 && account <= 499 ? 1 : 2] += accounts.amount(1);
      vat_due += accounts.amount(2) - accounts.amount(3);
    }
    // Net assets start from the ledgers less the VAT due, received less paid; the loop below adds
    // the bands that belong to the balance sheet.
    double profit = 0, net_assets = by_ledger[0] + by_ledger[1] + by_ledger[2] - vat_due;
    out_.line(" BALANCE SHEET");
    for (const auto& [first, total] : bands) {
      // Bands 20 to 420, so codes 20-439, make the profit or loss. The next test takes codes
      // 500-799 and 880-899 into the net assets; the remaining bands are printed but enter neither
      // figure.
      if (first >= 1 && first < 440) profit += total;
      if ((first >= 500 && first < 800) || (first >= 880 && first < 900)) net_assets += total;
      out_.line(" Codes %3d-%3d%25s%12.2f", first, first + 19, "", total);
    }
    out_.line(" Bank%34s%12.2f", "", by_ledger[0]);
    out_.line(" Debtors%31s%12.2f", "", by_ledger[1]);
    out_.line(" Creditors%29s%12.2f", "", by_ledger[2]);
    out_.line(" VAT due%31s%12.2f", "", vat_due);
    out_.line(" Net assets%28s%12.2f", "", net_assets);
    out_.line(" PROFIT AND LOSS ACCOUNT");
    // Bands hold paid less received, so a negative sum means more came in than went out: -500
    // prints as a net profit of 500.00. The label carries the sign and fabs drops it.
    out_.line(" %s%30s%12.2f", profit < 0 ? "Net profit" : "Net loss  ", "", std::fabs(profit));
  }

  sqlite3* db_;
  ReportFile& out_;
  const std::vector<std::string>& owner_;
  bool failed_ = false;
};

}  // namespace



// Gives -1 when the file cannot be opened, when closing it fails or when a query could not be
// prepared; in the last two cases the file stays on disk. The database must have the tables
// postings and names, and the index by_reference for the report that names it.
long sqlite_report_lines(sqlite3* db, Report report, const std::vector<std::string>& owner, const std::string& path) {
  ReportFile out(path);
  if (!out.ok()) return -1;
  Writer writer(db, out, owner);
  writer.run(report);
  // The file is closed before the count is returned, since text still in the buffer may fail to be
  // written at that point.
  return out.close() && !writer.failed() ? out.lines() : -1;
}

}  // namespace suite
