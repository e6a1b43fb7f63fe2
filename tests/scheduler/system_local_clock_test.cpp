#include "scheduler/system_local_clock.h"

#include <cstdlib>
#include <ctime>

#include <gtest/gtest.h>

namespace scheduler {
namespace {

// Runs with the zone set to UTC so the expected readings are fixed.
class SystemLocalClock : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("TZ", "UTC0", 1);
    tzset();
  }
};

TEST_F(SystemLocalClock, ReadsDateTimeAndIsoWeekday) {
  struct row {
    std::time_t moment;
    local_time expected;
  };
  const row rows[] = {
      {0, local_time{1970, 1, 1, 0, 0, 0, 4}},                 // a Thursday
      {1714226700, local_time{2024, 4, 27, 14, 5, 0, 6}},      // a Saturday
      {1714313159, local_time{2024, 4, 28, 14, 5, 59, 7}},     // Sunday is 7, not 0
      {1714348800, local_time{2024, 4, 29, 0, 0, 0, 1}},       // Monday is 1
  };
  for (const row& r : rows) EXPECT_EQ(to_local_time(r.moment), r.expected) << r.moment;
}

TEST_F(SystemLocalClock, FollowsTheTimeZone) {
  setenv("TZ", "UTC-8", 1);  // eight hours east of UTC
  tzset();
  EXPECT_EQ(to_local_time(1714226700), (local_time{2024, 4, 27, 22, 5, 0, 6}));
  EXPECT_EQ(to_local_time(1714320000), (local_time{2024, 4, 29, 0, 0, 0, 1}));
}

TEST_F(SystemLocalClock, NowAgreesWithTheSystemTime) {
  system_local_clock clock;
  const std::time_t before = std::time(nullptr);
  const local_time now = clock.now();
  const std::time_t after = std::time(nullptr);
  EXPECT_TRUE(now == to_local_time(before) || now == to_local_time(after)) << to_string(now);
  EXPECT_EQ(now.iso_weekday, iso_weekday_of(now.year, now.month, now.day));
}

}  // namespace
}  // namespace scheduler
