/*
 * Walks the undeleted postings of PLAXON3 through the engine and prints each as a two-leg
 * transaction, leaving the nominal leg without an amount so that the reading program works out the
 * balance. The output file is opened before the folder changes, so a relative `path` counts from
 * the caller's folder and not from the books.
 */
#include "bench/suite/journal_writer.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include "bench/suite/in_folder.h"
#include "engine/d4.h"

namespace suite {

bool write_journal(const std::string& books, const std::string& path, long* postings) {
  *postings = 0;
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> out(std::fopen(path.c_str(), "w"), std::fclose);
  if (!out) return false;
  InFolder here(books);
  if (d4open_table("PLAXON3") < 0) return false;
  const int account = f4ref("ACC_NO"), nominal = f4ref("NL_NO"), date = f4ref("DATE");
  const int nr = f4ref("NETRECD"), vr = f4ref("VATRECD"), np = f4ref("NETPAID"), vp = f4ref("VATPAID");
  for (int r = d4first_record(); r == r4success && !d4at_end(); r = d4step(1)) {
    if (d4is_deleted()) continue;
    const std::string day = f4as_text(date);  // CCYYMMDD
    const std::string when = day.size() == 8 && day[0] != ' '
                                 ? day.substr(0, 4) + "-" + day.substr(4, 2) + "-" + day.substr(6, 2)
                                 : "2000-01-01";
    const double amount = f4as_double(nr) + f4as_double(vr) - f4as_double(np) - f4as_double(vp);
    // Whole pence let sign, pounds and pence print apart: -0.05 becomes -5 and prints "-0.05",
    // where 0 pounds alone would lose the minus.
    const long pence = std::lround(amount * 100);
    const char* sign = pence < 0 ? "-" : "";
    std::fprintf(out.get(), "%s posting %ld\n    accounts:%ld  %s%ld.%02ld\n    nominal:%ld\n\n", when.c_str(),
                 d4record_number(), f4as_int(account), sign, std::labs(pence) / 100, std::labs(pence) % 100,
                 f4as_int(nominal));
    ++*postings;
  }
  d4close_table();
  return std::fflush(out.get()) == 0;
}

}  // namespace suite
