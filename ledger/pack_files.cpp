#include "ledger/pack_files.h"

#include "engine/d4.h"
#include "toolkit/w4.h"

namespace {

bool not_deleted() { return !d4is_deleted(); }

}  // namespace

void pack_files() {
  w4take_down(-1);
  w4dispose(-1);

  w4text_at(1, 1, "Packing options");
  d4open_table("OPTION2");
  i4attach("OPT2");
  d4squeeze();

  // The ledger is packed by copying the records the filter keeps out to a
  // backup copy and back; the engine rebuilds its indexes afterwards.
  w4text_at(3, 1, "Packing accounts");
  d4open_table_unlocked("PLAXON3");
  i4attach("PLX32");
  i4attach("PLX33");
  i4attach("PLX34");
  i4attach("PLX35");
  d4first_record();
  d4drop_filters();
  d4add_filter(not_deleted);
  d4squeeze_copy();

  w4text_at(5, 1, "Packing names");
  d4open_table_unlocked("NAMES2");
  i4attach("NAM21");
  i4attach("NAM22");
  i4attach("NAM23");
  d4squeeze();

  w4notice("Press a key to continue...!");
}
