/*
 * Feeds KeyDecoder the bytes that terminals send and compares the key codes it appends to a
 * vector. The table of escape sequences is run twice, each entry whole and then cut in two at
 * every possible place, while the smaller tables go through decode_keys(). A plain key comes out
 * as its code page 437 byte and an extended one as a 16-bit code such as 0x5400. Bytes that could
 * still grow into a sequence are held, with pending() true, until more input or timeout() settles
 * them.
 */
#include "platform/key_decoder.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "platform/keyboard.h"

namespace {

struct KeyCase {
  const char* form;  // the terminals that send it
  // A std::string rather than a char pointer, so that a case can hold a NUL byte.
  std::string bytes;
  // Empty when the bytes must give no key at all.
  std::vector<int> keys;
};

// Makes a case readable in a failure message: the bytes of the Up key come out as "ESC [ A " and a
// Tab as "\x09 ". The loop variable is unsigned, so a byte such as 0xC3 prints as two hex digits
// and not as a negative number.
std::string printable(const std::string& bytes) {
  std::string out;
  for (unsigned char c : bytes) {
    char buf[8];
    if (c == 0x1B)
      out += "ESC ";
    else if (c < 0x20 || c >= 0x7F) {
      std::snprintf(buf, sizeof buf, "\\x%02X ", c);
      out += buf;
    } else {
      out += static_cast<char>(c);
      out += ' ';
    }
  }
  return out;
}

// Kept apart from the text that follows it, because a hex escape takes in every hex digit after
// it: "\x1ba" would be read as one number, not as ESC and a.
const std::string E = "\x1b";

// Every key of the program's list, in the forms the terminals send it.
const std::vector<KeyCase>& sequence_cases() {
  // Built on the first call, which comes from a running test, so E has been initialized by then.
  static const std::vector<KeyCase> cases = {
      // xterm / VTE, normal and application cursor mode; tmux and screen pass them on.
      {"xterm", E + "[A", {key::up}},
      {"xterm", E + "[B", {key::down}},
      {"xterm", E + "[C", {key::right}},
      {"xterm", E + "[D", {key::left}},
      {"xterm app", E + "OA", {key::up}},
      {"xterm app", E + "OB", {key::down}},
      {"xterm app", E + "OC", {key::right}},
      {"xterm app", E + "OD", {key::left}},
      {"xterm", E + "[H", {key::home}},
      {"xterm", E + "[F", {key::end}},
      {"xterm app", E + "OH", {key::home}},
      {"xterm app", E + "OF", {key::end}},
      {"xterm", E + "[5~", {key::pgup}},
      {"xterm", E + "[6~", {key::pgdn}},
      {"xterm", E + "[2~", {key::ins}},
      {"xterm", E + "[3~", {key::del}},
      {"xterm", E + "[1;5H", {key::ctrl_home}},
      {"xterm", E + "[1;5F", {key::ctrl_end}},
      {"xterm app", E + "O5H", {key::ctrl_home}},
      {"xterm", E + "[Z", {key::shift_tab}},
      {"xterm", E + "OP", {key::f1}},
      {"xterm", E + "OQ", {key::f2}},
      {"xterm", E + "OR", {key::f3}},
      {"xterm", E + "OS", {key::f4}},
      {"xterm", E + "[15~", {key::f5}},
      {"xterm", E + "[17~", {key::f6}},
      {"xterm", E + "[18~", {key::f7}},
      {"xterm", E + "[19~", {key::f8}},
      {"xterm", E + "[20~", {key::f9}},
      {"xterm", E + "[21~", {key::f10}},
      {"xterm", E + "[1;2P", {0x5400}},   // Shift-F1
      {"xterm", E + "[15;5~", {0x6200}},  // Ctrl-F5
      {"xterm", E + "[21;3~", {0x7100}},  // Alt-F10
      {"xterm", E + "[1;5D", {0x7300}},   // Ctrl-Left
      {"xterm", E + "[1;5C", {0x7400}},   // Ctrl-Right
      {"xterm", E + "[1;2A", {key::up}},  // Shift-Up: no DOS code of its own
      {"xterm", E + "[5;5~", {0x8400}},   // Ctrl-PgUp
      {"xterm", E + "[3;5~", {key::del}},
      // tmux, screen and the Linux console.
      {"tmux/linux", E + "[1~", {key::home}},
      {"tmux/linux", E + "[4~", {key::end}},
      {"tmux", E + "[1;5~", {key::ctrl_home}},
      {"tmux", E + "[4;5~", {key::ctrl_end}},
      {"linux", E + "[[A", {key::f1}},
      {"linux", E + "[[B", {key::f2}},
      {"linux", E + "[[C", {key::f3}},
      {"linux", E + "[[D", {key::f4}},
      {"linux", E + "[[E", {key::f5}},
      {"linux", E + "\t", {key::shift_tab}},
      // rxvt.
      {"rxvt", E + "[7~", {key::home}},
      {"rxvt", E + "[8~", {key::end}},
      {"rxvt", E + "[7^", {key::ctrl_home}},
      {"rxvt", E + "[8^", {key::ctrl_end}},
      {"rxvt", E + "[11~", {key::f1}},
      {"rxvt", E + "[12~", {key::f2}},
      {"rxvt", E + "[13~", {key::f3}},
      {"rxvt", E + "[14~", {key::f4}},
      {"rxvt", E + "[2$", {key::ins}},
      {"rxvt", E + "Od", {0x7300}},
      {"rxvt", E + "[a", {key::up}},
      // The keypad in application mode.
      {"keypad", E + "OM", {key::enter}},
      {"keypad", E + "Op", {'0'}},
      {"keypad", E + "Oy", {'9'}},
      {"keypad", E + "Ok", {'+'}},
      // Alt-letters and Alt-digits: ESC + key.
      {"all", E + "a", {key::alt('a')}},
      {"all", E + "Q", {0x1000}},
      {"all", E + "m", {0x3200}},
      {"all", E + "z", {0x2C00}},
      {"all", E + "1", {0x7800}},
      {"all", E + "0", {0x8100}},
      // Several keys in one read.
      {"all", E + "[A" + E + "[B" + "x", {key::up, key::down, 'x'}},
      {"all", "ab\r", {'a', 'b', key::enter}},
      // Sequences that are no key vanish whole.
      {"xterm", E + "[?1;2c", {}},
      {"xterm", E + "[24;80R", {}},
      {"xterm", E + "[23~", {}},
      {"xterm", E + "[200~", {}},
      {"all", E + "[1;5X" + "q", {'q'}},
  };
  return cases;
}

TEST(KeyDecoder, EverySequenceWholeDecodesWithoutWaiting) {
  for (const auto& c : sequence_cases()) {
    KeyDecoder d;
    std::vector<int> keys;
    d.feed(c.bytes, keys);
    EXPECT_EQ(keys, c.keys) << c.form << ": " << printable(c.bytes);
    // Each entry is complete in itself, so the decoder must not be left waiting for a timeout to
    // deliver the key.
    EXPECT_FALSE(d.pending()) << c.form << ": " << printable(c.bytes);
  }
}

TEST(KeyDecoder, EverySequenceSplitAtEveryByteGivesTheSameKeysAndNoneEarly) {
  for (const auto& c : sequence_cases()) {
    // Both parts hold at least one byte. ESC [ A is cut after the ESC and again after the bracket.
    for (size_t cut = 1; cut < c.bytes.size(); ++cut) {
      KeyDecoder d;
      std::vector<int> keys;
      d.feed(c.bytes.substr(0, cut), keys);
      // The keys of the first part alone must be a prefix of the final list. Cutting "ab\r" after
      // one byte may give 'a' early, but an ESC at the cut must not have come out as the Esc key.
      const std::vector<int> early = keys;
      // Has to stop the test here: std::equal below reads as many elements of c.keys as early
      // holds and would run past its end.
      ASSERT_LE(early.size(), c.keys.size()) << printable(c.bytes) << " cut " << cut;
      EXPECT_TRUE(std::equal(early.begin(), early.end(), c.keys.begin()))
          << c.form << ": " << printable(c.bytes) << " cut at " << cut;
      d.feed(c.bytes.substr(cut), keys);
      EXPECT_EQ(keys, c.keys) << c.form << ": " << printable(c.bytes) << " cut at " << cut;
    }
  }
}

TEST(KeyDecoder, PlainBytes) {
  const std::vector<KeyCase> cases = {
      {"CR", "\r", {key::enter}},
      {"LF", "\n", {key::enter}},
      {"DEL is Backspace", "\x7f", {key::backspace}},
      {"BS", "\b", {key::backspace}},
      {"Tab", "\t", {key::tab}},
      {"Ctrl-letters", "\x01\x03\x11\x1a", {key::ctrl_a, key::ctrl_c, key::ctrl_q, key::ctrl_z}},
      {"NUL gives no key", std::string(1, '\0') + "x", {'x'}},
      {"printable", " ~", {' ', '~'}},
  };
  for (const auto& c : cases) EXPECT_EQ(decode_keys(c.bytes), c.keys) << c.form;
}

// A character counts as typed only if the code page has a byte for it and that byte is no control
// code. The smiley is byte 0x01, the same as Ctrl-A, so it is dropped.
TEST(KeyDecoder, TypedUtf8MapsToCodePage437) {
  const std::vector<KeyCase> cases = {
      {"n tilde", "ñ", {0xA4}},
      {"pound", "£", {0x9C}},
      {"e acute", "é", {0x82}},
      {"sharp s", "ß", {0xE1}},
      {"beta", "β", {0xE1}},
      {"box drawing", "═", {0xCD}},
      {"euro is not in the code page", "€x", {'x'}},
      {"emoji is not", "\U0001F600y", {'y'}},
      {"smiley would be Ctrl-A: no key", "☺", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(decode_keys(c.bytes), c.keys) << c.form;
}

// A Meta byte is the letter with the high bit set: 0xF8 less 0x80 is 0x78, 'x'. The same holds for
// a UTF-8 character that the code page lacks, so U+00F8 is Alt-x too, while U+00E1 has a byte,
// 0xA0, and stays a typed letter. Where the low seven bits are no letter, as with 0xC0 and 0xAF
// ('@' and '/'), no key results.
TEST(KeyDecoder, XtermEightBitMetaIsAltLetter) {
  const std::vector<KeyCase> cases = {
      {"raw high bit x", "\xF8", {key::alt('x')}},
      {"raw high bit a then b", "\xE1" "b", {key::alt('a'), 'b'}},
      {"UTF-8 o-slash (Alt-x)", "ø", {key::alt('x')}},
      {"UTF-8 a-tilde (Alt-c)", "ã", {key::alt('c')}},
      {"a-acute is a typed letter", "á", {0xA0}},
      // Bytes that are not UTF-8 are taken as eight-bit Meta bytes.
      {"overlong slash: no letters", "\xC0\xAF", {}},
      {"surrogate: lead 0xED is Alt-m", "\xED\xA0\x80", {key::alt('m')}},
      {"lead cut off by ASCII", "\xC3" "a", {key::alt('C'), 'a'}},
  };
  for (const auto& c : cases) EXPECT_EQ(decode_keys(c.bytes), c.keys) << c.form;
}

TEST(KeyDecoder, EscAloneWaitsForTheTimeout) {
  KeyDecoder d;
  std::vector<int> keys;
  d.feed(0x1B, keys);
  EXPECT_TRUE(keys.empty());
  // ESC may be the first byte of a sequence, so it cannot be reported until the timeout shows that
  // nothing follows.
  EXPECT_TRUE(d.pending());
  d.timeout(keys);
  EXPECT_EQ(keys, std::vector<int>{key::esc});
  EXPECT_FALSE(d.pending());
}

// These inputs end while the decoder could still expect more, so decode_keys() must apply the
// timeout after the last byte. ESC O could have begun an application-mode key and becomes Alt-O;
// ESC [ falls apart into two keys; a sequence that already has parameters is discarded rather than
// typed out as digits.
TEST(KeyDecoder, WhatTheTimeoutSettles) {
  const std::vector<KeyCase> cases = {
      {"Esc Esc", E + E, {key::esc, key::esc}},
      {"Alt-O", E + "O", {key::alt('O')}},
      {"Esc then [", E + "[", {key::esc, '['}},
      {"cut-off sequence is dropped", E + "[1;", {}},
      {"Esc then Enter", E + "\r", {key::esc, key::enter}},
      {"Esc then punctuation", E + ".", {key::esc, '.'}},
      {"cut-off UTF-8", "\xC3", {key::alt('C')}},
  };
  for (const auto& c : cases) EXPECT_EQ(decode_keys(c.bytes), c.keys) << c.form;
}

TEST(KeyDecoder, EndlessSequenceIsDroppedNotBuffered) {
  KeyDecoder d;
  std::vector<int> keys;
  d.feed(E + "[" + std::string(1000, '1'), keys);
  d.feed("x", keys);
  // In a short sequence the x would be taken as the final byte, as the X of ESC [1;5X is in the
  // table. Here it is a key of its own, so the decoder must have given up on the sequence before,
  // without turning the digits into keys.
  EXPECT_EQ(keys, std::vector<int>{'x'});
}

TEST(KeyDecoder, NoByteStringCrashesOrLeavesBytesBehind) {
  // A cheap fuzz: pseudo-random bytes weighted towards the sequence alphabet.
  const std::string alphabet = E + "[O;0123456789~^$@ABCDFHPQRSZabcd\t\r\x7f\xc3\xa4\xe2\x95\x90\xf0\x9f";
  // A fixed seed makes each run try the same strings, so a failure can be repeated.
  uint32_t seed = 12345;
  for (int round = 0; round < 2000; ++round) {
    std::string bytes;
    for (int i = 0; i < 12; ++i) {
      // The product wraps modulo 2^32, which is well defined for an unsigned type. The index is
      // taken from the upper half because the low bits of such a generator repeat after short
      // periods.
      seed = seed * 1103515245 + 12345;
      bytes += alphabet[(seed >> 16) % alphabet.size()];
    }
    KeyDecoder d;
    std::vector<int> keys;
    d.feed(bytes, keys);
    // After the timeout nothing may be held back, whatever the last bytes were.
    d.timeout(keys);
    EXPECT_FALSE(d.pending()) << printable(bytes);
    for (int k : keys) EXPECT_TRUE(k > 0 && k <= 0xFFFF) << printable(bytes);
  }
}

}  // namespace
