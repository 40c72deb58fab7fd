#include "engine/background_work.h"

#include <condition_variable>
#include <cstddef>
#include <mutex>

namespace engine {

namespace {

struct Counter {
  std::mutex mutex;
  std::condition_variable idle;
  size_t running = 0;
};

// Whether this thread is one that does counted work.
thread_local bool t_doing_work = false;

Counter& counter() {
  static Counter c;
  return c;
}

}  // namespace

BackgroundWork::BackgroundWork() {
  Counter& c = counter();
  const std::lock_guard lock(c.mutex);
  ++c.running;
}

BackgroundWork& BackgroundWork::operator=(BackgroundWork&& other) noexcept {
  if (this != &other) {
    end();
    counted_ = other.counted_;
    other.counted_ = false;
  }
  return *this;
}

void BackgroundWork::end() {
  if (!counted_) return;
  counted_ = false;
  Counter& c = counter();
  const std::lock_guard lock(c.mutex);
  if (--c.running == 0) c.idle.notify_all();
}

void doing_background_work() { t_doing_work = true; }

void wait_for_background_work() {
  Counter& c = counter();
  // A thread doing counted work (a fatal error met there) cannot wait for
  // itself.
  if (t_doing_work) return;
  std::unique_lock lock(c.mutex);
  c.idle.wait(lock, [&] { return c.running == 0; });
}

}  // namespace engine
