// Redirected standard input and output, DOS style, in a child process.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/console.h"
#include "platform/dos_handles.h"
#include "platform/keyboard.h"
#include "platform/scripted_console.h"
#include "scratch_dir.h"

namespace {

struct ChildRun {
  int status = -1;
  std::string out, err;
};

std::string drain(int fd) {
  std::string s;
  char buf[4096];
  ssize_t n;
  while ((n = read(fd, buf, sizeof buf)) > 0) s.append(buf, static_cast<size_t>(n));
  return s;
}

void on_end_of_input() { dos_write(kHandleStdout, "hook ran\n", 9); }

// Runs `body` in a child whose standard input is `input` and whose standard
// output and error are pipes, with no controlling terminal.
template <typename Body>
ChildRun run_child(const std::string& input, Body body) {
  ScratchDir dir;
  const std::string in_path = dir.file("keys.in");
  write_file_bytes(in_path, input);
  const std::string err_path = dir.file("stderr");
  int out_pipe[2];
  if (pipe(out_pipe) != 0) return {};
  // The child ends through exit(): nothing of ours may be left in its buffers.
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    setsid();  // no controlling terminal: the screen stays in memory
    std::freopen(in_path.c_str(), "rb", stdin);
    std::freopen(err_path.c_str(), "wb", stderr);
    dup2(out_pipe[1], 1);
    close(out_pipe[0]);
    close(out_pipe[1]);
    script_stop();
    console_set_end_of_input_hook(on_end_of_input);
    body();
    _exit(0);
  }
  close(out_pipe[1]);
  ChildRun run;
  run.out = drain(out_pipe[0]);
  close(out_pipe[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  run.err = read_file_bytes(err_path);
  return run;
}

void echo_keys() {
  for (;;) {
    char line[16];
    const int n = std::snprintf(line, sizeof line, "%04X\n", kbd_read());
    dos_write(kHandleStdout, line, n);
  }
}

TEST(Redirection, KeysAreTheBytesOfStandardInputThenTheHookAndStatusTwo) {
  struct Case {
    const char* what;
    std::string input;
    std::string keys;
  } cases[] = {
      {"ordinary and extended keys", std::string("a\r\x1b", 3) + std::string("\0\x48\0\x3b\0\x77", 6) + "\x7f",
       "0061\n000D\n001B\n4800\n3B00\n7700\n007F\n"},
      {"a zero cut off at the end", std::string("z\0", 2), "007A\n"},
      {"no input at all", "", ""},
      {"a high byte is a key of its own", "\xA4", "00A4\n"},
  };
  for (const auto& c : cases) {
    const ChildRun run = run_child(c.input, echo_keys);
    EXPECT_EQ(run.status, 2) << c.what;
    EXPECT_EQ(run.out, c.keys + "hook ran\n") << c.what;
    EXPECT_NE(run.err.find("end of keyboard input"), std::string::npos) << c.what << ": " << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << c.what << ": " << run.err;
  }
}

TEST(Redirection, HandleOneBytesGoOutUnchangedAndClearingWritesNothing) {
  const ChildRun run = run_child("", [] {
    console_start();
    EXPECT_EQ(console_mode(), ConsoleMode::redirected);
    dos_write(kHandleStdout, "Total\r\n\tx\b\a\f\x1b", 11);
    dos_clear_console();
    dos_write(kHandleStdout, "bye", 3);
    dos_flush();  // what exit does; the child leaves by _exit
    _exit(0);
  });
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, std::string("Total\r\n\tx\b\a\f\x1b", 11) + "bye");
}

// Lines with their line ends, held in one piece, are the bytes of the line
// ends and the lines written apart: across the held bytes' end too, and at
// exit with nothing else written.
TEST(Redirection, LinesWithTheirLineEndsAreTheSameBytes) {
  constexpr int kLines = 60000;  // some 3 MB: past the held bytes' end more than once
  std::string expected;
  for (int i = 0; i < kLines; ++i) expected += "\r\n" + std::string(size_t(i % 97), char('a' + i % 26));
  const ChildRun run = run_child("", [] {
    console_start();
    for (int i = 0; i < kLines; ++i) {
      const std::string line(size_t(i % 97), char('a' + i % 26));
      EXPECT_EQ(dos_write_line(kHandleStdout, line.data(), int(line.size())), int(line.size()) + 2);
    }
    std::exit(0);  // the held bytes go out at exit
  });
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, expected);
}

TEST(Redirection, AHookThatReadsAgainStillEnds) {
  const ChildRun run = run_child("k", [] {
    console_set_end_of_input_hook([] {
      dos_write(kHandleStdout, "closing\n", 8);
      kbd_read();  // a hook that asks for a key at the end of input
    });
    echo_keys();
  });
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.out, "006B\nclosing\n");
}

}  // namespace
