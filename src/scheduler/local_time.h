#pragma once
// A reading of the local wall clock, to the second.
#include <string>

namespace scheduler {

struct local_time {
  int year = 1970;
  int month = 1;  // 1..12
  int day = 1;    // 1..31
  int hour = 0;
  int minute = 0;
  int second = 0;
  int iso_weekday = 4;  // 1 Monday .. 7 Sunday
  bool operator==(const local_time&) const = default;
};

// Whether the numbers name a real minute of the Gregorian calendar, years 1..9999.
bool is_valid_date_time(int year, int month, int day, int hour, int minute);

// ISO weekday (1 Monday .. 7 Sunday) of a valid date.
int iso_weekday_of(int year, int month, int day);

// The time with its weekday filled in from the date.
local_time make_local_time(int year, int month, int day, int hour, int minute, int second = 0);

// Orders two readings by date and time of day (the weekday follows the date).
// Negative, zero or positive like a three-way comparison.
int compare_times(const local_time& a, const local_time& b);

// "2024-04-27 14:05:00", for messages and test output.
std::string to_string(const local_time& t);

}  // namespace scheduler
