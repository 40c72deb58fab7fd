// The compiled form of a key expression: a tree of typed nodes, built by the
// parser (expr_parse.cpp) and walked by the evaluator (expr_eval.cpp). Every
// node's type and character width are settled at compile time.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/expr.h"

namespace engine {

enum class ExprFunc {
  str, dtos, upper, substr, val, date, time, ctod, left, right, trim, ltrim,
};

enum class ExprKind { field, text, number, logical, call, add, subtract, multiply, divide, negate };

struct ExprNode {
  ExprKind kind = ExprKind::text;
  ExprType type = ExprType::character;
  int width = 0;  // character results: the fixed width; others 8 (logical 1)

  // field
  char field_type = 'C';
  int offset = 0;
  int field_width = 0;
  // literals
  std::string text;
  double number = 0;
  // call
  ExprFunc func = ExprFunc::str;
  std::vector<std::unique_ptr<ExprNode>> args;
};

// Parses `source`; on failure returns nullptr and sets *error.
std::unique_ptr<ExprNode> expr_parse(std::string_view source, const std::vector<FieldDesc>& fields,
                                     std::string* error);
ExprValue expr_eval(const ExprNode& node, std::span<const uint8_t> record);
// The number at the start of dBASE numeric text: leading blanks, a sign,
// digits and one decimal point; anything else ends it; blank gives 0.
double expr_text_number(std::string_view text);

}  // namespace engine
