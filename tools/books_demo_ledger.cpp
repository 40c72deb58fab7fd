/*
 * Invents the names and postings of a small joinery business. next() hands out postings from a
 * queue; when the queue runs dry, make_transaction() refills it with one transaction of one or two
 * postings. start() stamps each transaction with a reference and a date taken from its place in
 * the stream, and remember() keeps invoices so that later cash can settle them. The choices come
 * from one generator seeded in the constructor, so adding, dropping or moving a random() call
 * changes everything after it.
 */
#include "tools/books_demo_ledger.h"

#include <cstdio>

namespace {

// Both cashbook accounts lie below 100, which is how make_transaction() tells them from customers
// and suppliers when it picks a contra.
constexpr int kBank = 1;
constexpr int kCash = 2;
constexpr int kSalesContra = 880;
constexpr int kPurchaseContra = 881;
constexpr int kCashbookContra = 882;
constexpr int kLastPeriod = 6;
constexpr long kLargeFrom = 2000;  // postings beyond this spread over every account
constexpr size_t kMostOpenItems = 5000;  // older unpaid invoices are written off

// Customer accounts must lie from 100 to 499, since the contra code is chosen from the account
// number alone.
struct Customer {
  int account;
  const char* name;
  const char* lines[4];
};
constexpr Customer kCustomers[] = {
    {101, "Hartley Homes", {"12 Abbey Road", "Ludlow", "Shropshire", "SY8 2AB"}},
    {102, "Mrs J Penrose", {"The Old Forge", "Bromfield", "Ludlow", "SY8 2JR"}},
    {103, "Corve Builders", {"Corve Street", "Ludlow", "Shropshire", "SY8 1DA"}},
    {104, "St Lawrence PCC", {"The Vestry", "College Street", "Ludlow", "SY8 1AN"}},
    {105, "Teme Valley Inn", {"Bridge Street", "Tenbury Wells", "Worcestershire", "WR15 8AE"}},
    {106, "Dr A Okafor", {"3 Linney Close", "Ludlow", "Shropshire", "SY8 1EE"}},
    {107, "Wigmore Estates", {"Estate Office", "Wigmore", "Leominster", "HR6 9UA"}},
    {108, "Mr P Lloyd", {"Rose Cottage", "Onibury", "Craven Arms", "SY7 9AW"}},
    {120, "Castle Lettings", {"2 Castle Square", "Ludlow", "Shropshire", "SY8 1AY"}},
};

// Supplier accounts start at 500, the point where the contra changes to the purchase one.
struct Supplier {
  int account;
  const char* name;
  const char* lines[4];
  int nominal;          // what they sell us
  const char* details;  // what the invoices say
  int low, high;        // usual net amount, pounds
};
constexpr Supplier kSuppliers[] = {
    {501, "Brant Timber", {"Station Yard", "Craven Arms", "Shropshire", "SY7 9BJ"}, 40,
     "Oak & softwood", 150, 1800},
    {502, "Ashby Ironmongr", {"14 Broad Street", "Ludlow", "Shropshire", "SY8 1NG"}, 41,
     "Hinges & locks", 20, 300},
    {503, "Marches Glass", {"Unit 2 Parys Rd", "Ludlow", "Shropshire", "SY8 1XY"}, 60,
     "Glazing", 40, 600},
    {504, "Severn Fuels", {"Riverside", "Bewdley", "Worcestershire", "DY12 1AA"}, 320,
     "Diesel", 30, 150},
    {505, "Office Supplies", {"8 High Street", "Leominster", "Herefordshire", "HR6 8LZ"}, 200,
     "Stationery", 10, 90},
    {510, "Tool Hire Ltd", {"Bath Street", "Hereford", "Herefordshire", "HR1 2HE"}, 280,
     "Saw hire", 35, 250},
};

struct Nominal {
  int code;
  const char* name;
};
// Each nominal code that make_transaction() posts to needs a row here, or the books would hold
// postings to a code without a name.
constexpr Nominal kNominals[] = {
    {1, "Sales Joinery"},    {2, "Sales Repairs"},  {40, "Purch Timber"},
    {41, "Purch Hardware"},  {60, "Glass & Sundry"}, {120, "Wages"},
    {140, "Workshop Rent"},  {200, "Print & Station"}, {220, "Telephone"},
    {280, "Tool Hire"},      {320, "Motor & Fuel"},   {400, "Bank Charges"},
    {500, "Tools & Equip"},  {740, "VAT Control"},    {800, "Capital"},
    {860, "Drawings"},       {880, "Sales Contra"},   {881, "Purch Contra"},
    {882, "Cash Contra"},
};

// The amounts are pounds, low included and high left out. A vat_code of 0 means no VAT is worked
// out.
struct Expense {
  const char* details;
  int nominal;
  int vat_code;
  int cashbook;
  int low, high;
};
constexpr Expense kExpenses[] = {
    {"Wages", 120, 0, kBank, 300, 600},      {"Workshop rent", 140, 0, kBank, 400, 450},
    {"Telephone", 220, 1, kBank, 30, 80},    {"Fuel", 320, 1, kCash, 20, 60},
    {"Bank charges", 400, 0, kBank, 5, 25},  {"Stamps", 220, 0, kCash, 3, 12},
    {"Router bits", 500, 1, kBank, 40, 400},
};

constexpr const char* kJobs[] = {"Kitchen units", "Staircase", "Sash windows", "Oak doors",
                                 "Fitted wardrobe", "Garden gate", "Bookcases", "Church pews"};
constexpr const char* kRepairs[] = {"Window repairs", "Door repairs", "Floor repairs"};

// Takes the length from the array's type, so a row added to a table is drawn without further
// change.
template <typename T, size_t N>
constexpr uint32_t count_of(const T (&)[N]) {
  return static_cast<uint32_t>(N);
}

// A reference of six characters: the prefix and the counter's last digits.
std::string numbered(const std::string& prefix, int number) {
  // With "SI", four digits are left: 7 gives "SI0007" and 12345 gives "SI2345", so references
  // repeat once the digits run out. The prefix must not be longer than six characters, or this
  // unsigned subtraction wraps.
  const size_t digits = 6 - prefix.size();
  std::string text = std::to_string(number);
  if (text.size() > digits) text = text.substr(text.size() - digits);
  return prefix + std::string(digits - text.size(), '0') + text;
}

double vat_on(double net) {  // 17.5 %, to the penny
  // Works in whole pence to round half up, which holds for amounts of zero or more. A net of 10.10
  // is 1010 pence; 1010 * 175 + 500 is 177250, which gives 177 pence, or 1.77.
  const long pence = static_cast<long>(net * 100 + 0.5);
  return static_cast<double>((pence * 175 + 500) / 1000) / 100.0;
}

}  // namespace

bool demo_is_large(long postings) { return postings > kLargeFrom; }

// Cashbooks, customers and suppliers carry an account and nominal 0; nominal names carry account 0
// and their code.
std::vector<demo_name> demo_names(long postings) {
  std::vector<demo_name> names;
  names.push_back({"Bank Current", {"Midshires Bank", "King Street", "Ludlow", "SY8 1AQ"}, kBank, 0});
  names.push_back({"Cash in Hand", {"", "", "", ""}, kCash, 0});
  for (const Customer& c : kCustomers) {
    names.push_back({c.name, {c.lines[0], c.lines[1], c.lines[2], c.lines[3]}, c.account, 0});
  }
  for (const Supplier& s : kSuppliers) {
    names.push_back({s.name, {s.lines[0], s.lines[1], s.lines[2], s.lines[3]}, s.account, 0});
  }
  if (demo_is_large(postings)) {
    auto named = [&names](int account) {
      for (const demo_name& n : names) {
        if (n.account == account) return true;
      }
      return false;
    };
    // A large ledger draws accounts from all of 100 to 999, so each one without a name gets a
    // made-up one. Accounts already named are skipped to keep them unique.
    for (int account = 100; account <= 999; ++account) {
      if (named(account)) continue;
      const char* kind = account < 500 ? "Customer " : "Supplier ";
      names.push_back({kind + std::to_string(account), {"", "", "", ""}, account, 0});
    }
  }
  for (const Nominal& n : kNominals) names.push_back({n.name, {"", "", "", ""}, 0, n.code});
  return names;
}

demo_ledger::demo_ledger(long postings, uint64_t seed)
    : total_(postings < 0 ? 0 : postings), state_(seed) {}

// Gives 0 to below - 1. The state moves on even when below is 0.
uint32_t demo_ledger::random(uint32_t below) {
  // splitmix64: small, fast and the same everywhere.
  state_ += 0x9e3779b97f4a7c15ULL;
  uint64_t z = state_;
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  z ^= z >> 31;
  return below == 0 ? 0 : static_cast<uint32_t>(z % below);
}

// Draws whole pence, so pounds(40, 400) gives 40.00 to 399.99. high must not be less than low.
double demo_ledger::pounds(int low, int high) {
  const int pence = low * 100 + static_cast<int>(random(static_cast<uint32_t>((high - low) * 100)));
  return pence / 100.0;
}

int demo_ledger::customer() {
  if (demo_is_large(total_)) return 100 + static_cast<int>(random(400));
  return kCustomers[random(count_of(kCustomers))].account;
}

int demo_ledger::supplier() {
  if (demo_is_large(total_)) return 500 + static_cast<int>(random(500));
  return kSuppliers[random(count_of(kSuppliers))].account;
}

// Draws from the generator for the reconciled period, so it must be called once for a transaction,
// and before its postings are pushed, as the queue length counts towards the position.
demo_posting demo_ledger::start(const char* prefix, int* counter, int account,
                                const std::string& details) {
  // The periods run 1 to 6 (April to September) in step with the stream.
  const long position = made_ + static_cast<long>(queue_.size());
  // With 600 postings, position 150 gives 900 / 600, so period 2; the remainder 300 gives day 1 +
  // 14 = 15 and month 5, hence "20260515". The day never passes 28, so the date exists in every
  // month. total_ must not be 0 here.
  const int period = 1 + static_cast<int>(position * kLastPeriod / total_);
  const long within = (position * kLastPeriod) % total_;
  const int day = 1 + static_cast<int>(within * 28 / total_);
  const int month = period + 3;
  const std::string date = std::string("2026") + (month < 10 ? "0" : "") + std::to_string(month) +
                           (day < 10 ? "0" : "") + std::to_string(day);

  demo_posting p;
  ++*counter;
  p.reference = numbered(prefix, *counter);
  p.account = account;
  p.date = date;
  p.period = period;
  p.details = details.substr(0, 15);
  // Most items older than the last period have cleared or been settled.
  if (period < kLastPeriod) {
    // Clears in its own period or the next, which is at most period 6.
    if (random(10) < 8) p.reconciled = period + static_cast<int>(random(2));
  } else if (random(10) < 3) {
    p.reconciled = kLastPeriod;
  }
  return p;
}

void demo_ledger::push(demo_posting posting) { queue_.push_back(std::move(posting)); }

// New items join at the back and settlements take from the front, so the oldest invoice is paid
// first.
void demo_ledger::remember(std::deque<open_item>* items, const demo_posting& invoice,
                           double gross) {
  items->push_back({invoice.account, gross, invoice.reference});
  if (items->size() > kMostOpenItems) items->pop_front();
}

void demo_ledger::make_transaction() {
  const long room = total_ - made_;
  // The stream opens with the owner's capital paid into the bank. A throwaway counter makes the
  // reference "OPEN01", and the period set below replaces the one start() drew.
  if (made_ == 0) {
    int none = 0;
    demo_posting p = start("OPEN", &none, kBank, "Capital introd");
    p.net_received = 5000.00;
    p.nominal = 800;
    p.reconciled = 1;
    push(p);
    return;
  }
  uint32_t pick = random(100);
  // These ranges must match the cash branch below, the only one that pushes two postings. With one
  // place left, a pair would run past total_.
  const bool pair = (pick >= 51 && pick <= 78) || pick == 96 || pick == 97;
  if (pair && room < 2) pick = 0;  // a pair never splits: make an invoice instead

  if (pick <= 27) {  // sales invoice
    const bool repair = random(4) == 0;
    demo_posting p = start("SI", &invoices_, customer(),
                           repair ? kRepairs[random(count_of(kRepairs))]
                                  : kJobs[random(count_of(kJobs))]);
    p.vat_code = 5;
    p.net_received = repair ? pounds(40, 400) : pounds(250, 2400);
    p.vat_received = vat_on(p.net_received);
    p.nominal = repair ? 2 : 1;
    // The gross is kept, because a later receipt pays net and VAT together.
    remember(&open_sales_, p, p.net_received + p.vat_received);
    push(p);
  } else if (pick <= 30) {  // sales credit note
    // Amounts go on the paid side, opposite to an invoice. No open invoice is reduced by it.
    demo_posting p = start("SC", &credits_, customer(), "Credit allowed");
    p.vat_code = 5;
    p.net_paid = pounds(10, 200);
    p.vat_paid = vat_on(p.net_paid);
    p.nominal = 1;
    push(p);
  } else if (pick <= 50) {  // purchase invoice or credit note
    const Supplier& s = kSuppliers[random(count_of(kSuppliers))];
    const bool credit = pick >= 49;
    // In a large ledger only the account is drawn afresh; the details, nominal and price range
    // still come from the supplier in the table.
    const int account = demo_is_large(total_) ? supplier() : s.account;
    demo_posting p = credit ? start("PC", &purchases_, account, "Returns")
                            : start("PI", &purchases_, account, s.details);
    p.vat_code = 1;
    // For a supplier whose low is 150, a credit runs from 5.00 to 169.99. The credit goes on the
    // received side, an invoice on the paid side.
    const double net = credit ? pounds(5, s.low + 20) : pounds(s.low, s.high);
    (credit ? p.net_received : p.net_paid) = net;
    (credit ? p.vat_received : p.vat_paid) = vat_on(net);
    p.nominal = s.nominal;
    if (!credit) remember(&open_purchases_, p, p.net_paid + p.vat_paid);
    push(p);
  } else if (pick <= 78 || pick == 96 || pick == 97) {  // cash through a cashbook
    int ledger_account = 0;
    int cashbook = kBank;
    double received = 0, paid = 0;
    demo_posting p;
    // Most cash settles the oldest open invoice; the rest is on account.
    const bool settles = random(5) != 0;
    if (pick <= 66) {
      if (settles && !open_sales_.empty()) {
        // Copied before the pop, which destroys the front item. Each invoice is therefore settled
        // once and in full.
        const open_item item = open_sales_.front();
        open_sales_.pop_front();
        ledger_account = item.account;
        received = item.gross;
        p = start("R", &receipts_, ledger_account, "Paid " + item.reference);
      } else {
        ledger_account = customer();
        received = pounds(60, 2800);
        p = start("R", &receipts_, ledger_account, random(2) ? "Cheque recd" : "BACS recd");
      }
    } else if (pick <= 78) {
      if (settles && !open_purchases_.empty()) {
        const open_item item = open_purchases_.front();
        open_purchases_.pop_front();
        ledger_account = item.account;
        paid = item.gross;
        p = start("P", &payments_, ledger_account, "Paid " + item.reference);
      } else {
        ledger_account = supplier();
        paid = pounds(25, 2000);
        p = start("P", &payments_, ledger_account, "Paid on account");
      }
    } else {
      ledger_account = kCash;  // bank to cash: the cash account is the ledger side
      paid = pounds(50, 250);
      p = start("T", &transfers_, ledger_account, "Bank to cash");
    }
    // Account 503 gives 881, 104 gives 880 and the cash account 2 gives 882.
    const int contra = ledger_account >= 500   ? kPurchaseContra
                       : ledger_account >= 100 ? kSalesContra
                                               : kCashbookContra;
    // The ledger account is credited what it paid us and debited what we paid
    // it; the cashbook takes the same amounts on the other sides.
    p.net_received = paid;
    p.net_paid = received;
    p.nominal = contra;
    // Copied after the contra is set, so both halves share reference, date, period, details and
    // nominal. A receipt of 117.50 from account 104 becomes 117.50 paid on 104 and 117.50 received
    // on the bank.
    demo_posting cash = p;
    cash.account = cashbook;
    cash.net_received = received;
    cash.net_paid = paid;
    push(p);
    push(cash);
  } else if (pick <= 90 || pick >= 98) {  // paid straight from a cashbook
    Expense e = kExpenses[random(count_of(kExpenses))];
    // Picks 98 and 99 replace the expense just drawn with the owner's drawings.
    if (pick >= 98) e = {"Drawings", 860, 0, kBank, 100, 400};
    // A single posting is enough, as the expense nominal stands on the cashbook posting itself.
    // Bank and cash number their references separately.
    demo_posting p = e.cashbook == kBank ? start("C", &cheques_, kBank, e.details)
                                         : start("K", &cash_, kCash, e.details);
    p.vat_code = e.vat_code;
    p.net_paid = pounds(e.low, e.high);
    if (e.vat_code != 0) p.vat_paid = vat_on(p.net_paid);
    p.nominal = e.nominal;
    push(p);
  } else {  // cash sale over the counter
    demo_posting p = start("CS", &cash_sales_, kCash, "Offcuts sold");
    p.vat_code = 5;
    p.net_received = pounds(5, 80);
    p.vat_received = vat_on(p.net_received);
    p.nominal = 1;
    push(p);
  }
}

// Hands out exactly total_ postings, then returns false on every further call.
bool demo_ledger::next(demo_posting* out) {
  if (queue_next_ == queue_.size()) {
    queue_.clear();
    queue_next_ = 0;
    // Tested before a transaction is made, so a ledger of 0 postings never reaches the divisions
    // by total_ in start().
    if (made_ >= total_) return false;
    make_transaction();
  }
  *out = std::move(queue_[queue_next_++]);
  // Counts postings handed out, not transactions; the dates and the room left for a pair both
  // depend on it.
  ++made_;
  return true;
}
