// Work other threads do on the books while the program's own thread goes
// on: the parts of a pass over a table, the lines of a listing made ahead.
// Each such piece of work is counted while it runs, so that closing the
// books can wait for what is still reading them (the keyboard's input may
// end, and the program with it, while the threads read the table's
// mapping that closing lets go of).
#pragma once

namespace engine {

// Counts one piece of work for another thread: made on the program's own
// thread before the work is handed over (so that a wait cannot miss work
// not yet begun), ended by the thread that did it, by end() or by going
// out of scope.
class BackgroundWork {
 public:
  BackgroundWork();
  ~BackgroundWork() { end(); }
  BackgroundWork(BackgroundWork&& other) noexcept : counted_(other.counted_) { other.counted_ = false; }
  BackgroundWork& operator=(BackgroundWork&& other) noexcept;
  BackgroundWork(const BackgroundWork&) = delete;
  BackgroundWork& operator=(const BackgroundWork&) = delete;
  void end();

 private:
  bool counted_ = true;
};

// Said first by each thread that does counted work.
void doing_background_work();

// Returns once no counted work runs; at once on a thread that does such
// work itself. Called on the program's own thread, which starts all of it,
// so none starts while it waits. Closing every table waits so.
void wait_for_background_work();

}  // namespace engine
