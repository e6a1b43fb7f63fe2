/*
 * Tests the parsing of one config line into an optional schedule record. Format A is a weekly time
 * and format B is a one-time date and time. A line that cannot be read gives no value.
 * parse_schedule_lines applies the same parsing to a list, keeps the readable lines in their order
 * and drops the rest.
 */
#include "scheduler/schedule_entry.h"

#include <climits>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "scheduler/schedule_tasks.h"

namespace scheduler {
namespace {

using scheduler_testing::one_time;
using scheduler_testing::weekly;

// One line and the record it must parse to; it is compared whole, so the book name, type and every
// time field must match.
struct readable_case {
  const char* line;
  schedule_task expected;
};

class ReadableLine : public ::testing::TestWithParam<readable_case> {};

// ASSERT ends the test on an empty optional before the dereference below can read it.
TEST_P(ReadableLine, GivesItsRecord) {
  const std::optional<schedule_task> task = parse_schedule_line(GetParam().line);
  ASSERT_TRUE(task.has_value()) << GetParam().line;
  EXPECT_EQ(*task, GetParam().expected) << GetParam().line;
}

// Week, Hour and Min may come in any order, and a missing field is 0. A repeated field takes its
// last value, so "Week:1Week:3" gives 3. Text between fields is skipped, and leading zeros are
// read, so "007" gives 7. "Week:-1" leaves week at 0. Hour 24 and Min 60 are kept here, because
// ranges are not checked when parsing. A number too big for int becomes INT_MAX. Whitespace around
// the line and text after the closing bracket are ignored.
INSTANTIATE_TEST_SUITE_P(
    Weekly, ReadableLine,
    ::testing::Values(
        readable_case{"AutoOpen>[MyBook]~[FORMAT-A=Week:7Hour:14Min:5]", weekly("MyBook", 7, 14, 5)},
        readable_case{"AutoOpen>[MyBook]~[FORMAT-A=Min:5Hour:14Week:7]", weekly("MyBook", 7, 14, 5)},
        readable_case{"AutoOpen>[MyBook]~[FORMAT-A=Hour:14Min:5]", weekly("MyBook", 0, 14, 5)},
        readable_case{"AutoOpen>[MyBook]~[FORMAT-A=]", weekly("MyBook", 0, 0, 0)},
        readable_case{"AutoOpen>[MyBook]~[FORMAT-A=Week:1Week:3 Hour:007 x Min:09]",
                      weekly("MyBook", 3, 7, 9)},
        readable_case{"AutoOpen>[MyBook]~[FORMAT-A=Week:-1Hour:24Min:60]", weekly("MyBook", 0, 24, 60)},
        readable_case{"AutoOpen>[MyBook]~[FORMAT-A=Week:99999999999999999999999Hour:1Min:2]",
                      weekly("MyBook", INT_MAX, 1, 2)},
        readable_case{"AutoOpen>[MyBook]~[FORMAT-A=Week:00000000000000000000007Hour:1Min:2]",
                      weekly("MyBook", 7, 1, 2)},
        // Full-width digits, as a Chinese input method types them.
        readable_case{"AutoOpen>[S本]~[FORMAT-A=Week:７Hour:１４Min:５]", weekly("S本", 7, 14, 5)},
        readable_case{"  \t AutoOpen>[MyBook]~[FORMAT-A=Week:7Hour:14Min:5] \r\n",
                      weekly("MyBook", 7, 14, 5)},
        readable_case{"\xe3\x80\x80" "AutoOpen>[MyBook]~[FORMAT-A=Week:7Hour:14Min:5]\xe3\x80\x80",
                      weekly("MyBook", 7, 14, 5)},
        readable_case{"AutoOpen>[MyBook]~[FORMAT-A=Week:7Hour:14Min:5] and a note",
                      weekly("MyBook", 7, 14, 5)},
        // The name ends at the first "]~[FORMAT-" that leaves a closing bracket.
        readable_case{"AutoOpen>[a]b]~[FORMAT-A=Week:1]", weekly("a]b", 1, 0, 0)},
        readable_case{"AutoOpen>[x]~[FORMAT-A=Week:1]~[FORMAT-A=Week:2]", weekly("x", 2, 0, 0)},
        readable_case{"AutoOpen>[]~[FORMAT-A=Week:1Hour:2Min:3]", weekly("", 1, 2, 3)}));

// Month, day, hour and minute may have one digit. Spaces after a dash and several spaces between
// the date and the time are accepted. The year needs exactly four digits, so "0999" is year 999.
// Full-width digits count as digits. As in format A, text after the closing bracket is ignored.
INSTANTIATE_TEST_SUITE_P(
    OneTime, ReadableLine,
    ::testing::Values(
        readable_case{"AutoOpen>[MyBook]~[FORMAT-B=2024-04-27 14:05]",
                      one_time("MyBook", 2024, 4, 27, 14, 5)},
        readable_case{"AutoOpen>[MyBook]~[FORMAT-B=2024-4-7 9:5]", one_time("MyBook", 2024, 4, 7, 9, 5)},
        readable_case{"AutoOpen>[MyBook]~[FORMAT-B=2024-04- 7 09:05]",
                      one_time("MyBook", 2024, 4, 7, 9, 5)},
        readable_case{"AutoOpen>[MyBook]~[FORMAT-B=2024-02-29   23:59]",
                      one_time("MyBook", 2024, 2, 29, 23, 59)},
        readable_case{"AutoOpen>[MyBook]~[FORMAT-B=0999-12-31 00:00]",
                      one_time("MyBook", 999, 12, 31, 0, 0)},
        readable_case{"AutoOpen>[MyBook]~[FORMAT-B=２０２４-04-27 14:05]",
                      one_time("MyBook", 2024, 4, 27, 14, 5)},
        readable_case{" AutoOpen>[MyBook]~[FORMAT-B=2024-04-27 14:05]xyz ",
                      one_time("MyBook", 2024, 4, 27, 14, 5)}));

// For 2024-04-28 the record gets ISO weekday 7. The seconds are always set to 0, since format B
// has no seconds.
TEST(OneTimeRecord, CarriesWeekdayAndSecondZero) {
  const auto task = parse_schedule_line("AutoOpen>[MyBook]~[FORMAT-B=2024-04-28 14:05]");
  ASSERT_TRUE(task.has_value());
  EXPECT_EQ(task->datetime.iso_weekday, 7);  // a Sunday
  EXPECT_EQ(task->datetime.second, 0);
}

class UnreadableLine : public ::testing::TestWithParam<const char*> {};

// The streamed line names the failing case, because the parameter alone does not show which one it
// was.
TEST_P(UnreadableLine, IsSkipped) { EXPECT_FALSE(parse_schedule_line(GetParam()).has_value()) << GetParam(); }

// The line must start with "AutoOpen>[" with no gap. The check is case-sensitive for both
// "AutoOpen" and "FORMAT". Only formats A and B are read, and the separator must be exactly "]~[".
INSTANTIATE_TEST_SUITE_P(
    NotAnEntry, UnreadableLine,
    ::testing::Values("", "   ", "AutoOpen", "AutoOpen[MyBook]~[FORMAT-A=Week:7]",
                      "AutoOpen> [MyBook]~[FORMAT-A=Week:7]", "autoopen>[MyBook]~[FORMAT-A=Week:7]",
                      "x AutoOpen>[MyBook]~[FORMAT-A=Week:7]", "AutoOpen>[MyBook]~[FORMAT-C=Week:7]",
                      "AutoOpen>[MyBook]~[format-A=Week:7]", "AutoOpen>[MyBook]~[FORMAT-A=Week:7",
                      "AutoOpen>[MyBook]-[FORMAT-A=Week:7]",
                      // "." stops at a line feed, so the closing bracket must be on the first line.
                      "AutoOpen>[MyBook]~[FORMAT-A=Week:7\n]"));

// The time must end right at the closing bracket, so a trailing space, seconds or letters are
// refused. Impossible dates are refused: 30 February, 29 February in 2023 and 31 April. So are
// year 0000, years with other than four digits, months outside 1–12, hour 24, minute 60 and
// three-digit fields. The date and time need at least one space between them and none before the
// date. Dashes are the only date separators.
INSTANTIATE_TEST_SUITE_P(
    BadOneTime, UnreadableLine,
    ::testing::Values("AutoOpen>[MyBook]~[FORMAT-B=2024-04-27 14:05 ]",
                      "AutoOpen>[MyBook]~[FORMAT-B=2024-04-27 14:05:00]",
                      "AutoOpen>[MyBook]~[FORMAT-B=2024-04-27 14:05x]",
                      "AutoOpen>[MyBook]~[FORMAT-B=2024-02-30 14:05]",
                      "AutoOpen>[MyBook]~[FORMAT-B=2023-02-29 14:05]",
                      "AutoOpen>[MyBook]~[FORMAT-B=2024-04-31 14:05]",
                      "AutoOpen>[MyBook]~[FORMAT-B=999-04-27 14:05]",
                      "AutoOpen>[MyBook]~[FORMAT-B=20245-04-27 14:05]",
                      "AutoOpen>[MyBook]~[FORMAT-B=0000-01-01 00:00]",
                      "AutoOpen>[MyBook]~[FORMAT-B=2024-13-01 14:05]",
                      "AutoOpen>[MyBook]~[FORMAT-B=2024-00-01 14:05]",
                      "AutoOpen>[MyBook]~[FORMAT-B=2024-004-01 14:05]",
                      "AutoOpen>[MyBook]~[FORMAT-B=2024-04-27 24:00]",
                      "AutoOpen>[MyBook]~[FORMAT-B=2024-04-27 14:60]",
                      "AutoOpen>[MyBook]~[FORMAT-B=2024-04-27 14:005]",
                      "AutoOpen>[MyBook]~[FORMAT-B=2024-04-2714:05]",
                      "AutoOpen>[MyBook]~[FORMAT-B= 2024-04-27 14:05]",
                      "AutoOpen>[MyBook]~[FORMAT-B=2024/04/27 14:05]",
                      "AutoOpen>[MyBook]~[FORMAT-B=]"));

// A bad format B date and a stray line are dropped without a trace. The identical first and last
// lines both stay, so duplicates are not removed.
TEST(ParseScheduleLines, KeepsReadableLinesInOrder) {
  const std::vector<std::string> lines = {
      "AutoOpen>[First]~[FORMAT-A=Week:1Hour:2Min:3]",
      "AutoOpen>[Bad]~[FORMAT-B=2024-02-30 14:05]",
      "not a schedule line",
      "AutoOpen>[Second]~[FORMAT-B=2024-04-27 14:05]",
      "AutoOpen>[First]~[FORMAT-A=Week:1Hour:2Min:3]",
  };
  const std::vector<schedule_task> tasks = parse_schedule_lines(lines);
  ASSERT_EQ(tasks.size(), 3u);
  EXPECT_EQ(tasks[0], weekly("First", 1, 2, 3));
  EXPECT_EQ(tasks[1], one_time("Second", 2024, 4, 27, 14, 5));
  EXPECT_EQ(tasks[2], weekly("First", 1, 2, 3));
  // An empty list gives no records.
  EXPECT_TRUE(parse_schedule_lines({}).empty());
}

}  // namespace
}  // namespace scheduler
