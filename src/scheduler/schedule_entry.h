#pragma once
// The "AutoOpen>" lines of config.ini and the records the scheduler makes of
// them. A weekly entry reads AutoOpen>[MyBook]~[FORMAT-A=Week:7Hour:14Min:5],
// a one-time entry AutoOpen>[MyBook]~[FORMAT-B=2024-04-27 14:05].
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "scheduler/local_time.h"

namespace scheduler {

struct schedule_task {
  std::string book_name;
  char type = 'A';  // 'A' weekly, 'B' one time
  // Weekly entry: ISO weekday, hour, minute as written (0 when absent; out
  // of range values are kept and simply never match the clock).
  int week = 0;
  int hour = 0;
  int minute = 0;
  // One-time entry: the date and minute, second 0.
  local_time datetime{};
  bool operator==(const schedule_task&) const = default;
};

// The weekly fields of a "FORMAT-A=" time text: every "Week:", "Hour:" or
// "Min:" followed by digits, in any order, other text ignored; a key given
// twice takes its last value, a missing key gives 0. Digits beyond the int
// range read as the largest int (an out-of-range field, so the entry never
// fires) instead of dropping the line.
schedule_task read_weekly_time(std::string_view time_text);

// The minute of a "FORMAT-B=" time text, "%Y-%m-%d %H:%M": a four-digit
// year, then month, day, hour and minute in one or two digits (a day may
// also be a blank and one digit), white space (one or more) between date and
// time, nothing after. Nullopt when it does not read so or names no real
// date and time.
std::optional<local_time> read_one_time(std::string_view time_text);

// The record of one line, or nullopt for a line that is not a readable entry.
// The line is stripped of white space at both ends, then must begin with
// AutoOpen>[name]~[FORMAT-A=...] or ...~[FORMAT-B=...]; text after the last
// "]" is ignored.
std::optional<schedule_task> parse_schedule_line(std::string_view line);

// The records of the readable lines, in order.
std::vector<schedule_task> parse_schedule_lines(const std::vector<std::string>& lines);

}  // namespace scheduler
