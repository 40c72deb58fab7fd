// Evaluating dBASE expressions for the programs ("date()", "time()", or any
// expression over the selected table's record) and formatting dates.
#include <charconv>

#include "engine/dates.h"
#include "engine/table_registry.h"

using namespace engine;

namespace {

std::string value_text(const ExprValue& v) {
  switch (v.type) {
    case ExprType::numeric: {
      char digits[64];
      // Without a precision, to_chars writes the shortest text that reads back as the same double,
      // so 2.50 gives "2.5" and 100000 gives "1e+05".
      auto [end, ec] = std::to_chars(digits, digits + sizeof digits, v.number);
      return ec == std::errc() ? std::string(digits, end) : std::string();
    }
    default: return v.text;
  }
}

}  // namespace

const char* e4result_text(const char* expression) {
  ensure_started();
  const std::string source = expression ? expression : "";
  TableSlot* t = table_at(engine_state().selected);
  std::string why;
  ExprValue v;
  // With no table selected there is no record to read, so only an expression free of fields can
  // succeed.
  if (!t) {
    if (!expr_evaluate_constant(source, &v, &why)) {
      fail(E4::expression, source + ": " + why);
      return nullptr;
    }
    return hold_text(value_text(v));
  }
  // Compiled afresh on each call, against the fields of whichever table is selected now.
  Expr expr;
  if (!expr.compile(source, t->header.fields, &why)) {
    fail(E4::expression, source + ": " + why);
    return nullptr;
  }
  return hold_text(value_text(expr.evaluate(t->record())));
}

// "20240305" with "DD/MM/YY" gives "05/03/24": YY takes the last two digits of the year.
const char* c4date_picture(const char* ccyymmdd, const char* picture) {
  return hold_text(date_picture(ccyymmdd ? ccyymmdd : "", picture ? picture : ""));
}
