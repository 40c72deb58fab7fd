// The reader of stored numbers against a parser of its own here: the
// longest number a text starts with once blanks and NULs are trimmed, as the
// C library reads it. Every text, in every width from 1 to 20 and with every
// number of decimals, must read bit for bit as that parser gives it, by the
// word, the plain reading or in full; and the record buffer (f4as_double),
// the batch read (f4as_doubles) and the scan (d4scan_double) must give the
// same doubles for the same stored texts.
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

#include "engine/dates.h"
#include "engine/stored_number.h"
#include "tests/engine/table_fixture.h"

namespace table_test {
namespace {

using namespace engine::stored_number;

// The value the text must read as, worked out apart from the engine.
double expected_value(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\0')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.remove_suffix(1);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  static const std::regex number(R"(^-?([0-9]+\.?[0-9]*|\.[0-9]+))");
  const std::string s(text);
  std::smatch m;
  if (!std::regex_search(s, m, number)) return 0;
  const double v = std::strtod(m.str(0).c_str(), nullptr);
  return std::isfinite(v) ? v : 0;
}

bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

#if defined(__x86_64__) || defined(__i386__)
[[gnu::target("fma")]] double fused_value(std::string_view text, const WordLayout* layout, int decimals) {
  return number_value<true>(text, layout, decimals);
}
#else
double fused_value(std::string_view text, const WordLayout* layout, int decimals) {
  return number_value<false>(text, layout, decimals);
}
#endif

// Texts of every kind: the engine's own shape, other programs' plain
// numbers, signs in odd places, stray text, NULs, more digits than a double
// holds exactly, and numbers wider than the masks.
std::vector<std::string> every_kind_of_text() {
  std::vector<std::string> texts{
      "", " ", "        ", "-", ".", "-.", "+", "x", "7", "9", "0", "-0", " -0", "-0.00", "0.00",
      "  628.31", "   -5.00", "-9999.99", "99999.99", "12345.67", " 1234567", "12345678", "00012.50",
      "00000.01", "0.1", "0.3", ".5", "-.5", ".50", "-.50", "-.125", "1.250", "12.", "1234567.", "-1234.5",
      "  12345.67", "1234567.89", " -99999.99", "  0.0     ", "0.125", "  .5 ", " 12", "   ", "1.5",
      "  12.5  ", "   12.5 ", "    .50 ", "12.50 ", "5.00    ", "  7  ", " -12.345", "1.234", "120", "-12",
      // Signs and points where no number has them.
      "+1.50", "   +5.00", "+-5", "-+5", "--1.50", "--5", "- 1.50", "  - 5.00", "  -  .50", "1-2.5", "5-",
      "5-12.50", "  5.-00 ", "12.5.0", "1.2.3", "  1.2.3 ", "1 2", "1 2.50", "1 12.50",
      // Stray text, other notations.
      "abc", "x1.50", "a12.50", "1.50x", "12.5x", "  12,50 ", "1,5", "1e3", "1e3     ", "-2E-2", "0x10",
      "inf", "-nan",
      // NULs at the ends (trimmed) and within (cutting the number short).
      std::string("  \0\0.00", 8), std::string("1\0", 2), std::string("12\0\0", 4), std::string("\0 12", 4),
      std::string("\0\0\0\0\0\0\0\0", 8), std::string("1\0 2", 4), std::string("-\0" "5", 3),
      // Digits past what a double holds exactly, and past the masks' 64.
      "123456789012345", "-123456789012345", "1234567890123456", "123456789012345.6", "12345678901234567",
      "9007199254740993", "99999999.99999999", "99999999999999999999", "-1234567890.123456789", "0.00000000000000000001",
      std::string(60, '9'), "-" + std::string(70, '1') + ".5", "  " + std::string(80, '3') + "  ",
      std::string(70, ' ') + "-12.50", std::string(60, ' ') + "99999999.99999999", std::string(66, ' ') + "12" + std::string(30, '0')};
  // Random texts of the characters numbers are made of.
  std::mt19937 random(20261225);
  const std::string alphabet = "  -+.0123456789";
  for (int i = 0; i < 3000; ++i) {
    std::string t(random() % 10, ' ');
    for (auto& c : t) c = alphabet[random() % alphabet.size()];
    texts.push_back(t);
  }
  return texts;
}

// The text right-aligned in a field of `width` with eight digits before it,
// so that a read straying out of its field shows.
std::string in_record(const std::string& text, size_t width) {
  return "98765432" + std::string(width - text.size(), ' ') + text;
}

TEST(StoredNumberTest, EveryTextInEveryWidthReadsAsTheFullParserGivesIt) {
  const bool fused = engine::has_fused_multiply_add();
  for (const std::string& text : every_kind_of_text()) {
    for (int width = std::max<int>(1, int(text.size())); width <= std::max<int>(20, int(text.size())); ++width) {
      const std::string record = in_record(text, size_t(width));
      const std::string_view field(record.data() + 8, size_t(width));
      const double want = expected_value(field);
      for (int decimals = 0; decimals <= std::min(width, 18); ++decimals) {
        const WordLayout layout = word_layout(width, decimals);
        const WordLayout* word = fits_word(width, decimals) ? &layout : nullptr;
        const double got = number_value<false>(field, word, decimals);
        ASSERT_TRUE(same_bits(got, want)) << "\"" << field << "\" in " << width << "." << decimals << ": "
                                          << got << ", not " << want;
        if (fused) ASSERT_TRUE(same_bits(fused_value(field, word, decimals), want)) << "\"" << field << "\"";
      }
    }
  }
}

// The engine's own numbers in fields of up to eight are read as a word, so
// that the common case takes the quick path, and read right.
TEST(StoredNumberTest, TheEnginesOwnShapeIsReadAsAWord) {
  std::mt19937 random(7);
  for (int width = 1; width <= 8; ++width) {
    for (int decimals = 0; decimals <= 6; ++decimals) {
      if (decimals > 0 && decimals + 2 > width) continue;  // no room for a digit, the point and the decimals
      const WordLayout layout = word_layout(width, decimals);
      for (int i = 0; i < 500; ++i) {
        const double value = (double(random() % 2000000) - 1000000) / std::pow(10, double(random() % 7));
        char text[64];
        std::snprintf(text, sizeof text, "%*.*f", width, decimals, value);
        if (std::strlen(text) != size_t(width)) continue;  // too wide for the field
        const std::string record = in_record(text, size_t(width));
        PlainNumber n;
        ASSERT_TRUE(word_number(word_ending(reinterpret_cast<const unsigned char*>(record.data()) + record.size()),
                                layout, decimals, &n))
            << "\"" << text << "\"";
        ASSERT_TRUE(same_bits(plain_value<false>(n), expected_value(text))) << "\"" << text << "\"";
      }
    }
  }
}

// The three readers over the same stored texts, put straight into the
// file: fields of several widths and decimals (ONE right after the deletion
// flag, too near the record's start for a word; BIG and WIDE wider than a
// word), each after a field of digits, and fields of the other types.
class ThreeReadersTest : public TableTest {};

TEST_F(ThreeReadersTest, TheRecordBufferTheBatchAndTheScanReadStoredTextsAlike) {
  struct Shape {
    int width, decimals;
  };
  const Shape shapes[] = {{2, 0}, {3, 0}, {5, 0}, {8, 0}, {3, 1}, {4, 2}, {5, 2},
                          {8, 2}, {7, 3}, {8, 6}, {10, 2}, {20, 2}};
  std::vector<d4field_def> defs{{"ONE", 'N', 1, 0}};
  for (size_t i = 0; i < std::size(shapes); ++i) {
    defs.push_back({"PAD" + std::to_string(i), 'C', 8, 0});
    defs.push_back({"N" + std::to_string(i), 'N', shapes[i].width, shapes[i].decimals});
  }
  defs.push_back({"TXT", 'C', 8, 0});
  defs.push_back({"CW", 'C', 6, 0});
  defs.push_back({"DAY", 'D', 8, 0});
  defs.push_back({"FLAG", 'L', 1, 0});
  std::vector<std::string> texts;
  for (const std::string& t : every_kind_of_text())
    if (t.size() <= 20) texts.push_back(t);
  ASSERT_EQ(d4create_table("NUMS", defs), r4success);
  ASSERT_GE(d4open_table("NUMS"), 0);
  std::vector<int> fields;
  for (const auto& d : defs) fields.push_back(f4ref(d.name.c_str()));
  for (size_t i = 0; i < texts.size(); ++i) {
    d4blank_record();
    ASSERT_EQ(d4add_record(), r4success);
  }
  std::vector<d4scan_field> places;
  for (const int f : fields) places.push_back(d4scan_field_of(f));
  d4close_every();

  // Each text right-aligned in every field it fits (the dates and logicals
  // too), the pads all digits.
  auto bytes = file_bytes("NUMS.DBF");
  const size_t header = size_t(bytes[8]) | size_t(bytes[9]) << 8;
  const size_t length = size_t(bytes[10]) | size_t(bytes[11]) << 8;
  for (size_t r = 0; r < texts.size(); ++r) {
    for (size_t f = 0; f < defs.size(); ++f) {
      uint8_t* field = bytes.data() + header + r * length + places[f].offset;
      const size_t width = size_t(defs[f].width);
      const std::string& text = texts[r];
      const std::string stored = defs[f].name.rfind("PAD", 0) == 0 ? std::string("98765432")
                                 : text.size() <= width             ? std::string(width - text.size(), ' ') + text
                                                                    : std::string(width, ' ');
      std::memcpy(field, stored.data(), width);
    }
  }
  write_bytes("NUMS.DBF", bytes);

  const int table = d4open_table("NUMS");
  ASSERT_GE(table, 0);
  int result = r4error;
  const std::vector<std::string> scanned = scanned_records(table, &result);
  ASSERT_EQ(result, r4success);
  ASSERT_EQ(scanned.size(), texts.size());
  std::vector<double> batch(fields.size());
  std::vector<std::string_view> views(fields.size());
  for (size_t r = 0; r < texts.size(); ++r) {
    ASSERT_EQ(d4goto_record(long(r + 1)), r4success);
    f4as_doubles(fields, batch);
    f4as_views(fields, views);
    const auto* record = reinterpret_cast<const unsigned char*>(scanned[r].data());
    for (size_t f = 0; f < fields.size(); ++f) {
      const std::string_view text(scanned[r].data() + places[f].offset, size_t(defs[f].width));
      const double single = f4as_double(fields[f]);
      const char type = defs[f].type;
      const double want = type == 'D' ? double(engine::date_to_days(text)) : type == 'L' ? single : expected_value(text);
      SCOPED_TRACE(defs[f].name + " \"" + std::string(text) + "\"");
      ASSERT_TRUE(same_bits(single, want)) << single << ", not " << want;
      ASSERT_TRUE(same_bits(batch[f], want)) << batch[f] << ", not " << want;
      ASSERT_TRUE(same_bits(d4scan_double(places[f], record), want));
      ASSERT_EQ(views[f], f4as_view(fields[f]));
    }
  }
  // Numbers the engine puts, read from the changed buffer.
  const size_t at_amount = 2 + 2 * 7, at_three = 2 + 2 * 8;  // N 8,2 and N 7,3
  ASSERT_EQ(defs[at_amount].name, "N7");
  ASSERT_EQ(defs[at_three].name, "N8");
  const int amount = fields[at_amount], three = fields[at_three];
  for (long pennies = -999999; pennies <= 9999999; pennies += 997) {
    f4put_double(amount, double(pennies) / 100);
    f4put_double(three, double(std::abs(pennies) % 10000) / 1000);
    f4as_doubles(fields, batch);
    for (const size_t f : {at_amount, at_three}) {
      const double want = expected_value(f4as_view(fields[f]));
      ASSERT_TRUE(same_bits(f4as_double(fields[f]), want)) << f4as_view(fields[f]);
      ASSERT_TRUE(same_bits(batch[f], want)) << f4as_view(fields[f]);
    }
  }
  EXPECT_TRUE(errors().empty());
}

}  // namespace
}  // namespace table_test
