#pragma once
// A clock for scheduler tests: wall time and steady time move only when the
// code under test sleeps or the test says so. The wall time is a calendar
// without time zones or daylight saving.
#include <chrono>
#include <functional>

#include "scheduler/clock.h"

namespace scheduler_testing {

class fake_clock final : public scheduler::clock {
 public:
  explicit fake_clock(const scheduler::local_time& start) { set_wall(start); }

  scheduler::local_time now() override {
    ++readings_;
    using namespace std::chrono;
    const auto secs = floor<seconds>(wall_);
    const auto days = floor<std::chrono::days>(secs);
    const year_month_day date{days};
    const hh_mm_ss<seconds> tod{secs - days};
    return scheduler::local_time{static_cast<int>(date.year()),
                                 static_cast<int>(static_cast<unsigned>(date.month())),
                                 static_cast<int>(static_cast<unsigned>(date.day())),
                                 static_cast<int>(tod.hours().count()),
                                 static_cast<int>(tod.minutes().count()),
                                 static_cast<int>(tod.seconds().count()),
                                 static_cast<int>(weekday{days}.iso_encoding())};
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
  void set_wall(const scheduler::local_time& t) {
    using namespace std::chrono;
    wall_ = sys_days{year{t.year} / t.month / t.day} + hours{t.hour} + minutes{t.minute} +
            seconds{t.second};
  }

  int readings() const { return readings_; }
  int sleeps() const { return sleeps_; }

  std::function<void(int sleeps_so_far)> on_sleep;

 private:
  std::chrono::sys_time<std::chrono::milliseconds> wall_{};
  std::chrono::milliseconds steady_{1'000'000};
  int readings_ = 0;
  int sleeps_ = 0;
};

}  // namespace scheduler_testing
