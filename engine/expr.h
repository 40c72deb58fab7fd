// dBASE key expressions: compiled once against a table's fields, evaluated
// against raw record bytes.
//
// Supported: field names, string and numeric literals, + (concatenation of
// text, addition of numbers, date + number), - , STR(n[,len[,dec]]), DTOS(d),
// UPPER(c), SUBSTR(c,start[,len]), VAL(c), DATE(), TIME(), CTOD(c), LEFT, RIGHT,
// TRIM/RTRIM. Names are case-insensitive.
// Also: * and / on numbers, unary minus, LTRIM(c), .T./.F., quotes "", '' or
// [], and function names cut to their first four letters or more (SUBS(...)).
// "-" on text joins with the left part's trailing blanks moved to the end;
// date - date gives days. STR rounds half away from zero and shows asterisks
// when the number does not fit. CTOD reads DD/MM/YY or DD/MM/CCYY (a two-digit
// year takes the century nearest to today) and gives a blank date for
// anything else. DATE() and TIME()
// read the clock of engine/expr_clock.h.
// Record bytes are untrusted: fields beyond the record read as blanks;
// numeric text reads as far as it is a number (blank reads 0). A character
// result is the natural text (TRIM may shorten it); an index key is that text
// blank-padded or cut to result_width().
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/field_desc.h"

namespace engine {

enum class ExprType { character, numeric, date, logical };

struct ExprValue {
  ExprType type = ExprType::character;
  std::string text;   // character: the text; date: CCYYMMDD; logical: "T"/"F"
  double number = 0;  // numeric: the value; date: day number (0 for a blank date)
};

struct ExprNode;  // private to expr.cpp

class Expr {
 public:
  Expr();
  ~Expr();
  Expr(Expr&&) noexcept;
  Expr& operator=(Expr&&) noexcept;

  // Compiles `source`; on failure returns false and sets `error` to a short
  // reason ("unknown field XYZ", "unbalanced parenthesis"...).
  bool compile(std::string_view source, const std::vector<FieldDesc>& fields, std::string* error);
  ExprValue evaluate(std::span<const uint8_t> record) const;
  // When the whole expression is one character or numeric field: writes the
  // index key of `record` into `out` (a character key blank-padded or cut to
  // out.size(); a numeric key as 8 little-endian bytes of the double) exactly
  // as evaluate() would give it, and returns true. False for any other
  // expression (nothing written): evaluate it instead.
  bool field_key(std::span<const uint8_t> record, std::span<uint8_t> out) const;
  ExprType result_type() const;
  // Width of a character result (fixed for a given expression); 8 for numeric and date.
  int result_width() const;
  const std::string& source() const;

 private:
  std::unique_ptr<ExprNode> root_;
  std::string source_;
  ExprType type_ = ExprType::character;
  int width_ = 0;
};

// Evaluates an expression that needs no table ("date()", "time()").
bool expr_evaluate_constant(std::string_view source, ExprValue* out, std::string* error);

}  // namespace engine
