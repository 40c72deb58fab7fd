// Opening the books as start-up does: every handle resolved, the controlling
// indexes left as the other screens expect, and a missing file or field named
// by the engine's error window.
#include <string>
#include <vector>

#include "tests/ledger/ledger_fixture.h"

namespace ledger_test {
namespace {

class StartUpTest : public LedgerTest {};

TEST_F(StartUpTest, OpensEveryFileAndLeavesTheUsualOrder) {
  const BookHandles& h = book_handles;
  for (int handle : {h.options_table, h.ledger_table, h.names_table, h.opt2, h.plx32, h.plx33,
                     h.plx34, h.plx35, h.nam21, h.nam22, h.nam23})
    EXPECT_GE(handle, 0);
  const OptionsFieldHandles& o = h.options;
  int resolved = 0;
  for (int f : {o.option, o.pause, o.reptype, o.yourn, o.pradd, o.vatno}) resolved += f >= 0;
  for (int f : o.report_numbers) resolved += f >= 0;
  for (int f : o.address) resolved += f >= 0;
  for (int f : o.vat) resolved += f >= 0;
  for (int f : {h.cashref2, h.acc_no, h.date, h.period, h.details, h.vat_code, h.netrecd,
                h.vatrecd, h.netpaid, h.vatpaid, h.nl_no, h.bank_rec, h.allnames, h.account,
                h.nominal_no, h.nadd1, h.nadd2, h.nadd3, h.nadd4})
    resolved += f >= 0;
  EXPECT_EQ(resolved, 43);
  EXPECT_EQ(std::string(f4name(o.report_numbers[4])), "PAGE");
  EXPECT_EQ(std::string(f4name(o.vat[8])), "VAT9");
  EXPECT_EQ(std::string(f4name(o.address[3])), "ADD4");

  EXPECT_EQ(d4pick_table(-1), h.names_table);
  EXPECT_EQ(i4current(), h.nam23);
  d4pick_table(h.ledger_table);
  EXPECT_EQ(i4current(), h.plx32);
  d4pick_table(h.options_table);
  EXPECT_EQ(i4current(), h.opt2);
}

TEST_F(StartUpTest, AMissingFileIsNamedAndOpeningStops) {
  for (const char* file : {"PLX33.NDX", "NAMES2.DBF"}) {
    SCOPED_TRACE(file);
    d4close_every();
    fs::rename(books_.dir() / file, books_.dir() / "aside");
    fresh_screen();
    d4engine_start();
    script_type(" ");  // the key the error window waits for
    EXPECT_FALSE(open_books());
    fs::rename(books_.dir() / "aside", books_.dir() / file);
  }
  // The error window itself, caught while it waits for its key.
  d4close_every();
  fs::rename(books_.dir() / "NAM22.NDX", books_.dir() / "aside");
  fresh_screen();
  d4engine_start();
  EXPECT_FALSE(run([] { open_books(); }, ""));
  EXPECT_NE(screen_dump().find("Error Number:"), std::string::npos) << screen_dump();
  EXPECT_NE(screen_dump().find("NAM22"), std::string::npos) << screen_dump();
  fs::rename(books_.dir() / "aside", books_.dir() / "NAM22.NDX");
}

TEST_F(StartUpTest, AFieldTheTableLacksIsNamedAndOpeningStops) {
  // NAMES2 made again without its last field, with its three indexes.
  d4close_every();
  const book_table* names = book_table_named("NAMES2");
  ASSERT_NE(names, nullptr);
  for (const char* file : {"NAMES2.DBF", "NAM21.NDX", "NAM22.NDX", "NAM23.NDX"})
    fs::remove(books_.dir() / file);
  std::vector<d4field_def> fields = names->fields;
  ASSERT_EQ(fields.back().name, "NOMINAL_NO");
  fields.erase(fields.begin() + 4);  // NADD4
  d4engine_start();
  ASSERT_EQ(d4create_table("NAMES2", fields), 0);
  ASSERT_GE(d4open_table("NAMES2"), 0);
  for (const book_index& index : names->indexes)
    ASSERT_GE(i4create(index.name.c_str(), index.expression.c_str()), 0);
  d4close_every();

  fresh_screen();
  d4engine_start();
  EXPECT_FALSE(run([] { open_books(); }, ""));
  EXPECT_NE(screen_dump().find("NADD4"), std::string::npos) << screen_dump();
  fresh_screen();
  d4engine_start();
  script_type(" ");
  EXPECT_FALSE(open_books());
}

}  // namespace
}  // namespace ledger_test
