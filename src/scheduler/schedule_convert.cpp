/*
 * Parses the schedule editor's two time forms: split on colons, check the part count, read each
 * part as a whole number and, for form B, check the calendar, then format time_data, the readable
 * info and the numbers. Refusals come back as conversion_failure values; never_opens_reason then
 * checks a converted result against the current time, and schedule_line wraps time_data into the
 * line the editor saves.
 */
#include "scheduler/schedule_convert.h"

#include <stdexcept>
#include <vector>

#include <fmt/format.h>

#include "scheduler/local_time.h"
#include "scheduler/text_rules.h"

namespace scheduler {
namespace {

std::vector<std::string_view> split_colons(std::string_view text) {
  std::vector<std::string_view> parts;
  for (;;) {
    // Every colon ends a part, so "7:14:5" gives three parts, "" gives one empty part and "7:14:"
    // gives a trailing empty part.
    const std::size_t colon = text.find(':');
    parts.push_back(text.substr(0, colon));
    if (colon == std::string_view::npos) return parts;
    text.remove_prefix(colon + 1);
  }
}

conversion_failure bad_value(std::string detail) {
  return conversion_failure{conversion_failure::kind::bad_value, std::move(detail)};
}

// Reads every part as a whole number; throws what read_whole_number throws.
std::vector<int> read_numbers(const std::vector<std::string_view>& parts) {
  std::vector<int> numbers;
  for (std::string_view part : parts) numbers.push_back(read_whole_number(part));
  return numbers;
}

// Why five numbers make no date and time, or empty when they make one.
std::string date_time_problem(int year, int month, int day, int hour, int minute) {
  if (year < 1 || year > 9999) return fmt::format("year {} is out of range 1..9999", year);
  if (month < 1 || month > 12) return fmt::format("month {} is out of range 1..12", month);
  // The day is checked with hour and minute 0, so its error comes before theirs: 2023:2:29:25:0
  // reports day 29.
  if (!is_valid_date_time(year, month, day, 0, 0)) {
    return fmt::format("day {} is out of range for month {} of {}", day, month, year);
  }
  if (hour < 0 || hour > 23) return fmt::format("hour {} is out of range 0..23", hour);
  if (minute < 0 || minute > 59) return fmt::format("minute {} is out of range 0..59", minute);
  return {};
}

}  // namespace

std::string conversion_failure::message() const {
  // A wrong part count has no detail to show.
  if (what == kind::part_count) return "解析格式失敗。";
  return fmt::format("解析格式失敗。ERR: {}\n請檢查格式是否正確。", detail);
}

conversion_result convert_format_a(std::string_view text) {
  const std::vector<std::string_view> parts = split_colons(text);
  if (parts.size() != 3) return conversion_failure{conversion_failure::kind::part_count, {}};
  std::vector<int> n;
  try {
    n = read_numbers(parts);
  } catch (const std::exception& e) {
    // The text of whatever read_whole_number threw becomes the detail.
    return bad_value(e.what());
  }
  // Example: "7:14:5" gives "FORMAT-A=Week:7Hour:14Min:5"; a weekday of 9 passes here and is
  // caught by never_opens_reason.
  return converted_time{fmt::format("FORMAT-A=Week:{}Hour:{}Min:{}", n[0], n[1], n[2]),
                        fmt::format("每個星期{}的 {}點 {}分", n[0], n[1], n[2]), n};
}

conversion_result convert_format_b(std::string_view text) {
  const std::vector<std::string_view> parts = split_colons(text);
  if (parts.size() != 5) return conversion_failure{conversion_failure::kind::part_count, {}};
  std::vector<int> n;
  try {
    n = read_numbers(parts);
  } catch (const std::exception& e) {
    return bad_value(e.what());
  }
  if (std::string problem = date_time_problem(n[0], n[1], n[2], n[3], n[4]); !problem.empty()) {
    return bad_value(std::move(problem));
  }
  return converted_time{
      fmt::format("FORMAT-B={:04}-{:02}-{:02} {:02}:{:02}", n[0], n[1], n[2], n[3], n[4]),
      fmt::format("{}年 {}月:{}日:{}點:{}分", n[0], n[1], n[2], n[3], n[4]), n};
}

std::optional<std::string> never_opens_reason(const converted_time& time, const local_time& now) {
  const std::vector<int>& n = time.numbers;
  if (n.size() == 3) {
    if (n[0] < 1 || n[0] > 7) return fmt::format("星期 {} 不在 1~7 之間，排程永遠不會開啟。", n[0]);
    if (n[1] < 0 || n[1] > 23) return fmt::format("小時 {} 不在 0~23 之間，排程永遠不會開啟。", n[1]);
    if (n[2] < 0 || n[2] > 59) return fmt::format("分鐘 {} 不在 0~59 之間，排程永遠不會開啟。", n[2]);
    return std::nullopt;
  }
  if (n.size() == 5) {
    const local_time moment = make_local_time(n[0], n[1], n[2], n[3], n[4], 0);
    // A moment equal to now counts as past; seconds are 0, so 14:05 is refused from 14:05:00 on.
    if (compare_times(moment, now) <= 0) {
      return fmt::format("時間 {} 已經過去，排程永遠不會開啟。請輸入未來的時間。", time.info);
    }
  }
  // Numbers of any other count yield no reason.
  return std::nullopt;
}

std::string schedule_line(std::string_view now_book, std::string_view time_data) {
  return fmt::format("AutoOpen>[{}]~[{}]", now_book, time_data);
}

}  // namespace scheduler
