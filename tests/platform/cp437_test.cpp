/*
 * Checks the conversions between code page 437 bytes, Unicode and UTF-8 in both directions, byte
 * to glyph and typed character to byte, and the UTF-8 encoder on its own.
 */
#include "platform/cp437.h"

#include <gtest/gtest.h>

namespace {

struct GlyphCase {
  uint8_t byte;
  const char* utf8;
};

TEST(Cp437, GlyphsOfTheControlRangeBoxDrawingAndLetters) {
  const GlyphCase cases[] = {
      {0x00, " "},  {0x01, "☺"}, {0x02, "☻"}, {0x03, "♥"}, {0x07, "•"}, {0x0A, "◙"}, {0x0D, "♪"},
      {0x10, "►"},  {0x14, "¶"}, {0x15, "§"}, {0x1B, "←"}, {0x1F, "▼"}, {0x20, " "}, {0x41, "A"},
      {0x7E, "~"},  {0x7F, "⌂"}, {0x80, "Ç"}, {0x9C, "£"}, {0x9E, "₧"}, {0xA4, "ñ"}, {0xB0, "░"},
      {0xB3, "│"},  {0xBA, "║"}, {0xBB, "╗"}, {0xC4, "─"}, {0xC9, "╔"}, {0xCD, "═"}, {0xD5, "╒"},
      {0xDB, "█"},  {0xE1, "ß"}, {0xE6, "µ"}, {0xF9, "∙"}, {0xFA, "·"}, {0xFE, "■"}, {0xFF, " "},
  };
  for (const auto& c : cases)
    EXPECT_EQ(cp437_to_utf8(std::string(1, static_cast<char>(c.byte))), c.utf8) << int(c.byte);
}

TEST(Cp437, EveryByteRoundTripsExceptTheTwoBlanks) {
  // 0x00 is left out because it shows as a space, and a space maps back to 0x20. 0xFF belongs to
  // the no-break space, tested below.
  for (int b = 1; b < 0xFF; ++b) EXPECT_EQ(unicode_to_cp437(cp437_to_unicode(uint8_t(b))), b) << b;
  EXPECT_EQ(unicode_to_cp437(U' '), 0x20);
  EXPECT_EQ(unicode_to_cp437(U'\u00A0'), 0xFF);
}

TEST(Cp437, ReverseMappingOfTypedCharacters) {
  EXPECT_EQ(unicode_to_cp437(U'ñ'), 0xA4);
  EXPECT_EQ(unicode_to_cp437(U'ß'), 0xE1);
  // Beta shares 0xE1 with the sharp s, although that byte reads back only as ß.
  EXPECT_EQ(unicode_to_cp437(U'β'), 0xE1);
  EXPECT_EQ(unicode_to_cp437(U'€'), -1);
  EXPECT_EQ(unicode_to_cp437(U'õ'), -1);
  EXPECT_EQ(unicode_to_cp437(U'\U0001F600'), -1);
}

TEST(Cp437, Utf8EncodingOfEveryLength) {
  std::string s;
  // One character for each encoded length, from 1 byte for A to 4 for the emoji.
  for (char32_t cp : {U'A', U'£', U'═', U'\U0001F600'}) utf8_append(s, cp);
  EXPECT_EQ(s, "A£═\U0001F600");
}

}  // namespace
