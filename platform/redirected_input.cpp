// Keys from redirected standard input, DOS style: each byte is a key, and a
// 0 byte is followed by the scan code of an extended key.
#include <unistd.h>

#include <cerrno>

#include "platform/key_sources.h"

namespace {

// One byte from standard input, or -1 at its end (or on a read error, which
// DOS could not tell from the end either).
int next_byte() {
  unsigned char b = 0;
  for (;;) {
    const ssize_t n = ::read(0, &b, 1);
    if (n == 1) return b;
    if (n < 0 && errno == EINTR) continue;
    return -1;
  }
}

}  // namespace

int redirected_next_key() {
  const int b = next_byte();
  if (b < 0) console_end_of_input();
  if (b != 0) return b;
  const int scan = next_byte();
  if (scan < 0) console_end_of_input();
  return scan << 8;
}
