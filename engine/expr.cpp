// The Expr handle: compiles once, evaluates many times.
#include "engine/expr.h"

#include <algorithm>
#include <bit>
#include <cstdint>

#include "engine/expr_node.h"

namespace engine {

Expr::Expr() = default;
Expr::~Expr() = default;
Expr::Expr(Expr&&) noexcept = default;
Expr& Expr::operator=(Expr&&) noexcept = default;

// Nothing in the object changes until parsing has succeeded, so a failed compile leaves an earlier
// expression usable.
bool Expr::compile(std::string_view source, const std::vector<FieldDesc>& fields, std::string* error) {
  std::string why;
  auto root = expr_parse(source, fields, &why);
  if (!root) {
    if (error) *error = why.empty() ? "bad expression" : why;
    return false;
  }
  // Type and width are copied out while `root` still owns the node; the move below empties it.
  type_ = root->type;
  width_ = root->width;
  root_ = std::move(root);
  source_.assign(source);
  return true;
}

// Before a successful compile the result is an empty character value.
ExprValue Expr::evaluate(std::span<const uint8_t> record) const {
  if (!root_) return {};
  return expr_eval(*root_, record);
}

ExprType Expr::result_type() const { return type_; }

// Skips the node walk and the temporary strings of evaluate() for the commonest shape of key. Both
// checks that return false come before the first write to `out`, so the caller can fall back on
// evaluate() with the buffer untouched.
bool Expr::field_key(std::span<const uint8_t> record, std::span<uint8_t> out) const {
  if (!root_ || root_->kind != ExprKind::field) return false;
  const ExprNode& n = *root_;
  const size_t offset = static_cast<size_t>(n.offset);
  const size_t width = static_cast<size_t>(n.field_width);
  // Bytes beyond the record read as blanks.
  auto byte_at = [&](size_t i) { return offset + i < record.size() ? record[offset + i] : uint8_t(' '); };
  if (n.field_type == 'C') {
    for (size_t i = 0; i < out.size(); ++i) out[i] = i < width ? byte_at(i) : uint8_t(' ');
    return true;
  }
  // A numeric field cut off by the end of the record is left to evaluate().
  if (n.field_type != 'N' || out.size() != 8 || offset + width > record.size()) return false;
  // The same reader that expr_eval() uses for numeric fields, so both ways give the same double.
  double value = expr_text_number(std::string_view(reinterpret_cast<const char*>(record.data()) + offset, width));
  if (value == 0) value = 0;  // -0 and +0 are one key
  const uint64_t bits = std::bit_cast<uint64_t>(value);
  // Shifting puts the lowest byte first whatever the byte order of the machine.
  for (size_t i = 0; i < 8; ++i) out[i] = static_cast<uint8_t>(bits >> (8 * i));
  return true;
}

int Expr::result_width() const { return width_; }

const std::string& Expr::source() const { return source_; }

// With no fields to compile against and an empty record, only literals, operators and functions
// can give a value.
bool expr_evaluate_constant(std::string_view source, ExprValue* out, std::string* error) {
  Expr e;
  if (!e.compile(source, {}, error)) return false;
  if (out) *out = e.evaluate({});
  return true;
}

}  // namespace engine
