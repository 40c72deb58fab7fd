// The Expr handle: compiles once, evaluates many times.
#include "engine/expr.h"

#include "engine/expr_node.h"

namespace engine {

Expr::Expr() = default;
Expr::~Expr() = default;
Expr::Expr(Expr&&) noexcept = default;
Expr& Expr::operator=(Expr&&) noexcept = default;

bool Expr::compile(std::string_view source, const std::vector<FieldDesc>& fields, std::string* error) {
  std::string why;
  auto root = expr_parse(source, fields, &why);
  if (!root) {
    if (error) *error = why.empty() ? "bad expression" : why;
    return false;
  }
  type_ = root->type;
  width_ = root->width;
  root_ = std::move(root);
  source_.assign(source);
  return true;
}

ExprValue Expr::evaluate(std::span<const uint8_t> record) const {
  if (!root_) return {};
  return expr_eval(*root_, record);
}

ExprType Expr::result_type() const { return type_; }

int Expr::result_width() const { return width_; }

const std::string& Expr::source() const { return source_; }

bool expr_evaluate_constant(std::string_view source, ExprValue* out, std::string* error) {
  Expr e;
  if (!e.compile(source, {}, error)) return false;
  if (out) *out = e.evaluate({});
  return true;
}

}  // namespace engine
