/*
 * Calendar helpers for local_time: validating a date and minute, deriving the ISO weekday,
 * ordering readings and formatting them, all on the proleptic Gregorian calendar of std::chrono.
 */
#include "scheduler/local_time.h"

#include <chrono>
#include <tuple>

#include <fmt/format.h>

namespace scheduler {

bool is_valid_date_time(int year, int month, int day, int hour, int minute) {
  if (year < 1 || year > 9999 || month < 1 || month > 12) return false;
  // Checking the coarse ranges first keeps the unsigned casts below small and positive.
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || day < 1 || day > 31) return false;
  const std::chrono::year_month_day date{std::chrono::year{year},
                                         std::chrono::month{static_cast<unsigned>(month)},
                                         std::chrono::day{static_cast<unsigned>(day)}};
  // ok() catches days beyond the month's end: 2023-02-29 is false, 2024-02-29 true.
  return date.ok();
}

int iso_weekday_of(int year, int month, int day) {
  const std::chrono::sys_days date{std::chrono::year{year} /
                                   std::chrono::month{static_cast<unsigned>(month)} /
                                   std::chrono::day{static_cast<unsigned>(day)}};
  // iso_encoding maps Sunday to 7 instead of 0, so Monday is 1.
  return static_cast<int>(std::chrono::weekday{date}.iso_encoding());
}

local_time make_local_time(int year, int month, int day, int hour, int minute, int second) {
  return local_time{year, month, day, hour, minute, second, iso_weekday_of(year, month, day)};
}

int compare_times(const local_time& a, const local_time& b) {
  // This is lexicographic tuple order; iso_weekday is left out since the date decides it.
  const auto ta = std::tie(a.year, a.month, a.day, a.hour, a.minute, a.second);
  const auto tb = std::tie(b.year, b.month, b.day, b.hour, b.minute, b.second);
  return ta < tb ? -1 : (tb < ta ? 1 : 0);
}

std::string to_string(const local_time& t) {
  return fmt::format("{:04}-{:02}-{:02} {:02}:{:02}:{:02}", t.year, t.month, t.day, t.hour,
                     t.minute, t.second);
}

}  // namespace scheduler
