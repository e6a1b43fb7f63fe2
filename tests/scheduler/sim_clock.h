#pragma once
// A simulated clock that several threads share: every sleep moves the time on
// at once. Scheduler threads can be parked: once the wall time reaches the
// hold, their pauses between passes (1 second) wait until the hold moves or
// is lifted, so a test can look at what happened and act while they stand
// still. Other sleeps (a notice window's 3 seconds) never park, so an opening
// that has begun always ends; threads marked free (the UI thread, threads
// that call the restart) never park either.
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <thread>

#include "scheduler/clock.h"
#include "scheduler/clock_calendar.h"

namespace scheduler_testing {

class sim_clock final : public scheduler::clock {
 public:
  explicit sim_clock(const scheduler::local_time& start) {
    wall_ = to_wall(start);
    free_.insert(std::this_thread::get_id());
  }

  scheduler::local_time now() override {
    std::lock_guard<std::mutex> g(lock_);
    return to_local(wall_);
  }

  std::chrono::steady_clock::time_point steady_now() override {
    std::lock_guard<std::mutex> g(lock_);
    return std::chrono::steady_clock::time_point(steady_);
  }

  void sleep_for(std::chrono::milliseconds duration) override {
    if (on_sleep) on_sleep(duration);
    std::unique_lock<std::mutex> g(lock_);
    wall_ += duration;
    steady_ += duration;
    if (free_.count(std::this_thread::get_id()) || duration != std::chrono::seconds(1)) return;
    ++parked_;
    changed_.notify_all();
    // A moved hold lets every parked thread go on, even when another one has
    // already run the time up to the new hold.
    const unsigned long moves = hold_moves_;
    changed_.wait(g, [&] { return !hold_ || wall_ < *hold_ || hold_moves_ != moves; });
    if (hold_moves_ == moves) --parked_;
  }

  // Scheduler threads stop once the wall time reaches t.
  void hold_at(const scheduler::local_time& t) {
    std::lock_guard<std::mutex> g(lock_);
    hold_ = to_wall(t);
    ++hold_moves_;
    parked_ = 0;  // the ones waiting now are on their way
    changed_.notify_all();
  }
  void lift_hold() {
    std::lock_guard<std::mutex> g(lock_);
    hold_.reset();
    ++hold_moves_;
    parked_ = 0;  // the ones waiting now are on their way
    changed_.notify_all();
  }
  // Threads that reached the current hold and stand there.
  int parked() {
    std::lock_guard<std::mutex> g(lock_);
    return parked_;
  }
  void mark_this_thread_free() {
    std::lock_guard<std::mutex> g(lock_);
    free_.insert(std::this_thread::get_id());
  }
  // Before a free thread ends: a later thread may get its id.
  void unmark_this_thread() {
    std::lock_guard<std::mutex> g(lock_);
    free_.erase(std::this_thread::get_id());
  }

  // Called on the sleeping thread before the time moves (set it before any
  // thread uses the clock).
  std::function<void(std::chrono::milliseconds)> on_sleep;

 private:
  std::mutex lock_;
  std::condition_variable changed_;
  wall_time wall_{};
  std::chrono::milliseconds steady_{1'000'000};
  std::optional<wall_time> hold_;
  std::set<std::thread::id> free_;
  unsigned long hold_moves_ = 0;
  int parked_ = 0;
};

}  // namespace scheduler_testing
