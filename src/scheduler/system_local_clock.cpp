/*
 * Implements the real clock with std::time, the steady clock and a plain sleep of the calling
 * thread. It converts a time_t into local_time fields through the platform's local calendar.
 */
#include "scheduler/system_local_clock.h"

#include <thread>

#include "platform/calendar.h"

namespace scheduler {

local_time to_local_time(std::time_t moment) {
  const std::tm parts = platform::local_calendar(moment);
  // tm_year counts years from 1900 and tm_mon counts months from 0, so both are shifted here.
  // Sunday's tm_wday 0 becomes 7, which gives weekdays 1 (Monday) to 7 (Sunday).
  return local_time{parts.tm_year + 1900,
                    parts.tm_mon + 1,
                    parts.tm_mday,
                    parts.tm_hour,
                    parts.tm_min,
                    // A leap second reads as the last second of its minute.
                    parts.tm_sec > 59 ? 59 : parts.tm_sec,
                    parts.tm_wday == 0 ? 7 : parts.tm_wday};
}

local_time system_local_clock::now() { return to_local_time(std::time(nullptr)); }

std::chrono::steady_clock::time_point system_local_clock::steady_now() {
  return std::chrono::steady_clock::now();
}

void system_local_clock::sleep_for(std::chrono::milliseconds duration) {
  std::this_thread::sleep_for(duration);
}

}  // namespace scheduler
