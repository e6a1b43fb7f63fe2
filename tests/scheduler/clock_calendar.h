#pragma once
// The wall time of the test clocks: a calendar without time zones or daylight
// saving, kept in milliseconds and read to the second.
#include <chrono>

#include "scheduler/local_time.h"

namespace scheduler_testing {

using wall_time = std::chrono::sys_time<std::chrono::milliseconds>;

// The sub-second part is zero.
inline wall_time to_wall(const scheduler::local_time& t) {
  using namespace std::chrono;
  return sys_days{year{t.year} / t.month / t.day} + hours{t.hour} + minutes{t.minute} + seconds{t.second};
}

inline scheduler::local_time to_local(wall_time wall) {
  using namespace std::chrono;
  const auto secs = floor<seconds>(wall);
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

}  // namespace scheduler_testing
