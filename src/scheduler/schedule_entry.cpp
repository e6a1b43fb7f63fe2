/*
 * Turns the "AutoOpen>" lines into schedule_task records. parse_schedule_line strips a line and
 * splits it into name, kind letter and time text. It hands that text to read_weekly_time or
 * read_one_time. parse_schedule_lines keeps the records of the lines that read, in order. The
 * three patterns are built once, on first use, and shared by every call.
 */
#include "scheduler/schedule_entry.h"

#include <re2/re2.h>

#include "scheduler/text_rules.h"

namespace scheduler {
namespace {

const RE2& line_pattern() {
  // Anchored at the start only: text after the last "]" does not matter.
  static const RE2 re(R"(^AutoOpen>\[(.*?)\]~\[FORMAT-(A|B)=(.*)\])");
  return re;
}

const RE2& weekly_field_pattern() {
  static const RE2 re("(Week|Hour|Min):(" + decimal_digit_class() + "+)");
  return re;
}

const RE2& one_time_pattern() {
  // Each field's alternatives are tried in the order a backtracking reader
  // tries them; the fixed "-", blanks and ":" between fields make the
  // whole-text match come out the same.
  static const RE2 re = [] {
    const std::string d = decimal_digit_class();
    const std::string year = "(" + d + d + d + d + ")";
    const std::string month = "(1[0-2]|0[1-9]|[1-9])";
    const std::string day = "(3[01]|[12]" + d + "|0[1-9]|[1-9]| [1-9])";
    const std::string hour = "(2[0-3]|[0-1]" + d + "|" + d + ")";
    const std::string minute = "([0-5]" + d + "|" + d + ")";
    return RE2(year + "-" + month + "-" + day + blank_class() + "+" + hour + ":" + minute);
  }();
  return re;
}

}  // namespace

schedule_task read_weekly_time(std::string_view time_text) {
  schedule_task task;
  task.type = 'A';
  re2::StringPiece input(time_text.data(), time_text.size());
  std::string key, digits;
  // Each find moves `input` past its match, so "Week:7Hour:14Min:5" yields week 7, hour 14 and
  // minute 5 in three rounds; the loop ends at the first find that fails.
  while (RE2::FindAndConsume(&input, weekly_field_pattern(), &key, &digits)) {
    const int value = digits_value_clamped(digits);
    if (key == "Week") {
      task.week = value;
    } else if (key == "Hour") {
      task.hour = value;
    } else {
      task.minute = value;
    }
  }
  return task;
}

std::optional<local_time> read_one_time(std::string_view time_text) {
  std::string year, month, day, hour, minute;
  // A full match is required, so any trailing text fails; "2024-04-27 14:05" gives the groups
  // 2024, 04, 27, 14 and 05.
  if (!RE2::FullMatch(re2::StringPiece(time_text.data(), time_text.size()), one_time_pattern(),
                      &year, &month, &day, &hour, &minute)) {
    return std::nullopt;
  }
  const int y = digits_value_clamped(year);
  const int mo = digits_value_clamped(month);
  // The day group may be a blank and a digit, so the blank is stripped before the digits are read.
  const int d = digits_value_clamped(strip_blanks(day));
  const int h = digits_value_clamped(hour);
  const int mi = digits_value_clamped(minute);
  // The pattern bounds each field only on its own, so a combination such as 2023-02-30 is left to
  // this check.
  if (!is_valid_date_time(y, mo, d, h, mi)) return std::nullopt;
  return make_local_time(y, mo, d, h, mi, 0);
}

std::optional<schedule_task> parse_schedule_line(std::string_view line) {
  const std::string_view stripped = strip_blanks(line);
  std::string name, letter, time_text;
  if (!RE2::PartialMatch(re2::StringPiece(stripped.data(), stripped.size()), line_pattern(), &name,
                         &letter, &time_text)) {
    return std::nullopt;
  }
  schedule_task task;
  if (letter == "A") {
    task = read_weekly_time(time_text);
  } else {
    const std::optional<local_time> when = read_one_time(time_text);
    if (!when) return std::nullopt;
    // The pattern allows only A or B, so this branch is the one-time kind; week, hour and minute
    // keep their 0.
    task.type = 'B';
    task.datetime = *when;
  }
  task.book_name = std::move(name);
  return task;
}

std::vector<schedule_task> parse_schedule_lines(const std::vector<std::string>& lines) {
  std::vector<schedule_task> tasks;
  for (const std::string& line : lines) {
    if (std::optional<schedule_task> task = parse_schedule_line(line)) {
      tasks.push_back(std::move(*task));
    }
  }
  return tasks;
}

}  // namespace scheduler
