#pragma once
// The real clock: the system time in the local time zone.
#include <ctime>

#include "scheduler/clock.h"

namespace scheduler {

class system_local_clock final : public clock {
 public:
  local_time now() override;
  std::chrono::steady_clock::time_point steady_now() override;
  void sleep_for(std::chrono::milliseconds duration) override;
};

// A moment in the local time zone (TZ and the system's zone setting).
local_time to_local_time(std::time_t moment);

}  // namespace scheduler
