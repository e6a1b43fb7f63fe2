#pragma once
// A clock for single-threaded scheduler tests: wall time and steady time move
// only when the code under test sleeps or the test says so, and readings and
// sleeps are counted.
#include <chrono>
#include <functional>

#include "scheduler/clock.h"
#include "scheduler/clock_calendar.h"

namespace scheduler_testing {

class fake_clock final : public scheduler::clock {
 public:
  explicit fake_clock(const scheduler::local_time& start) { set_wall(start); }

  scheduler::local_time now() override {
    ++readings_;
    return to_local(wall_);
  }

  std::chrono::steady_clock::time_point steady_now() override {
    return std::chrono::steady_clock::time_point(steady_);
  }

  // Moves both times on, then calls the test's hook (which may stop the
  // watcher, jump the wall time, ...).
  void sleep_for(std::chrono::milliseconds duration) override {
    advance(duration);
    ++sleeps_;
    if (on_sleep) on_sleep(sleeps_);
  }

  void advance(std::chrono::milliseconds duration) {
    wall_ += duration;
    steady_ += duration;
  }

  // Sets the wall time (sub-second part zero) without moving the steady time,
  // like a user changing the system clock.
  void set_wall(const scheduler::local_time& t) { wall_ = to_wall(t); }

  int readings() const { return readings_; }
  int sleeps() const { return sleeps_; }

  std::function<void(int sleeps_so_far)> on_sleep;

 private:
  wall_time wall_{};
  std::chrono::milliseconds steady_{1'000'000};
  int readings_ = 0;
  int sleeps_ = 0;
};

}  // namespace scheduler_testing
