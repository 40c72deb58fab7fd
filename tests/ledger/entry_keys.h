// Keys that fill in a ledger form the way a user types: each value is typed
// into its field, and a value shorter than its field is ended with Enter.
// A value that fills its field moves on by itself; so does an amount typed
// with its point and both decimals (the point moves the digits up to it).
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace ledger_test {

struct Typed {
  std::string_view text;
  int width;  // characters the field takes (a date typed as DDMMYY takes 6)
};

inline std::string fill(std::initializer_list<Typed> values) {
  std::string keys;
  for (const Typed& v : values) {
    keys += v.text;
    const size_t point = v.text.find('.');
    const bool decimals_typed = point != std::string_view::npos && v.text.size() - point == 3;
    if (static_cast<int>(v.text.size()) < v.width && !decimals_typed) keys += '\r';
  }
  return keys;
}

// Field widths of the ledger record as typed.
constexpr int kRef = 6, kAcc = 3, kDate = 6, kPeriod = 2, kDetails = 15, kCode = 1,
              kAmount = 8, kNominal = 3, kRec = 2, kYesNo = 1;

}  // namespace ledger_test
