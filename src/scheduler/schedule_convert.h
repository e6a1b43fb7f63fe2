#pragma once
// Turning what the user typed into the schedule editor's two entries into the
// time text of a schedule line and the readable time of the confirmation.
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "scheduler/local_time.h"

namespace scheduler {

struct converted_time {
  std::string time_data;  // "FORMAT-A=Week:7Hour:14Min:5" / "FORMAT-B=2024-04-27 14:05"
  std::string info;       // "每個星期7的 14點 5分" / "2024年 4月:27日:14點:5分"
  std::vector<int> numbers;  // as typed: weekday, hour, minute / year, month, day, hour, minute
  bool operator==(const converted_time&) const = default;
};

struct conversion_failure {
  enum class kind {
    part_count,  // not the expected number of ":"-separated parts
    bad_value,   // a part that is no whole number, or no real date and time
  };
  kind what = kind::part_count;
  std::string detail;  // why a value was refused (empty for part_count)

  // The text of the error box.
  std::string message() const;
};

using conversion_result = std::variant<converted_time, conversion_failure>;

// "weekday:hour:minute", each a whole number (blanks around it and a sign
// allowed); no range is checked.
conversion_result convert_format_a(std::string_view text);

// "year:month:day:hour:minute", each a whole number, together a real minute
// of the Gregorian calendar (years 1..9999). The year is written with four
// digits, zero-padded below 1000, so the scheduler reads the line back.
conversion_result convert_format_b(std::string_view text);

// Why an entry converted from the typed text could never open, as the text of
// the editor's warning box, or nothing when it can: a weekday outside 1..7,
// an hour outside 0..23 or a minute outside 0..59 (weekly), a moment that is
// not after `now` (one time).
std::optional<std::string> never_opens_reason(const converted_time& time, const local_time& now);

// "AutoOpen>[{book}]~[{time_data}]", the name unchanged.
std::string schedule_line(std::string_view now_book, std::string_view time_data);

}  // namespace scheduler
