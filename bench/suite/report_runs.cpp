#include "bench/suite/report_runs.h"

#include "bench/suite/in_folder.h"
#include "engine/d4.h"

namespace suite {

const std::vector<ReportRun>& report_runs() {
  // One line a report, as the reports land. The ledger's: the reports menu,
  // the item, the settings screen left as it is, Esc back to the main menu
  // and Esc there to end the program.
  static const std::vector<ReportRun> runs{
      {"statements", "ledger", "R\r1\rX\x1b\x1b"},
      {"account history", "ledger", "R\r2\rX\x1b\x1b"},
      {"transactions by reference", "ledger", "R\r6\rX\x1b\x1b"},
      {"names by name", "ledger", "R\r9\rX\x1b\x1b"},
      {"names by number", "ledger", "R\r0\rX\x1b\x1b"},
  };
  return runs;
}

bool set_report_to_file(const std::string& books) {
  InFolder here(books);
  if (d4open_table("OPTION2") < 0) return false;
  bool ok = i4attach("OPT2") >= 0 && d4find_number(1.0) == r4success;
  const struct {
    const char* field;
    long value;
  } settings[] = {{"FROM_ACC", 0}, {"TO_ACC", 999}, {"FROM_PER", 0}, {"TO_PER", 99},
                  {"PAGE", 23},    {"PAUSE", 0},    {"REPTYPE", 2},  {"PRADD", 1}};
  for (const auto& setting : settings) ok = ok && f4put_int(f4ref(setting.field), setting.value) == r4success;
  ok = ok && d4write_record() == r4success;
  return d4close_table() >= 0 && ok;
}

}  // namespace suite
