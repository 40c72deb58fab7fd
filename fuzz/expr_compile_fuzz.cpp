// Fuzzes the key-expression compiler and evaluator: any text must compile
// or give a reason, and what compiles must evaluate against any record
// bytes, short or long, without a crash.
//
// Built and run by scripts/fuzz; its saved inputs are replayed as a test.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/expr.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::vector<engine::FieldDesc> fields = {
      {"CASHREF2", 'C', 6, 0, 1}, {"ACC_NO", 'N', 3, 0, 7}, {"DATE", 'D', 8, 0, 10},
      {"DETAILS", 'C', 15, 0, 18}, {"NETRECD", 'N', 8, 2, 33}, {"PAID", 'L', 1, 0, 41},
  };
  // The first byte splits the input into expression text and record bytes.
  if (size == 0) return 0;
  const size_t split = std::min<size_t>(data[0], size - 1);
  const std::string source(reinterpret_cast<const char*>(data + 1), split);
  const std::vector<uint8_t> record(data + 1 + split, data + size);
  engine::Expr e;
  std::string error;
  if (!e.compile(source, fields, &error)) {
    if (error.empty()) std::abort();
    return 0;
  }
  const engine::ExprValue v = e.evaluate(record);
  if (v.type != e.result_type()) std::abort();
  return 0;
}
