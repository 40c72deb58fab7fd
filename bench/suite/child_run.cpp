/*
 * Forks and executes one program with its standard streams redirected, then polls until it ends,
 * taking a memory sample at each turn. The result starts out as a failure and ok is set only at
 * the very end, so every early return reports one.
 */
#include "bench/suite/child_run.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

namespace suite {

ChildRun run_child(const std::vector<std::string>& argv, const std::string& folder,
                   const std::string& input, const std::string& output) {
  ChildRun run;
  // execv takes pointers to writable characters; these copies own the text that args points into
  // and must outlive it.
  std::vector<std::string> copies = argv;
  std::vector<char*> args;
  for (std::string& a : copies) args.push_back(a.data());
  args.push_back(nullptr);
  const std::string in = input.empty() ? "/dev/null" : input;
  const std::string out = output.empty() ? "/dev/null" : output;
  // Closed by the child's exec: until then the child is a copy of this
  // process, whose memory is not the program's.
  int exec_seen[2];
  if (::pipe2(exec_seen, O_CLOEXEC) != 0) return run;
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = ::fork();
  if (pid < 0) {
    ::close(exec_seen[0]);
    ::close(exec_seen[1]);
    return run;
  }
  if (pid == 0) {
    // Away from any controlling terminal, so that no program draws its
    // screen on it.
    ::setsid();
    // Opened before the chdir, so relative input and output paths start from the caller's folder,
    // while a relative program path is looked up in the new one.
    const int i = ::open(in.c_str(), O_RDONLY);
    const int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int e = ::open("/dev/null", O_WRONLY);
    if (i < 0 || o < 0 || e < 0 || ::chdir(folder.c_str()) != 0) ::_exit(126);
    ::dup2(i, 0);
    ::dup2(o, 1);
    ::dup2(e, 2);
    ::execv(args[0], args.data());
    ::_exit(127);
  }
  ::close(exec_seen[1]);
  char byte;
  // Nothing is ever written to the pipe: the read returns 0 once the child's write end closes, by
  // exec or by _exit. The parent's own write end must be closed first, or this would wait for
  // ever.
  while (::read(exec_seen[0], &byte, 1) < 0 && errno == EINTR) {
  }
  ::close(exec_seen[0]);
  int status = 0;
  rusage usage{};
  for (;;) {
    // Sampled before the wait, so even a very short run gets one attempt, and the pid still
    // belongs to the unreaped child.
    run.memory.take(memory_of(pid));
    const pid_t done = ::wait4(pid, &status, WNOHANG, &usage);
    if (done == pid) break;
    if (done < 0) return run;
    std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  run.cpu_seconds = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                    double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
  run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return run;
}

}  // namespace suite
