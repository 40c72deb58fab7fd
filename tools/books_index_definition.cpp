/*
 * Compares an index file's header with the books' definition and puts each mismatch into words.
 * Expression, key type and unique flag are compared directly, while the expected key length comes
 * from compiling the defined expression over the table's fields. The findings are gathered in a
 * list and joined at the end, so one mismatch does not hide another.
 */
#include "tools/books_index_definition.h"

#include <cctype>
#include <vector>

#include "engine/expr.h"
#include "engine/field_desc.h"

namespace {

// Expressions compare without regard to case or blanks: "acc_no" and
// "ACC_NO" are one key.
std::string plain(const std::string& expression) {
  std::string out;
  for (const char c : expression)
    if (c != ' ') out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// The key length the definition gives: 8 for a number or a date, else the
// width of the character result over the defined fields.
int defined_key_length(const book_index& index, const book_table& table) {
  std::vector<engine::FieldDesc> fields;
  // Byte 0 of a dBASE record is the deletion mark, so the first field starts at 1.
  int offset = 1;
  for (const d4field_def& def : table.fields) {
    fields.push_back({def.name, def.type, def.width, def.decimals, offset});
    offset += def.width;
  }
  engine::Expr expression;
  std::string error;
  // An expression that does not compile gives -1, which the caller takes as "length unknown" and
  // leaves the length out of the comparison.
  if (!expression.compile(index.expression, fields, &error)) return -1;
  return expression.result_type() == engine::ExprType::character ? expression.result_width() : 8;
}

}  // namespace

std::string books_index_difference(const engine::NdxHeader& header, const book_index& index,
                                   const book_table& table) {
  std::vector<std::string> differences;
  if (plain(header.expression) != plain(index.expression))
    differences.push_back("key expression is '" + header.expression + "', the books define '" +
                          index.expression + "'");
  // Any type but 'C' counts as numeric, dates included, which matches the length of 8 used for
  // both.
  const bool wants_numeric = index.key_type != 'C';
  if (header.numeric != wants_numeric)
    differences.push_back(std::string("key type is ") + (header.numeric ? "numeric" : "character") +
                          ", the books define " + (wants_numeric ? "numeric" : "character"));
  const int length = defined_key_length(index, table);
  if (length > 0 && header.key_length != length)
    differences.push_back("key length is " + std::to_string(header.key_length) +
                          ", the books define " + std::to_string(length));
  if (header.unique) differences.push_back("marked unique, the books define it not unique");
  std::string out;
  for (const std::string& d : differences) out += (out.empty() ? "" : "; ") + d;
  return out;
}
