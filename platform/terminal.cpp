// The terminal backend over termios. The terminal is put back the way we
// found it on every way out: terminal_close (console_stop), exit() through
// atexit, the terminating signals and the fatal ones; a stop (TSTP) restores
// it and the continue (CONT) takes it over again and repaints. A hang-up
// (HUP) is the end of the keyboard's input: the program closes its books and
// ends as it does at the end of redirected keys.
//
// What a signal handler touches is kept in plain static storage and restored
// with write() and tcsetattr() only, both safe inside a handler.
#include "platform/terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "platform/key_decoder.h"
#include "platform/key_sources.h"
#include "platform/screen_renderer.h"
#include "platform/unique_fd.h"
#include "platform/video.h"

namespace {

// Long enough for any terminal to deliver a whole sequence, short enough
// that a lone Esc feels immediate.
constexpr int kEscDelayMs = 40;

// Alternate screen, autowrap off, "meta sends escape" (its old value saved
// first), cursor hidden until the first draw places it.
constexpr char kEnter[] = "\x1b[?1049h\x1b[?7l\x1b[?1036s\x1b[?1036h\x1b[?25l";
constexpr char kLeave[] = "\x1b[0m\x1b[0 q\x1b[?25h\x1b[?7h\x1b[?1036r\x1b[?1049l";

constexpr std::array<int, 3> kTerminating = {SIGINT, SIGTERM, SIGQUIT};
constexpr std::array<int, 5> kFatal = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};

// --- state a signal handler may touch --------------------------------------
struct termios g_saved_modes;
struct termios g_raw_modes;
volatile sig_atomic_t g_tty = -1;         // the terminal's descriptor while open
volatile sig_atomic_t g_entered = 0;      // our modes and screen are in force
volatile sig_atomic_t g_resized = 0;      // SIGWINCH seen: re-read the size
volatile sig_atomic_t g_repaint = 0;      // the picture was lost: draw it all
volatile sig_atomic_t g_wake_fd = -1;     // the write end of the self-pipe
volatile sig_atomic_t g_hung_up = 0;      // SIGHUP seen: the keyboard has gone

void write_raw(const char* bytes, size_t count) {
  const int fd = g_tty;
  while (fd >= 0 && count > 0) {
    const ssize_t n = ::write(fd, bytes, count);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    bytes += n;
    count -= static_cast<size_t>(n);
  }
}

void leave_terminal() {
  if (!g_entered) return;
  g_entered = 0;
  write_raw(kLeave, sizeof kLeave - 1);
  ::tcsetattr(g_tty, TCSADRAIN, &g_saved_modes);
}

void enter_terminal() {
  if (g_entered || g_tty < 0) return;
  ::tcsetattr(g_tty, TCSADRAIN, &g_raw_modes);
  write_raw(kEnter, sizeof kEnter - 1);
  g_entered = 1;
  g_repaint = 1;
}

void wake_reader() {
  const int fd = g_wake_fd;
  if (fd >= 0) {
    const char b = 0;
    [[maybe_unused]] ssize_t n = ::write(fd, &b, 1);
  }
}

void on_ending_signal(int sig) {
  const int saved_errno = errno;
  leave_terminal();
  // SA_RESETHAND put the default action back: the signal, re-raised, is
  // delivered as soon as this handler returns.
  ::raise(sig);
  errno = saved_errno;
}

void on_stop(int) {
  const int saved_errno = errno;
  leave_terminal();
  ::signal(SIGTSTP, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTSTP);
  ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
  ::raise(SIGTSTP);  // stops here until SIGCONT
  struct sigaction again {};
  again.sa_handler = on_stop;
  sigemptyset(&again.sa_mask);
  ::sigaction(SIGTSTP, &again, nullptr);
  errno = saved_errno;
}

void on_continue(int) {
  const int saved_errno = errno;
  if (g_entered && g_tty >= 0) {
    // Stopped by something other than TSTP (SIGSTOP, a debugger): the shell
    // may have put its own modes back meanwhile.
    ::tcsetattr(g_tty, TCSADRAIN, &g_raw_modes);
    g_repaint = 1;
  } else {
    enter_terminal();
  }
  wake_reader();
  errno = saved_errno;
}

// A hang-up is the end of the keyboard's input, as a terminal that reads
// nothing more: the program closes its books there, at its next key.
void on_hang_up(int) {
  const int saved_errno = errno;
  g_hung_up = 1;
  wake_reader();
  errno = saved_errno;
}

void on_resize(int) {
  const int saved_errno = errno;
  g_resized = 1;
  wake_reader();
  errno = saved_errno;
}

// --- the rest lives outside the handlers' reach ----------------------------
struct SavedHandler {
  int signal;
  struct sigaction action;
};

struct Terminal {
  UniqueFd tty;
  UniqueFd wake_read, wake_write;
  bool read_keys = false;
  ScreenRenderer renderer;
  KeyDecoder decoder;
  std::deque<int> keys;
  std::vector<SavedHandler> saved_handlers;
  std::string out;
  uint64_t drawn_generation = 0;  // video memory as of the last draw; 0 = draw
};

Terminal& terminal() {
  static Terminal t;
  return t;
}

bool g_open = false;

void install(int sig, void (*handler)(int), int flags) {
  struct sigaction action {};
  action.sa_handler = handler;
  action.sa_flags = flags;
  sigemptyset(&action.sa_mask);
  SavedHandler saved{sig, {}};
  if (::sigaction(sig, &action, &saved.action) == 0) terminal().saved_handlers.push_back(saved);
}

void install_handlers() {
  for (int sig : kTerminating) install(sig, on_ending_signal, SA_RESETHAND);
  for (int sig : kFatal) install(sig, on_ending_signal, SA_RESETHAND | SA_NODEFER);
  install(SIGTSTP, on_stop, 0);
  install(SIGCONT, on_continue, 0);
  install(SIGWINCH, on_resize, 0);
  install(SIGHUP, on_hang_up, 0);
}

void restore_handlers() {
  for (const SavedHandler& s : terminal().saved_handlers) ::sigaction(s.signal, &s.action, nullptr);
  terminal().saved_handlers.clear();
}

void read_size() {
  struct winsize ws {};
  int rows = kScreenRows, columns = kScreenCols;
  if (::ioctl(terminal().tty.get(), TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
    rows = ws.ws_row;
    columns = ws.ws_col;
  }
  terminal().renderer.set_terminal_size(rows, columns);
}

void at_exit_close() { terminal_close(); }

ColourDepth colour_depth_for_term() {
  const char* term = std::getenv("TERM");
  // The Linux console has 8 colours; bright foregrounds need bold there.
  if (term && std::strncmp(term, "linux", 5) == 0) return ColourDepth::eight;
  return ColourDepth::sixteen;
}

}  // namespace

bool terminal_open(bool read_keys) {
  if (g_open) return true;
  Terminal& t = terminal();
  UniqueFd tty(::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC));
  if (!tty.valid() && read_keys) tty.reset(::fcntl(0, F_DUPFD_CLOEXEC, 3));
  if (!tty.valid() || !::isatty(tty.get())) return false;
  if (::tcgetattr(tty.get(), &g_saved_modes) != 0) return false;

  g_raw_modes = g_saved_modes;
  g_raw_modes.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | IEXTEN);
  if (read_keys) {
    // Every key is ours: Ctrl-C, Ctrl-S, Ctrl-Q and Ctrl-Z are program keys.
    g_raw_modes.c_lflag &= ~static_cast<tcflag_t>(ISIG);
    g_raw_modes.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL | INLCR | IGNCR | ISTRIP | BRKINT);
  }
  g_raw_modes.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  g_raw_modes.c_cc[VMIN] = 1;
  g_raw_modes.c_cc[VTIME] = 0;

  std::array<int, 2> pipe_fds{};
  if (::pipe2(pipe_fds.data(), O_CLOEXEC | O_NONBLOCK) != 0) return false;
  t.wake_read.reset(pipe_fds[0]);
  t.wake_write.reset(pipe_fds[1]);

  t.tty = std::move(tty);
  t.read_keys = read_keys;
  t.keys.clear();
  t.decoder = KeyDecoder{};
  t.renderer = ScreenRenderer{};
  t.drawn_generation = 0;
  t.renderer.set_colour_depth(colour_depth_for_term());
  g_tty = t.tty.get();
  g_wake_fd = t.wake_write.get();
  static bool registered = false;
  if (!registered) {
    std::atexit(at_exit_close);
    registered = true;
  }
  install_handlers();
  enter_terminal();
  read_size();
  g_open = true;
  return true;
}

bool terminal_is_open() { return g_open; }

void terminal_close() {
  if (!g_open) return;
  leave_terminal();
  restore_handlers();
  Terminal& t = terminal();
  g_tty = -1;
  g_wake_fd = -1;
  t.tty.reset();
  t.wake_read.reset();
  t.wake_write.reset();
  g_open = false;
}

void terminal_bell() {
  if (g_open && g_entered) write_raw("\a", 1);
}

void terminal_draw() {
  if (!g_open || !g_entered) return;
  Terminal& t = terminal();
  if (g_resized) {
    g_resized = 0;
    read_size();
    t.drawn_generation = 0;
  }
  if (g_repaint) {
    g_repaint = 0;
    t.renderer.invalidate();
    t.drawn_generation = 0;
  }
  if (t.drawn_generation == video_generation()) return;
  t.drawn_generation = video_generation();
  t.out.clear();
  t.renderer.render(t.out);
  if (!t.out.empty()) write_all(t.tty.get(), t.out.data(), t.out.size());
}

int terminal_next_key() {
  Terminal& t = terminal();
  if (!g_open || !t.read_keys) return redirected_next_key();
  std::vector<int> decoded;
  std::array<char, 256> buffer{};
  while (t.keys.empty()) {
    if (g_hung_up) console_end_of_input();
    terminal_draw();
    std::array<pollfd, 2> fds{{{t.tty.get(), POLLIN, 0}, {t.wake_read.get(), POLLIN, 0}}};
    const int ready = ::poll(fds.data(), fds.size(), t.decoder.pending() ? kEscDelayMs : -1);
    if (ready < 0) {
      if (errno == EINTR) continue;
      console_end_of_input();
    }
    decoded.clear();
    if (ready == 0) {
      t.decoder.timeout(decoded);
    } else {
      if (fds[1].revents & POLLIN)
        while (::read(t.wake_read.get(), buffer.data(), buffer.size()) > 0) {
        }
      if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
        const ssize_t n = ::read(t.tty.get(), buffer.data(), buffer.size());
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        // The terminal has gone (hang-up): the end of the keyboard's input.
        if (n <= 0) console_end_of_input();
        t.decoder.feed(std::string_view(buffer.data(), static_cast<size_t>(n)), decoded);
      }
    }
    // A key typed while the notice hides the screen would act blind (now or
    // held back for later): each is dropped with a bell.
    if (!decoded.empty()) terminal_draw();  // a resize that came with the keys
    if (!t.renderer.fits()) {
      for (size_t i = 0; i < decoded.size(); ++i) terminal_bell();
      continue;
    }
    t.keys.insert(t.keys.end(), decoded.begin(), decoded.end());
  }
  const int k = t.keys.front();
  t.keys.pop_front();
  return k;
}
