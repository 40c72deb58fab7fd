#include "bench/suite/report_runs.h"

#include "bench/suite/in_folder.h"
#include "engine/d4.h"

namespace suite {

const std::vector<ReportRun>& report_runs() {
  // One line a report, as the reports land:
  //   {"trial balance", "ledger", "..."},
  static const std::vector<ReportRun> runs{};
  return runs;
}

bool set_report_to_file(const std::string& books) {
  InFolder here(books);
  if (d4open_table("OPTION2") < 0) return false;
  const bool ok = d4first_record() == r4success && f4put_int(f4ref("REPTYPE"), 2) == r4success &&
                  d4write_record() == r4success;
  return d4close_table() >= 0 && ok;
}

}  // namespace suite
