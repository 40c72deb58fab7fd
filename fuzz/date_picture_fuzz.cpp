// Fuzzes dates: any text formatted by any picture gives exactly one
// character per picture character; a date that is valid survives the trip to
// a day number and back; and CTOD, DTOS and date arithmetic in a key
// expression take any text without a crash.
//
// The first input byte says how many of the following bytes are the date
// (mod 16); the rest, up to 64 bytes, is the picture.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "engine/dates.h"
#include "engine/expr.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const size_t date_length = std::min<size_t>(data[0] % 16, size - 1);
  const std::string date(reinterpret_cast<const char*>(data + 1), date_length);
  const std::string picture(reinterpret_cast<const char*>(data + 1 + date_length),
                            std::min<size_t>(size - 1 - date_length, 64));

  if (engine::date_picture(date, picture).size() != picture.size()) std::abort();
  const long days = engine::date_to_days(date);
  if (engine::date_is_valid(date)) {
    if (days <= 0 || engine::days_to_date(days) != date) std::abort();
  } else if (days != 0) {
    std::abort();
  }
  if (engine::days_to_date(days).size() != 8) std::abort();

  // The text as a CTOD argument, quoted so that it stays one literal.
  std::string literal;
  for (const char c : date)
    if (c != '"' && c != '\0') literal += c;
  static const std::vector<engine::FieldDesc> fields = {{"DATE", 'D', 8, 0, 1}};
  for (const std::string& source : {"DTOS(CTOD(\"" + literal + "\"))",
                                    "DTOS(CTOD(\"" + literal + "\") + 30)",
                                    "DATE - CTOD(\"" + literal + "\")"}) {
    engine::Expr expr;
    std::string error;
    if (!expr.compile(source, fields, &error)) continue;
    const std::string record = " " + (date + "        ").substr(0, 8);
    const engine::ExprValue value =
        expr.evaluate(std::span(reinterpret_cast<const uint8_t*>(record.data()), record.size()));
    if (value.type == engine::ExprType::character && value.text.size() != 8) std::abort();
  }
  return 0;
}
