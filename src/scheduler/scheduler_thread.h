#pragma once
// The handle of one scheduler thread: made by create_auto_book_thread_var,
// stored and started by thread_slot, never joined. Its stop token is made
// with it and is the only way it is stopped (see thread_slot.h).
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
  scheduler_thread() = default;
  scheduler_thread(const scheduler_thread&) = delete;
  scheduler_thread& operator=(const scheduler_thread&) = delete;

  // This thread's stop request, tested where each pass begins.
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
  mutable std::mutex lock_;
  mutable std::condition_variable changed_;
  bool started_ = false;
  bool finished_ = false;
};

}  // namespace scheduler
