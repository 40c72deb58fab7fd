#include "platform/key_decoder.h"

#include <string_view>

#include "platform/cp437.h"
#include "platform/keyboard.h"

namespace {

constexpr uint8_t kEsc = 0x1B;
// Longer than any key sequence: more without a final byte is noise.
constexpr size_t kMaxSequence = 32;

// DOS codes of modified keys beyond those the programs name.
constexpr int kCtrlLeft = 0x7300, kCtrlRight = 0x7400, kCtrlPgUp = 0x8400, kCtrlPgDn = 0x7600;
constexpr int kNoKey = 0;

struct Modifiers {
  bool shift = false, alt = false, ctrl = false;
};

// xterm's modifier parameter: 1 + Shift(1) + Alt(2) + Ctrl(4).
Modifiers modifiers_from(int param) {
  const int m = param > 1 ? param - 1 : 0;
  return Modifiers{(m & 1) != 0, (m & 2) != 0, (m & 4) != 0};
}

// F1-F10; DOS gives Shift, Ctrl and Alt forms scan codes of their own.
int function_key(int n, Modifiers m) {
  if (n < 1 || n > 10) return kNoKey;
  const int base = m.alt ? 0x68 : m.ctrl ? 0x5E : m.shift ? 0x54 : 0x3B;
  return (base + n - 1) << 8;
}

enum class Nav { up, down, left, right, home, end, pgup, pgdn, ins, del };

int nav_key(Nav k, Modifiers m) {
  switch (k) {
    case Nav::up: return key::up;
    case Nav::down: return key::down;
    case Nav::left: return m.ctrl ? kCtrlLeft : key::left;
    case Nav::right: return m.ctrl ? kCtrlRight : key::right;
    case Nav::home: return m.ctrl ? key::ctrl_home : key::home;
    case Nav::end: return m.ctrl ? key::ctrl_end : key::end;
    case Nav::pgup: return m.ctrl ? kCtrlPgUp : key::pgup;
    case Nav::pgdn: return m.ctrl ? kCtrlPgDn : key::pgdn;
    case Nav::ins: return key::ins;
    case Nav::del: return key::del;
  }
  return kNoKey;
}

// Alt + letter or digit as DOS codes them; 0 for any other character.
int alt_key(uint8_t c) {
  if (c >= '1' && c <= '9') return (0x78 + c - '1') << 8;
  if (c == '0') return 0x81 << 8;
  return key::alt(static_cast<char>(c));
}

// The final letter of ESC [ ... and ESC O ... for the cursor keys, F1-F4
// and the keypad; the parameters carry the modifiers.
int letter_key(uint8_t final, Modifiers m, bool ss3) {
  switch (final) {
    case 'A': return nav_key(Nav::up, m);
    case 'B': return nav_key(Nav::down, m);
    case 'C': return nav_key(Nav::right, m);
    case 'D': return nav_key(Nav::left, m);
    case 'H': return nav_key(Nav::home, m);
    case 'F': return nav_key(Nav::end, m);
    case 'P': return function_key(1, m);
    case 'Q': return function_key(2, m);
    case 'R': return function_key(3, m);
    case 'S': return function_key(4, m);
    case 'Z': return ss3 ? kNoKey : key::shift_tab;
    default: break;
  }
  if (final >= 'a' && final <= 'd') {
    // rxvt: ESC [ a-d are Shift + arrow, ESC O a-d Ctrl + arrow.
    const Modifiers rxvt{false, false, ss3};
    static constexpr Nav arrows[] = {Nav::up, Nav::down, Nav::right, Nav::left};
    return nav_key(arrows[final - 'a'], rxvt);
  }
  if (ss3) {
    // The keypad in application mode.
    if (final == 'M') return key::enter;
    if (final == 'X') return '=';
    if (final >= 'j' && final <= 'y') return std::string_view("*+,-./0123456789")[final - 'j'];
  }
  return kNoKey;
}

// ESC [ n ~ and rxvt's ESC [ n ^ (Ctrl), ESC [ n $ (Shift), ESC [ n @ (both).
int number_key(int n, Modifiers m) {
  switch (n) {
    case 1: case 7: return nav_key(Nav::home, m);
    case 4: case 8: return nav_key(Nav::end, m);
    case 2: return nav_key(Nav::ins, m);
    case 3: return nav_key(Nav::del, m);
    case 5: return nav_key(Nav::pgup, m);
    case 6: return nav_key(Nav::pgdn, m);
    default: break;
  }
  if (n >= 11 && n <= 15) return function_key(n - 10, m);
  if (n >= 17 && n <= 21) return function_key(n - 11, m);
  return kNoKey;
}

struct Sequence {
  std::vector<int> params;
  bool private_params = false;  // '<', '=', '>', '?' or ':' seen: not a key
  uint8_t final = 0;
};

// Parameters of a sequence, from `from` up to its final byte.
Sequence parse_params(std::string_view s, size_t from, size_t final_at) {
  Sequence seq;
  seq.final = static_cast<uint8_t>(s[final_at]);
  int value = -1;
  for (size_t i = from; i < final_at; ++i) {
    const char c = s[i];
    if (c >= '0' && c <= '9') {
      value = (value < 0 ? 0 : value) * 10 + (c - '0');
      if (value > 9999) value = 9999;
    } else if (c == ';') {
      seq.params.push_back(value < 0 ? 1 : value);
      value = -1;
    } else {
      seq.private_params = true;
    }
  }
  if (value >= 0 || !seq.params.empty()) seq.params.push_back(value < 0 ? 1 : value);
  return seq;
}

int sequence_key(const Sequence& seq, bool ss3) {
  if (seq.private_params) return kNoKey;
  const auto& p = seq.params;
  if (seq.final == '~' || seq.final == '^' || seq.final == '$' || seq.final == '@') {
    if (ss3 || p.empty()) return kNoKey;
    Modifiers m = modifiers_from(p.size() > 1 ? p[1] : 1);
    if (seq.final == '^' || seq.final == '@') m.ctrl = true;
    if (seq.final == '$' || seq.final == '@') m.shift = true;
    return number_key(p[0], m);
  }
  // ESC [ 1 ; 5 H, and ESC O 5 H from terminals that put the modifier alone.
  // A first parameter other than 1 is a report (ESC [ 24 ; 80 R), not a key.
  if (!ss3 && !p.empty() && p[0] != 1) return kNoKey;
  const int mod = p.size() > 1 ? p[1] : (ss3 && p.size() == 1 ? p[0] : 1);
  return letter_key(seq.final, modifiers_from(mod), ss3);
}

void push(std::vector<int>& keys, int k) {
  if (k != kNoKey) keys.push_back(k);
}

// A byte with the high bit set that does not start a UTF-8 character:
// xterm's eight-bit Meta form of Alt + key.
int high_bit_key(uint8_t b) { return alt_key(b & 0x7F); }

int character_key(char32_t cp) {
  const int b = unicode_to_cp437(cp);
  if (b >= 0x80) return b;
  // xterm's Meta form again, when the terminal encodes it as UTF-8 ("ø" for
  // Alt-x); where code page 437 has the character, the typed letter wins.
  if (cp >= 0xC0 && cp <= 0xFF) return high_bit_key(static_cast<uint8_t>(cp));
  return kNoKey;
}

int plain_key(uint8_t b) {
  switch (b) {
    case '\r': case '\n': return key::enter;
    case 0x7F: case '\b': return key::backspace;
    case 0x00: return kNoKey;
    default: return b;
  }
}

enum class Status { done, more };

struct Step {
  Status status;
  size_t consumed = 0;
};

// ESC [ ... or ESC O ...: how much of `s` it takes, or that it needs more.
Step parse_escape_sequence(std::string_view s, std::vector<int>& keys) {
  const bool ss3 = s[1] == 'O';
  if (s.size() < 3) return {Status::more};
  if (!ss3 && s[2] == '[') {
    // The Linux console's F1-F5: ESC [ [ A to ESC [ [ E.
    if (s.size() < 4) return {Status::more};
    if (s[3] >= 'A' && s[3] <= 'E') push(keys, function_key(s[3] - 'A' + 1, {}));
    return {Status::done, 4};
  }
  size_t i = 2;
  while (i < s.size()) {
    const auto c = static_cast<uint8_t>(s[i]);
    const bool parameter = c >= 0x30 && c <= 0x3F;
    const bool intermediate = c >= 0x20 && c <= 0x2F && c != '$';
    if (!parameter && !intermediate) break;
    ++i;
  }
  if (i == s.size()) return {Status::more};
  const auto c = static_cast<uint8_t>(s[i]);
  if ((c >= 0x40 && c <= 0x7E) || c == '$') {
    push(keys, sequence_key(parse_params(s, 2, i), ss3));
    return {Status::done, i + 1};
  }
  // Broken off by a control byte: drop what came before it.
  return {Status::done, i};
}

Step parse_escape(std::string_view s, std::vector<int>& keys, bool quiet) {
  if (s.size() == 1) {
    if (!quiet) return {Status::more};
    keys.push_back(key::esc);
    return {Status::done, 1};
  }
  const auto b1 = static_cast<uint8_t>(s[1]);
  if (b1 == '[' || b1 == 'O') {
    const Step step = parse_escape_sequence(s, keys);
    if (step.status == Status::done) return step;
    if (!quiet && s.size() < kMaxSequence) return step;
    // Nothing more came: ESC and one letter were an Alt-letter (Alt-O, or
    // Esc then '['); a longer cut-off sequence is dropped.
    if (s.size() == 2) {
      if (b1 == 'O') {
        keys.push_back(alt_key(b1));
        return {Status::done, 2};
      }
      keys.push_back(key::esc);
      return {Status::done, 1};
    }
    return {Status::done, s.size()};
  }
  if (b1 == '\t') {
    keys.push_back(key::shift_tab);  // the Linux console's Shift-Tab
    return {Status::done, 2};
  }
  if (const int a = alt_key(b1)) {
    keys.push_back(a);
    return {Status::done, 2};
  }
  // Esc followed by another key typed within the delay: both keys.
  keys.push_back(key::esc);
  return {Status::done, 1};
}

Step parse_utf8(std::string_view s, std::vector<int>& keys, bool quiet) {
  const auto b0 = static_cast<uint8_t>(s[0]);
  const size_t length = b0 >= 0xC2 && b0 <= 0xDF ? 2 : b0 >= 0xE0 && b0 <= 0xEF ? 3
                        : b0 >= 0xF0 && b0 <= 0xF4                               ? 4
                                                                                 : 0;
  const auto raw = [&] {
    push(keys, high_bit_key(b0));
    return Step{Status::done, 1};
  };
  if (length == 0) return raw();
  for (size_t j = 1; j < length && j < s.size(); ++j)
    if ((static_cast<uint8_t>(s[j]) & 0xC0) != 0x80) return raw();
  if (s.size() < length) return quiet ? raw() : Step{Status::more};
  char32_t cp = b0 & (0xFF >> (length + 1));
  for (size_t j = 1; j < length; ++j) cp = (cp << 6) | (static_cast<uint8_t>(s[j]) & 0x3F);
  const bool overlong = (length == 3 && cp < 0x800) || (length == 4 && cp < 0x10000);
  if (overlong || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return raw();
  push(keys, character_key(cp));
  return {Status::done, length};
}

}  // namespace

void KeyDecoder::decode(std::vector<int>& keys, bool quiet) {
  while (!pending_.empty()) {
    const std::string_view s = pending_;
    const auto b0 = static_cast<uint8_t>(s[0]);
    Step step{Status::done, 1};
    if (b0 == kEsc)
      step = parse_escape(s, keys, quiet);
    else if (b0 >= 0x80)
      step = parse_utf8(s, keys, quiet);
    else
      push(keys, plain_key(b0));
    if (step.status == Status::more) return;
    pending_.erase(0, step.consumed);
  }
}

void KeyDecoder::feed(uint8_t byte, std::vector<int>& keys) {
  pending_ += static_cast<char>(byte);
  decode(keys, false);
}

void KeyDecoder::feed(std::string_view bytes, std::vector<int>& keys) {
  pending_ += bytes;
  decode(keys, false);
}

void KeyDecoder::timeout(std::vector<int>& keys) { decode(keys, true); }

std::vector<int> decode_keys(const std::string& bytes) {
  KeyDecoder decoder;
  std::vector<int> keys;
  decoder.feed(bytes, keys);
  decoder.timeout(keys);
  return keys;
}
