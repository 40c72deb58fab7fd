// Postings added on each entry form reach PLAXON3.DBF and all four ledger
// indexes, as independent readers and the books checker see them.
#include <string>

#include "ledger/entry_actions.h"
#include "tests/ledger/entry_keys.h"
#include "tests/ledger/ledger_fixture.h"
#include "tests/ledger/run_program.h"

namespace ledger_test {
namespace {

class PostingsTest : public LedgerTest {};

// Each case runs one entry form on the same books, so six cases leave six records in the order
// listed. The table and indexes are then read by separate programs, so a mistake the engine makes
// both when writing and when reading still shows.
TEST_F(PostingsTest, EveryFormsPostingIsInTheTableAndEveryIndex) {
  struct Case {
    void (*action)();
    // The form's fields only, in the order that form reads them; the loop adds the menu keys
    // around them.
    std::string keys;
    // A dash stands where the form has no such field, 0.00 where an amount was offered and left
    // empty: the non-VAT form gives 20.00|-|0.00|-. The gross and net forms work out VAT
    // themselves, so 117.50 gross at code 5 is expected as 100.00 and 17.50.
    const char* line;  // as the dbf module reads the record back
  } cases[] = {
      {receipts_entry,
       fill({{"R00001", kRef}, {"1", kAcc}, {"050393", kDate}, {"01", kPeriod},
             {"Receipt", kDetails}, {"0", kCode}, {"50.00", kAmount}, {"", kAmount},
             {"800", kNominal}, {"00", kRec}}),
       "R00001|1|19930305|1|Receipt|0|50.00|0.00|-|-|800|0"},
      {payments_entry,
       fill({{"P00001", kRef}, {"500", kAcc}, {"060393", kDate}, {"01", kPeriod},
             {"Timber", kDetails}, {"1", kCode}, {"100.00", kAmount}, {"17.50", kAmount},
             {"500", kNominal}, {"00", kRec}}),
       "P00001|500|19930306|1|Timber|1|-|-|100.00|17.50|500|0"},
      {data_entry,
       fill({{"J00001", kRef}, {"100", kAcc}, {"070393", kDate}, {"02", kPeriod},
             {"Journal", kDetails}, {"0", kCode}, {"1.00", kAmount}, {"", kAmount},
             {"2.00", kAmount}, {"", kAmount}, {"300", kNominal}, {"00", kRec}}),
       "J00001|100|19930307|2|Journal|0|1.00|0.00|2.00|0.00|300|0"},
      {non_vat_entry,
       fill({{"N00001", kRef}, {"2", kAcc}, {"080393", kDate}, {"02", kPeriod},
             {"Cash float", kDetails}, {"20.00", kAmount}, {"", kAmount}, {"800", kNominal},
             {"01", kRec}}),
       "N00001|2|19930308|2|Cash float|-|20.00|-|0.00|-|800|1"},
      {gross_entry,
       fill({{"G00001", kRef}, {"105", kAcc}, {"090393", kDate}, {"03", kPeriod},
             {"Gross", kDetails}, {"5", kCode}, {"117.50", kAmount}, {"", kAmount},
             {"", kAmount}, {"", kAmount}, {"", kAmount}, {"", kAmount}, {"1", kNominal},
             {"00", kRec}}),
       "G00001|105|19930309|3|Gross|5|100.00|17.50|0.00|0.00|1|0"},
      {net_entry,
       fill({{"T00001", kRef}, {"510", kAcc}, {"100393", kDate}, {"03", kPeriod},
             {"Net", kDetails}, {"1", kCode}, {"Y", kYesNo}, {"", kAmount}, {"", kAmount},
             {"200.00", kAmount}, {"", kAmount}, {"200", kNominal}, {"00", kRec}}),
       "T00001|510|19930310|3|Net|1|0.00|0.00|200.00|35.00|200|0"},
  };
  // Grows in case order, which must be record order, because the reader's whole output is compared
  // at once.
  std::string expected;
  for (const Case& c : cases) {
    // A adds a record and X leaves the screen; a false result means the keys ran out before the
    // action returned.
    EXPECT_TRUE(run(c.action, "A" + c.keys + "X")) << c.line;
    expected += std::string(c.line) + "\n";
  }
  // The books are locked while open here, so they are closed before other processes read them.
  d4close_every();

  const std::string dir = books_.dir().string();
  // The script is given no path and finds the table in the current directory, hence the cd.
  const ProgramRun read =
      run_program("cd " + shell_quoted(dir) + " && /usr/bin/python3 " +
                  shell_quoted(source_file("tests/ledger/read_ledger.py")));
  ASSERT_EQ(read.status, 0);
  EXPECT_EQ(read.out, expected);

  const ProgramRun walk = run_program("cd " + shell_quoted(dir) + " && /usr/bin/perl " +
                                      shell_quoted(source_file("tests/ledger/walk_indexes.pl")) +
                                      " PLX32.NDX PLX33.NDX PLX34.NDX PLX35.NDX");
  ASSERT_EQ(walk.status, 0);
  // Six entries covering records 1 to 6 in each index; a new case changes both the count and the
  // list.
  EXPECT_EQ(walk.out,
            "PLX32.NDX 6 1,2,3,4,5,6 ordered\n"
            "PLX33.NDX 6 1,2,3,4,5,6 ordered\n"
            "PLX34.NDX 6 1,2,3,4,5,6 ordered\n"
            "PLX35.NDX 6 1,2,3,4,5,6 ordered\n");

  // Only standard output is caught, so 2>&1 brings the checker's error messages into the failure
  // text.
  const ProgramRun check = run_program(shell_quoted(built_program("tools/books")) + " check " + shell_quoted(dir) + " 2>&1");
  EXPECT_EQ(check.status, 0) << check.out;
}

}  // namespace
}  // namespace ledger_test
