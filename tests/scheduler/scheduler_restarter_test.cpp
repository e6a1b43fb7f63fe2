/*
 * Checks that scheduler_restarter::start_new hands out a fresh stop token and requests stop on the
 * one before it, both across calls in turn and across eight threads at once. A third test runs two
 * schedule_watchers that share restarter.memory. One was handed an already stopped token: it ends
 * without reading its clock or firing. The other runs until a restart made from inside its own
 * sleep stops it, and fires its task once before that.
 */
#include "scheduler/scheduler_restarter.h"

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "scheduler/fake_clock.h"
#include "scheduler/schedule_watcher.h"

namespace scheduler {
namespace {

using namespace std::chrono_literals;

TEST(SchedulerRestarter, EachStartStopsThePreviousToken) {
  scheduler_restarter restarter;
  const std::stop_token first = restarter.start_new();
  EXPECT_TRUE(first.stop_possible());
  EXPECT_FALSE(first.stop_requested());
  const std::stop_token second = restarter.start_new();
  EXPECT_TRUE(first.stop_requested());  // stays stopped: the old thread still ends
  EXPECT_FALSE(second.stop_requested());
  const std::stop_token third = restarter.start_new();
  EXPECT_TRUE(second.stop_requested());
  EXPECT_FALSE(third.stop_requested());
}

TEST(SchedulerRestarter, ConcurrentRestartsLeaveOneLiveToken) {
  // Repeated over 20 rounds because the eight callers interleave differently each time; every
  // round must still end with exactly one token not stopped.
  for (int round = 0; round < 20; ++round) {
    scheduler_restarter restarter;
    std::vector<std::stop_token> tokens(8);
    std::vector<std::thread> callers;
    for (auto& token : tokens) {
      callers.emplace_back([&restarter, &token] { token = restarter.start_new(); });
    }
    for (auto& t : callers) t.join();
    int live = 0;
    for (const auto& token : tokens) live += token.stop_requested() ? 0 : 1;
    EXPECT_EQ(live, 1) << "round " << round;
  }
}

// Two restarts overlap: both take their token before either starts its
// watcher (each waits before starting it). Only the later watcher watches.
TEST(SchedulerRestarter, OverlappingRestartsLeaveOneRunningWatcher) {
  scheduler_restarter restarter;
  const local_time start = make_local_time(2024, 4, 28, 14, 5, 0);
  // The single task is set for weekday 7 at 14:05, the minute both clocks start in, so the button
  // watcher finds it due on its first readings.
  const std::vector<schedule_task> tasks = [] {
    schedule_task t;
    t.book_name = "Book";
    t.type = 'A';
    t.week = 7;
    t.hour = 14;
    t.minute = 5;
    return std::vector<schedule_task>{t};
  }();

  const std::stop_token from_tray = restarter.start_new();
  const std::stop_token from_button = restarter.start_new();

  auto tray_clock = std::make_shared<scheduler_testing::fake_clock>(start);
  auto button_clock = std::make_shared<scheduler_testing::fake_clock>(start);
  std::vector<std::string> tray_fired, button_fired;
  auto ignore = [](const std::string&) {};

  std::thread tray_thread([&] {
    schedule_watcher w(tasks, tray_clock, restarter.memory, from_tray,
                       {[&](const opening& o) { tray_fired.push_back(o.book_name); }, ignore});
    w.run();
  });
  // Joined before the button watcher starts, so the two never run at once; its token was already
  // stopped by the second start_new.
  tray_thread.join();  // ends at its first stop test

  button_clock->on_sleep = [&](int n) {
    if (n == 5) restarter.start_new();  // a later restart ends this one too
  };
  std::thread button_thread([&] {
    schedule_watcher w(tasks, button_clock, restarter.memory, from_button,
                       {[&](const opening& o) { button_fired.push_back(o.book_name); }, ignore});
    w.run();
  });
  button_thread.join();

  EXPECT_EQ(tray_clock->readings(), 0);
  EXPECT_TRUE(tray_fired.empty());
  // Five clock readings pass before the restart inside its sleep ends it, and the task fires once
  // along the way.
  EXPECT_EQ(button_clock->readings(), 5);
  EXPECT_EQ(button_fired, std::vector<std::string>{"Book"});
}

}  // namespace
}  // namespace scheduler
