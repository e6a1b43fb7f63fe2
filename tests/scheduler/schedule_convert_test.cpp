/*
 * Table tests for the two converters that turn typed text into a schedule time. convert_format_a
 * reads "week:hour:minute" and convert_format_b reads "year:month:day:hour:minute", and each
 * returns a variant holding either a converted_time (stored time text plus readable text) or a
 * conversion_failure. Accepted inputs check both texts, and refused inputs check the failure kind
 * and how its message is built. never_opens_reason then judges converted times against a fixed
 * "now". The last tests check that schedule_line output is read back by parse_schedule_line as the
 * same time.
 */
#include "scheduler/schedule_convert.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include <gtest/gtest.h>

#include "scheduler/schedule_entry.h"

namespace scheduler {
namespace {

using converter = conversion_result (*)(std::string_view);

// One accepted input, with the stored text (time_data) and the readable text (info) it must
// produce.
struct good_case {
  converter convert;  // convert_format_a (weekly) or convert_format_b (one time)
  const char* typed;
  const char* time_data;
  const char* info;
};

class GoodTime : public ::testing::TestWithParam<good_case> {};

TEST_P(GoodTime, GivesTimeTextAndReadableTime) {
  // The typed C string turns into the converter's string_view parameter without a copy.
  const conversion_result r = GetParam().convert(GetParam().typed);
  const auto* ok = std::get_if<converted_time>(&r);
  ASSERT_NE(ok, nullptr) << GetParam().typed;
  EXPECT_EQ(ok->time_data, GetParam().time_data);
  EXPECT_EQ(ok->info, GetParam().info);
}

// Both converters share one pointer type, so a single table can mix weekly and one-time cases.
constexpr converter format_a = convert_format_a;
constexpr converter format_b = convert_format_b;

// Format A accepts any number that fits in an int, such as 9:30:99 and negative or signed parts.
// It also accepts a single underscore between digits, full-width digits and blanks around parts;
// range checks are left to never_opens_reason. Format B pads the year to four digits and the other
// parts to two in the stored text only, so 999 becomes 0999 there but stays 999 in the readable
// text.
INSTANTIATE_TEST_SUITE_P(
    Table, GoodTime,
    ::testing::Values(
        good_case{format_a, "7:14:5", "FORMAT-A=Week:7Hour:14Min:5", "每個星期7的 14點 5分"},
        good_case{format_a, "07:05:09", "FORMAT-A=Week:7Hour:5Min:9", "每個星期7的 5點 9分"},
        good_case{format_a, " 7 : 14 : 5 ", "FORMAT-A=Week:7Hour:14Min:5", "每個星期7的 14點 5分"},
        good_case{format_a, "9:30:99", "FORMAT-A=Week:9Hour:30Min:99", "每個星期9的 30點 99分"},
        good_case{format_a, "+1:-2:0", "FORMAT-A=Week:1Hour:-2Min:0", "每個星期1的 -2點 0分"},
        good_case{format_a, "1_0:1:1", "FORMAT-A=Week:10Hour:1Min:1", "每個星期10的 1點 1分"},
        good_case{format_a, "７:１４:５", "FORMAT-A=Week:7Hour:14Min:5", "每個星期7的 14點 5分"},
        good_case{format_a, "\xe3\x80\x80" "7\t:14:5\n", "FORMAT-A=Week:7Hour:14Min:5", "每個星期7的 14點 5分"},
        good_case{format_a, "-2147483648:2147483647:0", "FORMAT-A=Week:-2147483648Hour:2147483647Min:0",
                  "每個星期-2147483648的 2147483647點 0分"},
        good_case{format_b, "2024:4:27:14:5", "FORMAT-B=2024-04-27 14:05", "2024年 4月:27日:14點:5分"},
        good_case{format_b, "2024:04:07:09:05", "FORMAT-B=2024-04-07 09:05", "2024年 4月:7日:9點:5分"},
        good_case{format_b, " 2024 : 2 : 29 : 0 : 0 ", "FORMAT-B=2024-02-29 00:00", "2024年 2月:29日:0點:0分"},
        good_case{format_b, "2000:1:1:23:59", "FORMAT-B=2000-01-01 23:59", "2000年 1月:1日:23點:59分"},
        good_case{format_b, "999:12:31:1:2", "FORMAT-B=0999-12-31 01:02", "999年 12月:31日:1點:2分"},
        good_case{format_b, "1:1:1:0:0", "FORMAT-B=0001-01-01 00:00", "1年 1月:1日:0點:0分"}));

// One refused input and the kind of failure it must give.
struct bad_case {
  const char* typed;
  conversion_failure::kind what;
};

class FormatABad : public ::testing::TestWithParam<bad_case> {};
class FormatBBad : public ::testing::TestWithParam<bad_case> {};

// part_count failures carry only the short message. bad_value failures must carry a non-empty
// detail, placed between a fixed prefix and a fixed suffix in the message.
void expect_failure(const conversion_result& r, const bad_case& c) {
  const auto* failed = std::get_if<conversion_failure>(&r);
  ASSERT_NE(failed, nullptr) << c.typed;
  EXPECT_EQ(failed->what, c.what) << c.typed;
  // Choosing the expected message by kind keeps the table to two columns.
  if (c.what == conversion_failure::kind::part_count) {
    EXPECT_EQ(failed->message(), "解析格式失敗。");
  } else {
    EXPECT_FALSE(failed->detail.empty());
    EXPECT_EQ(failed->message(), "解析格式失敗。ERR: " + failed->detail + "\n請檢查格式是否正確。");
  }
}

TEST_P(FormatABad, IsRefused) { expect_failure(convert_format_a(GetParam().typed), GetParam()); }
TEST_P(FormatBBad, IsRefused) { expect_failure(convert_format_b(GetParam().typed), GetParam()); }

constexpr auto count = conversion_failure::kind::part_count;
constexpr auto value = conversion_failure::kind::bad_value;

// Full-width colons do not split the text, so "7：14：5" is one part and fails on count, as do empty
// text and the placeholder. Out-of-int values such as 2147483648 and -2147483649 fail as bad
// values, as do doubled, leading or trailing underscores, a blank after the sign, hex, and
// decimals.
INSTANTIATE_TEST_SUITE_P(
    Table, FormatABad,
    ::testing::Values(bad_case{"7:14", count}, bad_case{"7:14:5:1", count}, bad_case{"", count},
                      bad_case{"請輸入格式A...", count}, bad_case{"7：14：5", count},
                      bad_case{"x:1:2", value}, bad_case{"7::5", value}, bad_case{"7: :5", value},
                      bad_case{"1.5:1:2", value}, bad_case{"- 1:1:2", value},
                      bad_case{"+-1:1:2", value}, bad_case{"_1:1:2", value},
                      bad_case{"1_:1:2", value}, bad_case{"1__0:1:2", value},
                      bad_case{"0x7:1:2", value}, bad_case{"2147483648:1:2", value},
                      bad_case{"-2147483649:1:2", value},
                      bad_case{"99999999999999999999999999:1:2", value}));

// Format B checks the calendar: 29 February passes in 2024 but not in 2023, and 30 February and 31
// April fail. The year must lie in 1..9999, the month in 1..12, the hour in 0..23 and the minute
// in 0..59. Split on colons, "2024-04-27 14:05" gives only two parts, so it fails on count.
INSTANTIATE_TEST_SUITE_P(
    Table, FormatBBad,
    ::testing::Values(bad_case{"2024:4:27:14", count}, bad_case{"2024:4:27:14:5:0", count},
                      bad_case{"請輸入格式B...", count}, bad_case{"2024-04-27 14:05", count},
                      bad_case{"2024:2:30:14:5", value}, bad_case{"2023:2:29:14:5", value},
                      bad_case{"2024:4:31:14:5", value}, bad_case{"0:1:1:0:0", value},
                      bad_case{"10000:1:1:0:0", value}, bad_case{"2024:13:1:0:0", value},
                      bad_case{"2024:0:1:0:0", value}, bad_case{"2024:1:0:0:0", value},
                      bad_case{"2024:1:1:24:0", value}, bad_case{"2024:1:1:-1:0", value},
                      bad_case{"2024:1:1:0:60", value}, bad_case{"2024:x:1:0:0", value}));

// The detail names what was refused: the quoted text for a part that is not a number, and the
// number for a day that does not exist.
TEST(ConversionFailure, NamesTheRefusedText) {
  const conversion_result r = convert_format_a("x:1:2");
  const auto* failed = std::get_if<conversion_failure>(&r);
  ASSERT_NE(failed, nullptr);
  EXPECT_NE(failed->detail.find("'x'"), std::string::npos) << failed->detail;

  const conversion_result date = convert_format_b("2024:2:30:14:5");
  failed = std::get_if<conversion_failure>(&date);
  ASSERT_NE(failed, nullptr);
  EXPECT_NE(failed->detail.find("30"), std::string::npos) << failed->detail;
}

// Entries that could never open, as converted from what was typed, and the
// warning that names the wrong number. "Now" is Monday 1 April 2024, 09:00:30.
TEST(NeverOpensReason, NamesTheNumberThatCanNeverMatch) {
  // "Now" has 30 seconds past the minute, which decides the one-time cases below.
  const local_time now = make_local_time(2024, 4, 1, 9, 0, 30);
  const std::pair<const char*, const char*> weekly[] = {
      {"1:0:0", nullptr},
      {"7:23:59", nullptr},
      {"0:0:0", "星期 0 不在 1~7 之間，排程永遠不會開啟。"},
      {"8:0:0", "星期 8 不在 1~7 之間，排程永遠不會開啟。"},
      {"-1:0:0", "星期 -1 不在 1~7 之間，排程永遠不會開啟。"},
      {"9:30:99", "星期 9 不在 1~7 之間，排程永遠不會開啟。"},
      {"1:24:0", "小時 24 不在 0~23 之間，排程永遠不會開啟。"},
      {"1:-1:0", "小時 -1 不在 0~23 之間，排程永遠不會開啟。"},
      {"1:0:60", "分鐘 60 不在 0~59 之間，排程永遠不會開啟。"},
      {"1:0:-1", "分鐘 -1 不在 0~59 之間，排程永遠不會開啟。"},
  };
  // std::get would throw on a failed conversion. Every weekly input here converts, because format
  // A leaves range checks to never_opens_reason.
  for (const auto& [typed, reason] : weekly) {
    const auto converted = std::get<converted_time>(convert_format_a(typed));
    EXPECT_EQ(never_opens_reason(converted, now), reason ? std::optional<std::string>(reason) : std::nullopt)
        << typed;
  }
  // 9:00 counts as past because "now" is already 30 seconds into that minute, so 9:01 is the first
  // one-time entry accepted. 9999-12-31 23:59 is the upper end and still passes.
  const std::pair<const char*, const char*> one_time[] = {
      {"2024:4:1:9:1", nullptr},
      {"9999:12:31:23:59", nullptr},
      {"2024:4:1:9:0", "時間 2024年 4月:1日:9點:0分 已經過去，排程永遠不會開啟。請輸入未來的時間。"},
      {"2024:3:31:23:59", "時間 2024年 3月:31日:23點:59分 已經過去，排程永遠不會開啟。請輸入未來的時間。"},
      {"2020:1:1:0:0", "時間 2020年 1月:1日:0點:0分 已經過去，排程永遠不會開啟。請輸入未來的時間。"},
  };
  for (const auto& [typed, reason] : one_time) {
    const auto converted = std::get<converted_time>(convert_format_b(typed));
    EXPECT_EQ(never_opens_reason(converted, now), reason ? std::optional<std::string>(reason) : std::nullopt)
        << typed;
  }
}

// The name and time text are wrapped without escaping, so braces and brackets inside a book name
// pass through as they are.
TEST(ScheduleLine, WrapsNameAndTimeText) {
  EXPECT_EQ(schedule_line("S本", "FORMAT-A=Week:7Hour:14Min:5"),
            "AutoOpen>[S本]~[FORMAT-A=Week:7Hour:14Min:5]");
  EXPECT_EQ(schedule_line("{} [x]", "FORMAT-B=2024-04-27 14:05"),
            "AutoOpen>[{} [x]]~[FORMAT-B=2024-04-27 14:05]");
}

// What the editor writes, the scheduler must read back as the same time.
TEST(ScheduleLine, ReadsBackAsTheConvertedTime) {
  const conversion_result a = convert_format_a("7:14:5");
  ASSERT_TRUE(std::holds_alternative<converted_time>(a));
  // Round trip: converted text wrapped by schedule_line must parse back into the same week, hour
  // and minute.
  const auto weekly = parse_schedule_line(schedule_line("S本", std::get<converted_time>(a).time_data));
  ASSERT_TRUE(weekly.has_value());
  EXPECT_EQ(weekly->book_name, "S本");
  EXPECT_EQ(weekly->type, 'A');
  EXPECT_EQ(weekly->week, 7);
  EXPECT_EQ(weekly->hour, 14);
  EXPECT_EQ(weekly->minute, 5);

  // Year 999 is stored padded as 0999 and must still parse as a one-time entry.
  for (const char* typed : {"2024:4:27:14:5", "999:1:2:3:4"}) {
    const conversion_result b = convert_format_b(typed);
    ASSERT_TRUE(std::holds_alternative<converted_time>(b)) << typed;
    const auto once = parse_schedule_line(schedule_line("B", std::get<converted_time>(b).time_data));
    ASSERT_TRUE(once.has_value()) << typed;
    EXPECT_EQ(once->type, 'B');
  }
  const auto old = parse_schedule_line(
      schedule_line("B", std::get<converted_time>(convert_format_b("999:1:2:3:4")).time_data));
  ASSERT_TRUE(old.has_value());
  // The padded year reads back as 999, and seconds read back as zero.
  EXPECT_EQ(old->datetime, make_local_time(999, 1, 2, 3, 4, 0));
}

}  // namespace
}  // namespace scheduler
