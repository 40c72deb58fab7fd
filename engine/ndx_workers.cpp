#include "engine/ndx_workers.h"

#include <algorithm>
#include <system_error>
#include <thread>
#include <vector>

#include "engine/background_work.h"

namespace engine {
namespace {

// Four threads take most of what there is to gain: past them the work is
// bound by the memory's speed, and the machine is shared.
constexpr size_t kMostThreads = 4;

size_t g_thread_limit = 0;  // set by tests; 0: the default
size_t g_least_each = 0;

size_t thread_limit() {
  if (g_thread_limit > 0) return g_thread_limit;
  // Asked once: the system reads its list of processors for each asking.
  static const size_t cores = std::thread::hardware_concurrency();
  return std::clamp<size_t>(cores, 1, kMostThreads);
}

}  // namespace

size_t ndx_worker_parts(size_t count, size_t least_each) {
  if (g_least_each > 0) least_each = g_least_each;
  least_each = std::max<size_t>(least_each, 1);
  return std::clamp<size_t>(count / least_each, 1, thread_limit());
}

void ndx_run_parts(size_t parts, size_t count, const std::function<void(size_t, size_t, size_t)>& work) {
  parts = std::max<size_t>(parts, 1);
  auto begin_of = [&](size_t part) { return count / parts * part + std::min(part, count % parts); };
  if (parts == 1) {
    work(0, 0, count);
    return;
  }
  std::vector<std::jthread> threads;
  threads.reserve(parts - 1);
  std::vector<size_t> left;  // parts no thread could be started for
  for (size_t part = 1; part < parts; ++part) {
    try {
      threads.emplace_back([&work, part, b = begin_of(part), e = begin_of(part + 1), counted = BackgroundWork()] {
        doing_background_work();
        work(part, b, e);
      });
    } catch (const std::system_error&) {
      left.push_back(part);
    }
  }
  work(0, 0, begin_of(1));
  for (const size_t part : left) work(part, begin_of(part), begin_of(part + 1));
  // The jthreads join as they go out of scope.
}

void ndx_set_worker_limit(size_t threads, size_t least_each) {
  g_thread_limit = threads;
  g_least_each = least_each;
}

}  // namespace engine
