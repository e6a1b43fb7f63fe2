#pragma once
// The handle of one scheduler thread (`auto_book_thread`): made by
// create_auto_book_thread_var, started once, never joined.
//
// Each thread owns its stop request. A restart stops the thread it replaces
// through that request, not only through the shared stop flag, so the stop
// stays in force when the flag is cleared for the next thread, and restarts
// that overlap leave one thread running.
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string>

class corvane;

namespace scheduler {

class clock;

// The clock the scheduler reads: the program's replaceable one, or the system's.
std::shared_ptr<clock> clock_of(const corvane& program);

// A schedule line the user has just added to `auto_open_list` (the schedule
// editor): the scheduler thread that the following restart starts watches it
// from now on, even when the running thread passes its second 0 before the
// restart. A line that is no readable entry is ignored.
void watch_new_line(corvane& program, const std::string& line);

struct scheduler_thread : std::enable_shared_from_this<scheduler_thread> {
  // `replaced` is the token a restart stops when it makes the next thread;
  // its stop reaches this thread's own stop request.
  explicit scheduler_thread(std::stop_token replaced);
  scheduler_thread(const scheduler_thread&) = delete;
  scheduler_thread& operator=(const scheduler_thread&) = delete;

  // This thread's own stop request, tested once per pass.
  std::stop_source stop;

  // What the thread runs, given its own handle (auto_book_main).
  std::function<void(std::shared_ptr<scheduler_thread>)> body;

  // Runs `body` on a new detached thread. Only the first call starts one.
  // A failure that the body does not catch ends this thread only and is
  // reported on standard error.
  void start();

  bool started() const;
  bool finished() const;
  // Waits until the body has returned (or the timeout passed); true when it has.
  bool wait_finished(std::chrono::milliseconds timeout) const;

  // Scheduler bodies and opening workers running right now in this process.
  static int running_count();

 private:
  struct forward_stop {
    std::stop_source target;
    void operator()() const noexcept { target.request_stop(); }
  };
  std::stop_callback<forward_stop> forward_;

  mutable std::mutex lock_;
  mutable std::condition_variable changed_;
  bool started_ = false;
  bool finished_ = false;
};

}  // namespace scheduler
