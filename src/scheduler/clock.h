#pragma once
// Where the scheduler gets its time from, so tests can run weeks of passes
// without waiting.
#include <chrono>

#include "scheduler/local_time.h"

namespace scheduler {

class clock {
 public:
  virtual ~clock() = default;
  // The local wall-clock time, to the second.
  virtual local_time now() = 0;
  // A time that only goes forward, for "60 seconds after"; wall-clock changes
  // do not move it.
  virtual std::chrono::steady_clock::time_point steady_now() = 0;
  virtual void sleep_for(std::chrono::milliseconds duration) = 0;
};

}  // namespace scheduler
