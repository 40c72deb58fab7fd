/*
 * Takes OPTION2, PLAXON3 and NAMES2 in turn, attaching a table's index files before i4rebuild; an
 * index added to a table needs its own i4attach ahead of that call.
 */
#include "ledger/reindex_files.h"

#include "engine/d4.h"
#include "toolkit/w4.h"

void reindex_files() {
  w4take_down(-1);
  w4dispose(-1);
  w4wipe(-1);

  d4open_table("OPTION2");
  i4attach("OPT2");
  i4rebuild(-1);

  w4text_at(1, 1, "Reindexing Accounts please wait");
  d4open_table("PLAXON3");
  i4attach("PLX32");
  i4attach("PLX33");
  i4attach("PLX34");
  i4attach("PLX35");
  i4rebuild(-1);

  w4text_at(2, 1, "Reindexing Names please wait");
  d4open_table("NAMES2");
  i4attach("NAM21");
  i4attach("NAM22");
  i4attach("NAM23");
  i4rebuild(-1);

  w4take_down(-1);
  w4dispose(-1);
}
