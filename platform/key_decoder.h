// The key decoder: turns the bytes a terminal sends into DOS key codes.
//
// It knows the sequences of xterm and its kin, tmux, screen, rxvt and the
// Linux console all at once, whatever TERM says, since none of them can be
// told from the others by their bytes. Pure: no terminal, no clock. The
// caller feeds the bytes as they arrive and calls timeout() once the
// terminal has been quiet for the Esc delay, which settles what is still
// pending (a lone Esc, an Alt-letter, a cut-off character).
//
// Unknown sequences give no key; they are never passed on as typed text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class KeyDecoder {
 public:
  // Decodes what `byte` completes; keys are appended to `keys`.
  void feed(uint8_t byte, std::vector<int>& keys);
  void feed(std::string_view bytes, std::vector<int>& keys);
  // The terminal has been quiet: whatever is pending is taken as typed.
  void timeout(std::vector<int>& keys);
  // True while bytes wait for more or for the timeout.
  bool pending() const { return !pending_.empty(); }

 private:
  void decode(std::vector<int>& keys, bool quiet);
  std::string pending_;
};

// Convenience for tests and tools: decodes a whole byte string, with the
// timeout applied at its end.
std::vector<int> decode_keys(const std::string& bytes);
