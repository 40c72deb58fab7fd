// Recursive-descent parser for dBASE key expressions.
//
//   expr    := term { ("+" | "-") term }
//   term    := unary { ("*" | "/") unary }
//   unary   := ("-" | "+") unary | primary
//   primary := number | string | .T. | .F. | "(" expr ")" | name [ "(" args ")" ]
//
// Strings are quoted with "", '' or []. Names are case-insensitive; a
// function may be written by its first four letters or more, as dBASE allows.
#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <optional>

#include "engine/expr_node.h"

namespace engine {
namespace {

// Parentheses, call arguments and signs each pass depth + 1 down, so 64 nested parentheses are
// accepted and the 65th is refused. Without the limit a long run of "(" or "-" would use up the
// stack.
constexpr int kMaxDepth = 64;

struct FuncInfo {
  const char* name;
  ExprFunc func;
  int min_args, max_args;
};

// Names are in upper case because find_func compares them with a word already upper-cased. The
// array size must match the rows: a row left empty would have a null name, which find_func would
// compare as a string.
constexpr std::array<FuncInfo, 13> kFuncs = {{
    {"STR", ExprFunc::str, 1, 3},       {"DTOS", ExprFunc::dtos, 1, 1},
    {"UPPER", ExprFunc::upper, 1, 1},   {"SUBSTR", ExprFunc::substr, 2, 3},
    {"VAL", ExprFunc::val, 1, 1},       {"DATE", ExprFunc::date, 0, 0},
    {"TIME", ExprFunc::time, 0, 0},     {"CTOD", ExprFunc::ctod, 1, 1},
    {"LEFT", ExprFunc::left, 2, 2},     {"RIGHT", ExprFunc::right, 2, 2},
    {"TRIM", ExprFunc::trim, 1, 1},     {"RTRIM", ExprFunc::trim, 1, 1},
    {"LTRIM", ExprFunc::ltrim, 1, 1},
}};

// The cast to unsigned char is needed because toupper is undefined for negative values, which a
// plain char may hold.
std::string upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// Looks for the full name first, then for an abbreviation of at least four letters, where the
// first match in table order wins. SUBS finds SUBSTR, SUB finds nothing, and SUBSTRING fails
// because it is longer than the name.
const FuncInfo* find_func(const std::string& name) {
  for (const auto& f : kFuncs) {
    if (name == f.name) return &f;
  }
  if (name.size() >= 4) {
    for (const auto& f : kFuncs) {
      if (std::string_view(f.name).starts_with(name)) return &f;
    }
  }
  return nullptr;
}

std::unique_ptr<ExprNode> make(ExprKind kind, ExprType type, int width) {
  auto n = std::make_unique<ExprNode>();
  n->kind = kind;
  n->type = type;
  n->width = width;
  return n;
}

// The value of a numeric literal (possibly negated), for the widths of STR,
// SUBSTR, LEFT and RIGHT; nullopt when it is not known until evaluation.
std::optional<double> constant_number(const ExprNode& n) {
  if (n.kind == ExprKind::number) return n.number;
  if (n.kind == ExprKind::negate) {
    if (auto v = constant_number(*n.args[0])) return -*v;
  }
  // Arithmetic is not folded: STR(x, 2+3) has no known length here and gets the default width of
  // 10.
  return std::nullopt;
}

// Clamps while the value is still a double, since converting one out of int's range is undefined.
// NaN would pass through std::clamp, so it is caught first. Fractions are cut: 12.7 gives 12.
int clamp_width(double v, int lo, int hi) {
  if (std::isnan(v)) return lo;
  return static_cast<int>(std::clamp(v, static_cast<double>(lo), static_cast<double>(hi)));
}

class Parser {
 public:
  Parser(std::string_view src, const std::vector<FieldDesc>& fields) : src_(src), fields_(fields) {}

  // The source must be used up to its end: in "A B" the field A parses, but the B left over turns
  // the result into a failure. *error is written on failure alone.
  std::unique_ptr<ExprNode> parse(std::string* error) {
    auto node = expression(0);
    if (node) {
      skip_blanks();
      if (pos_ < src_.size()) node = fail("unexpected " + describe_here());
    }
    if (!node && error) *error = error_;
    return node;
  }

 private:
  // Keeps the first message, so the cause found deepest in the recursion is not overwritten by
  // callers. It returns nullptr so that a caller can report and give up in one statement.
  std::unique_ptr<ExprNode> fail(std::string why) {
    if (error_.empty()) error_ = std::move(why);
    return nullptr;
  }

  std::string describe_here() const {
    if (pos_ >= src_.size()) return "end of expression";
    const unsigned char c = static_cast<unsigned char>(src_[pos_]);
    if (std::isprint(c)) return std::string("character '") + static_cast<char>(c) + "'";
    return "byte " + std::to_string(c);
  }

  void skip_blanks() {
    while (pos_ < src_.size() && (src_[pos_] == ' ' || src_[pos_] == '\t')) ++pos_;
  }

  // Blanks are skipped even when `c` is not found, so pos_ may move on a false return. That does
  // no harm between tokens, where blanks have no meaning.
  bool take(char c) {
    skip_blanks();
    if (pos_ < src_.size() && src_[pos_] == c) {
      ++pos_;
      return true;
    }
    return false;
  }

  // Builds the tree to the left: 10-4-3 becomes (10-4)-3. Operands are read by term(), which is
  // why "*" and "/" bind tighter. The loop passes on the same depth, as a further operand is not a
  // deeper nesting.
  std::unique_ptr<ExprNode> expression(int depth) {
    if (depth > kMaxDepth) return fail("expression nested too deeply");
    auto left = term(depth);
    while (left) {
      char op = 0;
      if (take('+')) op = '+';
      else if (take('-')) op = '-';
      else break;
      auto right = term(depth);
      if (!right) return nullptr;
      left = op == '+' ? plus(std::move(left), std::move(right)) : minus(std::move(left), std::move(right));
    }
    return left;
  }

  std::unique_ptr<ExprNode> term(int depth) {
    auto left = unary(depth);
    while (left) {
      char op = 0;
      if (take('*')) op = '*';
      else if (take('/')) op = '/';
      else break;
      auto right = unary(depth);
      if (!right) return nullptr;
      // Types are checked as the tree is built, so a multiply or divide node has two numeric
      // children.
      if (left->type != ExprType::numeric || right->type != ExprType::numeric) {
        return fail(std::string("'") + op + "' needs numbers");
      }
      auto n = make(op == '*' ? ExprKind::multiply : ExprKind::divide, ExprType::numeric, 8);
      n->args.push_back(std::move(left));
      n->args.push_back(std::move(right));
      left = std::move(n);
    }
    return left;
  }

  // A sign binds tighter than "*": -2*3 is read as (-2)*3. The depth check is repeated here
  // because a chain such as "---5" recurses without passing through expression().
  std::unique_ptr<ExprNode> unary(int depth) {
    if (depth > kMaxDepth) return fail("expression nested too deeply");
    if (take('-')) {
      auto arg = unary(depth + 1);
      if (!arg) return nullptr;
      if (arg->type != ExprType::numeric) return fail("'-' needs a number");
      auto n = make(ExprKind::negate, ExprType::numeric, 8);
      n->args.push_back(std::move(arg));
      return n;
    }
    // A plus sign leaves no node behind, so +5 remains a plain literal that constant_number can
    // read.
    if (take('+')) {
      auto arg = unary(depth + 1);
      if (arg && arg->type != ExprType::numeric) return fail("'+' needs a number");
      return arg;
    }
    return primary(depth);
  }

  // Settles the result type of a sum. Joined texts have the sum of both widths, so a 10-wide and a
  // 5-wide field give 15. A date and a number may stand in either order and give a date.
  std::unique_ptr<ExprNode> plus(std::unique_ptr<ExprNode> a, std::unique_ptr<ExprNode> b) {
    std::unique_ptr<ExprNode> n;
    if (a->type == ExprType::character && b->type == ExprType::character) {
      n = make(ExprKind::add, ExprType::character, a->width + b->width);
    } else if (a->type == ExprType::numeric && b->type == ExprType::numeric) {
      n = make(ExprKind::add, ExprType::numeric, 8);
    } else if ((a->type == ExprType::date && b->type == ExprType::numeric) ||
               (a->type == ExprType::numeric && b->type == ExprType::date)) {
      n = make(ExprKind::add, ExprType::date, 8);
    } else {
      return fail("'+' cannot join these types");
    }
    n->args.push_back(std::move(a));
    n->args.push_back(std::move(b));
    return n;
  }

  // Unlike plus(), the order matters for dates: date minus number is a date, date minus date is a
  // number, and number minus date is refused. Two texts still get the sum of their widths.
  std::unique_ptr<ExprNode> minus(std::unique_ptr<ExprNode> a, std::unique_ptr<ExprNode> b) {
    std::unique_ptr<ExprNode> n;
    if (a->type == ExprType::character && b->type == ExprType::character) {
      n = make(ExprKind::subtract, ExprType::character, a->width + b->width);
    } else if (a->type == ExprType::numeric && b->type == ExprType::numeric) {
      n = make(ExprKind::subtract, ExprType::numeric, 8);
    } else if (a->type == ExprType::date && b->type == ExprType::numeric) {
      n = make(ExprKind::subtract, ExprType::date, 8);
    } else if (a->type == ExprType::date && b->type == ExprType::date) {
      n = make(ExprKind::subtract, ExprType::numeric, 8);
    } else {
      return fail("'-' cannot join these types");
    }
    n->args.push_back(std::move(a));
    n->args.push_back(std::move(b));
    return n;
  }

  std::unique_ptr<ExprNode> primary(int depth) {
    skip_blanks();
    if (pos_ >= src_.size()) return fail("unexpected end of expression");
    const char c = src_[pos_];
    // The inner node is returned as it is, without one for the parentheses, so STR(x, (5)) still
    // has a literal length.
    if (c == '(') {
      ++pos_;
      auto inner = expression(depth + 1);
      if (!inner) return nullptr;
      if (!take(')')) return fail("unbalanced parenthesis");
      return inner;
    }
    if (c == '"' || c == '\'' || c == '[') return string_literal();
    // This test must come before the one for a logical: a dot followed by a digit starts a number,
    // as in .5, and another dot is left for .T. and the like.
    if (std::isdigit(static_cast<unsigned char>(c)) ||
        (c == '.' && pos_ + 1 < src_.size() && std::isdigit(static_cast<unsigned char>(src_[pos_ + 1])))) {
      return number_literal();
    }
    if (c == '.') return logical_literal();
    if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') return name(depth);
    if (c == ')') return fail("unbalanced parenthesis");
    return fail("unexpected " + describe_here());
  }

  // The text runs to the first closing character, with no escapes; a quote can be held by using
  // another kind of delimiter. An empty literal is accepted and has width 0.
  std::unique_ptr<ExprNode> string_literal() {
    const char open = src_[pos_];
    const char close = open == '[' ? ']' : open;
    const size_t end = src_.find(close, pos_ + 1);
    if (end == std::string_view::npos) return fail("unterminated string");
    auto n = make(ExprKind::text, ExprType::character, 0);
    n->text.assign(src_.substr(pos_ + 1, end - pos_ - 1));
    n->width = static_cast<int>(n->text.size());
    pos_ = end + 1;
    return n;
  }

  std::unique_ptr<ExprNode> number_literal() {
    const size_t start = pos_;
    bool dot = false;
    while (pos_ < src_.size()) {
      const char c = src_[pos_];
      if (std::isdigit(static_cast<unsigned char>(c))) {
        // A dot belongs to the number only if it is the first and a digit follows. "1.5.2"
        // therefore stops after 1.5, and the rest is left for the caller, which finds no operator
        // there.
        ++pos_;
      } else if (c == '.' && !dot && pos_ + 1 < src_.size() &&
                 std::isdigit(static_cast<unsigned char>(src_[pos_ + 1]))) {
        dot = true;
        ++pos_;
      } else {
        break;
      }
    }
    auto n = make(ExprKind::number, ExprType::numeric, 8);
    n->number = expr_text_number(src_.substr(start, pos_ - start));
    return n;
  }

  std::unique_ptr<ExprNode> logical_literal() {
    // Near the end of the source substr gives fewer than three characters, which match none of the
    // words.
    const std::string word = upper(src_.substr(pos_, 3));
    if (word == ".T." || word == ".Y." || word == ".F." || word == ".N.") {
      auto n = make(ExprKind::logical, ExprType::logical, 1);
      n->number = (word == ".T." || word == ".Y.") ? 1 : 0;
      pos_ += 3;
      return n;
    }
    return fail("unexpected " + describe_here());
  }

  std::unique_ptr<ExprNode> name(int depth) {
    const size_t start = pos_;
    while (pos_ < src_.size() &&
           (std::isalnum(static_cast<unsigned char>(src_[pos_])) || src_[pos_] == '_')) {
      ++pos_;
    }
    const std::string word = upper(src_.substr(start, pos_ - start));
    // The parenthesis decides between function and field, and blanks may precede it. DATE() is
    // thus a call, while DATE alone is looked up as a field.
    if (take('(')) return call(word, depth);
    for (const auto& f : fields_) {
      if (upper(f.name) != word) continue;
      ExprType type = ExprType::character;
      switch (f.type) {
        case 'C': type = ExprType::character; break;
        case 'N': case 'F': type = ExprType::numeric; break;
        case 'D': type = ExprType::date; break;
        case 'L': type = ExprType::logical; break;
        default: return fail("field " + word + " cannot be used in an expression");
      }
      // Offset 0 holds the deletion flag, so a field's bytes can start at 1 at the earliest.
      if (f.offset < 1 || f.width < 1) return fail("field " + word + " has no place in the record");
      auto n = make(ExprKind::field, type,
                    type == ExprType::character ? f.width : type == ExprType::logical ? 1 : 8);
      // F is stored as N, so the evaluator meets one type letter for both. A 12-wide numeric field
      // has width 8 as a result, while field_width keeps the 12 bytes to read.
      n->field_type = f.type == 'F' ? 'N' : f.type;
      n->offset = f.offset;
      n->field_width = f.width;
      return n;
    }
    return fail("unknown field " + word);
  }

  std::unique_ptr<ExprNode> call(const std::string& word, int depth) {
    const FuncInfo* info = find_func(word);
    if (!info) return fail("unknown function " + word);
    // Type and width are placeholders until settle_call has seen the arguments.
    auto n = make(ExprKind::call, ExprType::character, 0);
    n->func = info->func;
    if (!take(')')) {
      // Once the list is not empty, an argument must follow the parenthesis and each comma, so
      // "LEFT(A,)" fails in expression().
      do {
        auto arg = expression(depth + 1);
        if (!arg) return nullptr;
        n->args.push_back(std::move(arg));
      } while (take(','));
      if (!take(')')) return fail("unbalanced parenthesis");
    }
    const int count = static_cast<int>(n->args.size());
    // This check must precede settle_call, which reads args[1] of SUBSTR, LEFT and RIGHT without
    // testing that it exists.
    if (count < info->min_args || count > info->max_args) {
      return fail(std::string("wrong number of arguments to ") + info->name);
    }
    return settle_call(std::move(n), info->name);
  }

  // Checks the argument types of a call and fixes its result type and width.
  std::unique_ptr<ExprNode> settle_call(std::unique_ptr<ExprNode> n, const char* fname) {
    // A missing argument counts as matching, so that optional ones can be left out.
    auto arg_is = [&n](size_t i, ExprType t) { return i >= n->args.size() || n->args[i]->type == t; };
    auto bad = [&]() { return fail(std::string("wrong type of argument to ") + fname); };
    const int w0 = n->args.empty() ? 0 : n->args[0]->width;
    switch (n->func) {
      case ExprFunc::str: {
        if (!arg_is(0, ExprType::numeric) || !arg_is(1, ExprType::numeric) || !arg_is(2, ExprType::numeric)) {
          return bad();
        }
        // The width is 10 unless the length is a literal, which is held to 1..255: STR(x, 300)
        // gives 255 and STR(x, 0) gives 1.
        int len = 10;
        if (n->args.size() > 1) {
          auto v = constant_number(*n->args[1]);
          len = v ? clamp_width(*v, 1, 255) : 10;
        }
        n->type = ExprType::character;
        n->width = len;
        break;
      }
      case ExprFunc::dtos:
        if (!arg_is(0, ExprType::date)) return bad();
        n->type = ExprType::character;
        n->width = 8;
        break;
      case ExprFunc::upper:
      case ExprFunc::trim:
      case ExprFunc::ltrim:
        if (!arg_is(0, ExprType::character)) return bad();
        n->type = ExprType::character;
        // Trimming may shorten the value by an amount that depends on the record, so the
        // argument's full width is kept as the fixed width.
        n->width = w0;
        break;
      case ExprFunc::substr: {
        if (!arg_is(0, ExprType::character) || !arg_is(1, ExprType::numeric) || !arg_is(2, ExprType::numeric)) {
          return bad();
        }
        // For a 10-wide text, a start of 4 leaves 10 - 4 + 1 = 7, and a length of 3 lowers that to
        // 3. A start of 12 gives 0, not -1. An argument that is not a literal does not narrow the
        // width.
        int width = w0;
        if (auto start = constant_number(*n->args[1])) {
          width = std::max(0, w0 - std::max(clamp_width(*start, 1, 65535), 1) + 1);
        }
        if (n->args.size() > 2) {
          if (auto len = constant_number(*n->args[2])) width = std::min(width, clamp_width(*len, 0, 65535));
        }
        n->type = ExprType::character;
        n->width = width;
        break;
      }
      case ExprFunc::left:
      case ExprFunc::right: {
        if (!arg_is(0, ExprType::character) || !arg_is(1, ExprType::numeric)) return bad();
        // A literal length can narrow the text but not widen it: for a 20-wide text, 5 gives 5 and
        // 50 gives 20.
        int width = w0;
        if (auto len = constant_number(*n->args[1])) width = std::min(w0, clamp_width(*len, 0, 65535));
        n->type = ExprType::character;
        n->width = width;
        break;
      }
      case ExprFunc::val:
        if (!arg_is(0, ExprType::character)) return bad();
        n->type = ExprType::numeric;
        n->width = 8;
        break;
      case ExprFunc::ctod:
        if (!arg_is(0, ExprType::character)) return bad();
        n->type = ExprType::date;
        n->width = 8;
        break;
      case ExprFunc::date:
        n->type = ExprType::date;
        n->width = 8;
        break;
      case ExprFunc::time:
        n->type = ExprType::character;
        n->width = 8;
        break;
    }
    return n;
  }

  // The source and the field list are borrowed and must outlive the parser. The finished tree does
  // not need them, as its nodes copy the literal text and the field's place.
  std::string_view src_;
  const std::vector<FieldDesc>& fields_;
  size_t pos_ = 0;
  std::string error_;
};

}  // namespace

std::unique_ptr<ExprNode> expr_parse(std::string_view source, const std::vector<FieldDesc>& fields,
                                     std::string* error) {
  // Checked over the whole source before parsing, so the limit to tab and printable ASCII holds
  // inside quoted strings too.
  for (const char c : source) {
    const auto u = static_cast<unsigned char>(c);
    if ((u < 0x20 && u != 0x09) || u > 0x7e) {
      if (error) *error = "byte " + std::to_string(u) + " is not allowed in an expression";
      return nullptr;
    }
  }
  Parser p(source, fields);
  return p.parse(error);
}

}  // namespace engine
