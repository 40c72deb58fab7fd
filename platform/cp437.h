// Code page 437, the PC's character set, to and from Unicode, from our own
// 256-entry table (the control range 0x01-0x1F shows its glyphs, 0x7F is a
// house, 0x00 and 0xFF show as blanks).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

char32_t cp437_to_unicode(uint8_t ch);
// The code page 437 byte for a Unicode character, or -1 when it has none.
// Both ß and β give 0xE1.
int unicode_to_cp437(char32_t cp);
std::string cp437_to_utf8(std::string_view bytes);
// Appends the UTF-8 encoding of one code point.
void utf8_append(std::string& out, char32_t cp);
