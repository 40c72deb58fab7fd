// What one keystroke costs at the terminal: decoding its bytes and redrawing
// the screen, as processor time and bytes sent. The goal is well under 1 ms
// of processor time for handling and drawing a keystroke.
//
// usage: keystroke_bench [ROUNDS]
//
// Cases: every cell changed (a new screen), one cell changed (a typed
// character), nothing changed (a key that moves nothing), and decoding a key
// sequence. The screen-toolkit cases (a menu move, a form keystroke) belong
// here too, next to these.
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/key_decoder.h"
#include "platform/screen_renderer.h"
#include "platform/video.h"

namespace {

double cpu_seconds() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

struct Result {
  double microseconds_per_round;
  double bytes_per_round;
};

template <typename Change>
Result time_redraws(int rounds, Change change) {
  ScreenRenderer renderer;
  std::string out;
  renderer.render(out);
  size_t bytes = 0;
  const double start = cpu_seconds();
  for (int i = 0; i < rounds; ++i) {
    change(i);
    out.clear();
    renderer.render(out);
    bytes += out.size();
  }
  const double elapsed = cpu_seconds() - start;
  return {elapsed * 1e6 / rounds, static_cast<double>(bytes) / rounds};
}

void fill_screen(int round) {
  // Box drawing, letters and colours, different every round.
  for (int r = 0; r < kScreenRows; ++r)
    for (int c = 0; c < kScreenCols; ++c)
      video_put(r, c, static_cast<uint8_t>(0x80 + (r * 7 + c + round) % 0x70),
                static_cast<uint8_t>(0x10 + (r + round) % 0x60));
}

void print(const char* what, const Result& r) {
  std::printf("%-34s %10.2f us CPU %10.0f bytes\n", what, r.microseconds_per_round, r.bytes_per_round);
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::atoi(argv[1]) : 2000;
  if (rounds <= 0) {
    std::fprintf(stderr, "usage: keystroke_bench [ROUNDS]\n");
    return 1;
  }
  std::printf("%d rounds each\n", rounds);
  video_reset();
  print("redraw: every cell changed", time_redraws(rounds, fill_screen));
  fill_screen(0);
  print("redraw: one cell changed", time_redraws(rounds, [](int i) {
          video_put(10, 20 + i % 40, static_cast<uint8_t>('A' + i % 26), 0x70);
          video_set_cursor(10, 21 + i % 40);
        }));
  print("redraw: nothing changed", time_redraws(rounds, [](int) {}));

  const std::string keys = "\x1b[1;5H\x1b[A\x1bOPa\xc3\xb1\x1b[6~";
  KeyDecoder decoder;
  std::vector<int> decoded;
  size_t count = 0;
  const double start = cpu_seconds();
  for (int i = 0; i < rounds; ++i) {
    decoded.clear();
    decoder.feed(keys, decoded);
    count += decoded.size();
  }
  const double elapsed = cpu_seconds() - start;
  std::printf("%-34s %10.3f us CPU per key\n", "decode: mixed sequences", elapsed * 1e6 / static_cast<double>(count));
  return 0;
}
