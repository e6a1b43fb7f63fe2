#include "scheduler/schedule_watcher.h"

#include <functional>

#include <climits>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "scheduler/fake_clock.h"
#include "scheduler/schedule_openings.h"
#include "scheduler/schedule_tasks.h"

namespace scheduler {
namespace {

using namespace std::chrono_literals;
using scheduler_testing::fake_clock;
using scheduler_testing::one_time;
using scheduler_testing::weekly;
using ::testing::ElementsAre;

// 28 April 2024 is a Sunday (ISO weekday 7).
local_time sunday(int hour, int minute, int second) {
  return make_local_time(2024, 4, 28, hour, minute, second);
}

// Records what the watcher does. Openings are made at once, on the calling
// thread, the way the program's opening queue makes them; an opening may take
// clock time or fail.
struct harness {
  explicit harness(local_time start) : clock(std::make_shared<fake_clock>(start)) {}

  void open_book(const std::string& book) {
    if (missing.count(book)) throw std::runtime_error("no such book: " + book);
    if (odd.count(book)) throw 42;
    fired.push_back(book);
    clock->advance(firing_time);
    if (after_fire) after_fire(book);
  }

  watcher_hooks hooks() {
    auto console = [this](const std::string& line) { lines.push_back(line); };
    return watcher_hooks{[this, console](const opening& due) {
                           make_opening(
                               due, [this](const std::string& book) { open_book(book); }, console,
                               *memory, *clock);
                         },
                         console};
  }

  schedule_watcher watcher(std::vector<schedule_task> tasks) {
    return schedule_watcher(std::move(tasks), clock, memory, stop.get_token(), hooks());
  }

  // Runs a watcher until `sleeps` pauses have passed.
  void run_for(schedule_watcher& w, int sleeps) {
    clock->on_sleep = [this, sleeps](int n) {
      if (n == sleeps) stop.request_stop();
    };
    w.run();
  }

  std::shared_ptr<fake_clock> clock;
  std::shared_ptr<schedule_watch_memory> memory = std::make_shared<schedule_watch_memory>();
  std::stop_source stop;
  std::vector<std::string> fired;
  std::vector<std::string> lines;
  std::set<std::string> missing, odd;
  std::chrono::milliseconds firing_time{0};
  std::function<void(const std::string&)> after_fire;
};

TEST(WeeklyEntry, FiresOnceInItsMinute) {
  harness h(sunday(14, 4, 30));
  schedule_watcher w = h.watcher({weekly("Book", 7, 14, 5)});
  h.run_for(w, 150);  // 14:04:30 .. 14:07:00, one pass a second
  EXPECT_THAT(h.fired, ElementsAre("Book"));
  EXPECT_THAT(h.lines, ElementsAre("[排程] 參數解析完畢。 開始監控排程...", "執行 Book (每週排程)"));
  EXPECT_EQ(w.tasks().size(), 1u);  // weekly records stay
}

TEST(WeeklyEntry, FiresAgainNextWeekButNotOnOtherDays) {
  harness h(make_local_time(2024, 4, 22, 0, 0, 0));  // a Monday
  schedule_watcher w = h.watcher({weekly("Wed", 3, 12, 0)});
  h.clock->on_sleep = [&](int n) {
    h.clock->advance(29s);  // a pass every 30 seconds
    if (n == 15 * 24 * 120) h.stop.request_stop();
  };
  w.run();
  EXPECT_THAT(h.fired, ElementsAre("Wed", "Wed"));  // 24 April and 1 May
}

TEST(WeeklyEntry, KeyBlocksRefiringFor60SecondsAfterTheFiringEnds) {
  harness h(sunday(14, 5, 0));
  h.firing_time = 3s;
  schedule_watcher w = h.watcher({weekly("Book", 7, 14, 5)});
  w.run_pass();  // fires; the firing ends 3 s later
  ASSERT_EQ(h.fired.size(), 1u);

  // The wall clock is put back into the same minute: only the block stops it.
  h.clock->advance(59s);  // 62 s after the reading, 59 s after the firing ended
  h.clock->set_wall(sunday(14, 5, 30));
  w.run_pass();
  EXPECT_EQ(h.fired.size(), 1u);

  h.clock->advance(1s);  // 60 s after the firing ended: the block is gone
  h.clock->set_wall(sunday(14, 5, 30));
  w.run_pass();
  EXPECT_EQ(h.fired.size(), 2u);
}

TEST(WeeklyEntry, NextThreadOfTheRunDoesNotFireItAgainButANewRunDoes) {
  harness h(sunday(14, 5, 0));
  const std::vector<schedule_task> tasks = {weekly("Book", 7, 14, 5)};
  schedule_watcher first = h.watcher(tasks);
  first.run_pass();
  h.clock->advance(10s);
  first.run_pass();
  EXPECT_EQ(h.fired.size(), 1u);

  schedule_watcher second = h.watcher(tasks);  // a restart: same memory
  second.run_pass();
  h.clock->advance(30s);
  second.run_pass();
  EXPECT_EQ(h.fired.size(), 1u);

  h.memory = std::make_shared<schedule_watch_memory>();  // the program started again
  schedule_watcher third = h.watcher(tasks);
  third.run_pass();
  EXPECT_EQ(h.fired.size(), 2u);
}

TEST(WeeklyEntry, FiresLateWhenAPassOutlastsItsMinute) {
  // 42 openings of 3 seconds each at 06:50 hold the next reading until
  // 06:52:06; the 06:51 entry opens then, once, and not again.
  harness h(make_local_time(2024, 4, 22, 6, 50, 0));  // a Monday
  h.firing_time = 3s;
  std::vector<schedule_task> tasks;
  for (int i = 0; i < 42; ++i) tasks.push_back(weekly("B" + std::to_string(i), 1, 6, 50));
  tasks.push_back(weekly("Next", 1, 6, 51));
  tasks.push_back(weekly("Tomorrow", 2, 6, 51));
  schedule_watcher w = h.watcher(tasks);
  w.run_pass();
  ASSERT_EQ(h.fired.size(), 42u);
  h.run_for(w, 200);
  ASSERT_EQ(h.fired.size(), 43u);
  EXPECT_EQ(h.fired.back(), "Next");
}

TEST(WeeklyEntry, IdenticalLinesShareOneKey) {
  harness h(sunday(14, 5, 0));
  schedule_watcher w = h.watcher({weekly("Book", 7, 14, 5), weekly("Other", 7, 14, 5),
                                  weekly("Book", 7, 14, 5), weekly("Book", 7, 14, 5)});
  h.run_for(w, 60);
  EXPECT_THAT(h.fired, ElementsAre("Book", "Other"));
}

TEST(WeeklyEntry, OutOfRangeValuesNeverFire) {
  harness h(make_local_time(2024, 4, 22, 0, 0, 0));  // a Monday
  schedule_watcher w = h.watcher({weekly("W0", 0, 14, 5), weekly("W8", 8, 14, 5),
                                  weekly("H24", 7, 24, 0), weekly("M60", 7, 14, 60),
                                  weekly("Neg", -1, 0, 0), weekly("Huge", INT_MAX, 0, 0),
                                  weekly("Control", 2, 9, 30)});
  h.clock->on_sleep = [&](int n) {
    h.clock->advance(29s);
    if (n == 8 * 24 * 120) h.stop.request_stop();  // eight days
  };
  w.run();
  EXPECT_THAT(h.fired, ElementsAre("Control"));
}

TEST(OneTimeEntry, FiresAtSecondZeroAndIsDropped) {
  harness h(sunday(14, 4, 50));
  schedule_watcher w = h.watcher({one_time("Book", 2024, 4, 28, 14, 5)});
  h.run_for(w, 120);
  EXPECT_THAT(h.fired, ElementsAre("Book"));
  EXPECT_THAT(h.lines, ElementsAre("[排程] 參數解析完畢。 開始監控排程...", "執行 Book (指定時間)"));
  EXPECT_TRUE(w.tasks().empty());
}

TEST(OneTimeEntry, IdenticalLinesFireTwiceInOnePass) {
  harness h(sunday(14, 5, 0));
  std::vector<std::string> fired_in_first_pass;
  schedule_watcher w = h.watcher({one_time("Book", 2024, 4, 28, 14, 5),
                                  one_time("Book", 2024, 4, 28, 14, 5),
                                  one_time("Next", 2024, 4, 28, 14, 5)});
  w.run_pass();
  EXPECT_THAT(h.fired, ElementsAre("Book", "Book", "Next"));
  EXPECT_TRUE(w.tasks().empty());
  EXPECT_EQ(h.clock->readings(), 1);  // every comparison used the one reading
}

TEST(OneTimeEntry, FiresWhenSecondZeroFellBetweenTwoPasses) {
  // The first pass opens a book that takes 3 seconds, so no pass reads 14:05:00.
  harness h(sunday(14, 4, 58));
  h.firing_time = 3s;
  schedule_watcher w = h.watcher({weekly("Slow", 7, 14, 4), one_time("Book", 2024, 4, 28, 14, 5)});
  w.run_pass();
  EXPECT_THAT(h.fired, ElementsAre("Slow"));
  h.clock->advance(1s);  // the pause between passes: next reading 14:05:02
  w.run_pass();
  EXPECT_THAT(h.fired, ElementsAre("Slow", "Book"));
  h.run_for(w, 100);
  EXPECT_THAT(h.fired, ElementsAre("Slow", "Book"));
}

TEST(OneTimeEntry, PastEntriesNeverFire) {
  harness h(sunday(14, 4, 30));
  schedule_watcher w = h.watcher({one_time("Old", 2020, 1, 1, 0, 0),
                                  one_time("Earlier", 2024, 4, 28, 14, 3),
                                  one_time("ThisMinute", 2024, 4, 28, 14, 4)});
  h.run_for(w, 300);
  EXPECT_TRUE(h.fired.empty());
  EXPECT_EQ(w.tasks().size(), 3u);
}

TEST(OneTimeEntry, OnlyTheFirstPassThatReadsSecondZeroFiresAtStart) {
  {
    harness h(sunday(14, 5, 1));  // started one second into the minute
    schedule_watcher w = h.watcher({one_time("Book", 2024, 4, 28, 14, 5)});
    h.run_for(w, 200);
    EXPECT_TRUE(h.fired.empty());
  }
  {
    harness h(sunday(14, 5, 0));  // started in second 0 itself
    schedule_watcher w = h.watcher({one_time("Book", 2024, 4, 28, 14, 5)});
    w.run_pass();
    EXPECT_THAT(h.fired, ElementsAre("Book"));
  }
}

TEST(OneTimeEntry, ClockSetBackDoesNotFireTwice) {
  harness h(sunday(14, 5, 0));
  schedule_watcher w = h.watcher({one_time("Book", 2024, 4, 28, 14, 5),
                                  one_time("Later", 2024, 4, 28, 14, 6)});
  w.run_pass();
  h.clock->set_wall(sunday(14, 4, 0));  // the user puts the clock back
  h.run_for(w, 150);
  EXPECT_THAT(h.fired, ElementsAre("Book", "Later"));
}

TEST(FailingRecord, DoesNotKeepTheOthersOfItsPassFromFiring) {
  harness h(sunday(14, 5, 0));
  h.missing = {"Gone"};
  schedule_watcher w = h.watcher({weekly("Gone", 7, 14, 5), one_time("Gone", 2024, 4, 28, 14, 5),
                                  weekly("Book", 7, 14, 5), one_time("Once", 2024, 4, 28, 14, 5)});
  w.run_pass();
  EXPECT_THAT(h.fired, ElementsAre("Book", "Once"));
  EXPECT_THAT(h.lines, ElementsAre("執行 Gone (每週排程)", "警告: 排程未知原因重置no such book: Gone",
                                   "執行 Gone (指定時間)", "警告: 排程未知原因重置no such book: Gone",
                                   "執行 Book (每週排程)", "執行 Once (指定時間)"));
  EXPECT_THAT(w.tasks(), ElementsAre(weekly("Gone", 7, 14, 5), weekly("Book", 7, 14, 5)));

  // Next pass: the failed weekly record (given back) is tried again; the
  // failed one-time record is not.
  h.lines.clear();
  h.clock->advance(1s);
  w.run_pass();
  EXPECT_THAT(h.lines,
              ElementsAre("執行 Gone (每週排程)", "警告: 排程未知原因重置no such book: Gone"));
  EXPECT_THAT(h.fired, ElementsAre("Book", "Once"));
}

TEST(FailingRecord, FailureWithoutStandardExceptionIsReportedToo) {
  harness h(sunday(14, 5, 0));
  h.odd = {"Odd"};
  schedule_watcher w = h.watcher({weekly("Odd", 7, 14, 5), weekly("Book", 7, 14, 5)});
  w.run_pass();
  EXPECT_THAT(h.fired, ElementsAre("Book"));
  EXPECT_THAT(h.lines, ElementsAre("執行 Odd (每週排程)", "警告: 排程未知原因重置", "執行 Book (每週排程)"));
}

TEST(FailingRecord, AnOpeningThatCannotBeHandedOnIsReportedAndTheOthersGoOn) {
  harness h(sunday(14, 5, 0));
  watcher_hooks hooks = h.hooks();
  hooks.fire = [&](const opening& due) {
    if (due.book_name == "Full") throw std::runtime_error("queue full");
    h.fired.push_back(due.book_name);
  };
  schedule_watcher w({one_time("Full", 2024, 4, 28, 14, 5), one_time("Book", 2024, 4, 28, 14, 5)},
                     h.clock, h.memory, h.stop.get_token(), hooks);
  w.run_pass();
  EXPECT_THAT(h.fired, ElementsAre("Book"));
  EXPECT_THAT(h.lines, ElementsAre("警告: 排程未知原因重置queue full"));
}

// A restart stops the running thread (it sees the stop at its next pass),
// waits 2 seconds and starts the next one. Wherever that wait falls around
// second 0 of the entry's minute, and whatever the phase of the old thread's
// passes, the entry opens exactly once: whether the old thread watched it
// too, or it was added in the editor at 14:04:55, before the restart (whose
// confirmation box may stay open past second 0). A later restart leaves it
// alone.
TEST(Restart, EveryOffsetOfTheWaitAroundSecondZeroOpensEachEntryOnce) {
  using std::chrono::milliseconds;
  const local_time start = sunday(14, 4, 50);
  const milliseconds second_zero = 10s;  // 14:05:00, counted from the start
  struct entry_case {
    const char* name;
    schedule_task task;
  };
  const entry_case entries[] = {{"weekly", weekly("Book", 7, 14, 5)},
                                {"one-time", one_time("Book", 2024, 4, 28, 14, 5)}};
  for (const entry_case& entry : entries) {
    for (const bool old_knows : {true, false}) {
      for (milliseconds phase{0}; phase < 1s; phase += 100ms) {
        for (milliseconds offset{-3000}; offset <= 1000ms; offset += 100ms) {
          SCOPED_TRACE(::testing::Message() << entry.name << (old_knows ? ", watched before" : ", added")
                                            << ", pass phase " << phase.count() << " ms, restart at "
                                            << offset.count() << " ms from second 0");
          harness h(start);
          milliseconds elapsed{0};
          auto move_to = [&](milliseconds t) {
            h.clock->advance(t - elapsed);
            elapsed = t;
          };
          move_to(phase);
          schedule_watcher old =
              h.watcher(old_knows ? std::vector<schedule_task>{entry.task} : std::vector<schedule_task>{});
          if (!old_knows) h.memory->note_added(entry.task, sunday(14, 4, 55));
          const milliseconds restart_at = second_zero + offset;
          while (elapsed < restart_at) {  // passes that began before the stop
            old.run_pass();
            move_to(elapsed + 1s);
          }
          move_to(restart_at + 2s);
          schedule_watcher next = h.watcher({entry.task});
          while (elapsed < 100s) {
            next.run_pass();
            move_to(elapsed + 1s);
          }
          EXPECT_THAT(h.fired, ElementsAre("Book"));

          h.clock->set_wall(sunday(14, 20, 0));
          schedule_watcher later = h.watcher({entry.task});
          for (int pass = 0; pass < 3; ++pass) {
            later.run_pass();
            h.clock->advance(1s);
          }
          EXPECT_THAT(h.fired, ElementsAre("Book"));
          if (HasFailure()) return;
        }
      }
    }
  }
}

TEST(Restart, AnEntryAddedForALaterMinuteWaitsForIt) {
  harness h(sunday(14, 4, 50));
  h.memory->note_added(one_time("Book", 2024, 4, 28, 14, 7), sunday(14, 4, 50));
  h.memory->note_added(weekly("Weekly", 7, 14, 7), sunday(14, 4, 50));
  schedule_watcher w = h.watcher({one_time("Book", 2024, 4, 28, 14, 7), weekly("Weekly", 7, 14, 7)});
  for (int pass = 0; pass < 125; ++pass) {  // until 14:06:55
    w.run_pass();
    h.clock->advance(1s);
  }
  EXPECT_TRUE(h.fired.empty());
  h.run_for(w, 30);
  EXPECT_THAT(h.fired, ElementsAre("Book", "Weekly"));
}

TEST(StopToken, IsTestedFirstInEveryPass) {
  {
    harness h(sunday(14, 5, 0));
    schedule_watcher w = h.watcher({weekly("Book", 7, 14, 5)});
    h.stop.request_stop();
    w.run();
    EXPECT_EQ(h.clock->readings(), 0);
    EXPECT_TRUE(h.fired.empty());
    EXPECT_THAT(h.lines, ElementsAre("[排程] 參數解析完畢。 開始監控排程..."));
  }
  {
    harness h(sunday(10, 0, 0));
    schedule_watcher w = h.watcher({});
    h.run_for(w, 3);
    EXPECT_EQ(h.clock->readings(), 3);
    EXPECT_EQ(h.clock->sleeps(), 3);
  }
}

TEST(StopToken, RequestDuringAFiringLetsThePassFinishThenEnds) {
  harness h(sunday(14, 5, 0));
  h.after_fire = [&](const std::string&) { h.stop.request_stop(); };
  schedule_watcher w = h.watcher({one_time("First", 2024, 4, 28, 14, 5),
                                  weekly("Second", 7, 14, 5)});
  w.run();
  EXPECT_THAT(h.fired, ElementsAre("First", "Second"));
  EXPECT_EQ(h.clock->readings(), 1);
}

}  // namespace
}  // namespace scheduler
