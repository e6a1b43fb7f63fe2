/*
 * Tests a thread_slot that holds one scheduler_thread at a time: replace_and_start starts the
 * thread it is given and requests a stop on the one it replaces, so after any sequence of calls
 * only the stored thread is left without a stop request. The second test makes the same check when
 * eight threads race to store their threads. A stop_flag bound to the slot requests a stop on the
 * stored thread when set, and on every thread stored while it stays set; clearing it only spares
 * threads stored afterwards. The last test runs two schedule_watcher bodies that share
 * succession.memory, and uses fake clocks whose on_sleep hooks force the handover order.
 */
#include "scheduler/thread_slot.h"

#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "scheduler/fake_clock.h"
#include "scheduler/schedule_watcher.h"
#include "scheduler/scheduler_thread.h"
#include "scheduler/thread_succession.h"
#include "support/awaited_thread.h"

namespace scheduler {
namespace {

using namespace std::chrono_literals;

// A default-made scheduler_thread with no body set; the tests only look at started() and its stop
// state.
std::shared_ptr<scheduler_thread> idle_thread() { return std::make_shared<scheduler_thread>(); }

TEST(ThreadSlot, StoringAThreadStopsTheOneItReplaces) {
  thread_slot slot;
  EXPECT_EQ(slot.get(), nullptr);
  const auto first = idle_thread(), second = idle_thread(), third = idle_thread();
  slot.replace_and_start(first);
  EXPECT_EQ(slot.get(), first);
  EXPECT_TRUE(first->started());
  EXPECT_FALSE(first->stop.stop_requested());
  slot.replace_and_start(second);
  EXPECT_TRUE(first->stop.stop_requested());
  EXPECT_FALSE(second->stop.stop_requested());
  slot.replace_and_start(third);
  EXPECT_TRUE(first->stop.stop_requested());  // stays stopped
  EXPECT_TRUE(second->stop.stop_requested());
  EXPECT_FALSE(third->stop.stop_requested());
  EXPECT_EQ(slot.get(), third);
}

TEST(ThreadSlot, ConcurrentRestartsLeaveTheStoredThreadAloneRunning) {
  // The winner among the concurrent callers depends on scheduling, so the race is repeated to
  // cover more interleavings.
  for (int round = 0; round < 20; ++round) {
    thread_slot slot;
    std::vector<std::shared_ptr<scheduler_thread>> threads;
    for (int i = 0; i < 8; ++i) threads.push_back(idle_thread());
    std::vector<std::future<void>> callers;
    for (const auto& t : threads)
      callers.push_back(test_support::start_awaited_thread([&slot, t] { slot.replace_and_start(t); }));
    // Every caller must finish before the checks, or a late replace_and_start could still change
    // which thread is stored.
    for (auto& c : callers) c.get();
    for (const auto& t : threads) {
      EXPECT_TRUE(t->started());
      // A thread has no stop request exactly when it is the one left in the slot, so exactly one
      // thread runs, whichever call came last.
      EXPECT_EQ(!t->stop.stop_requested(), t == slot.get()) << "round " << round;
    }
  }
}

TEST(ThreadSlot, TheStopFlagStopsTheStoredThreadAndClearingItRestartsNothing) {
  thread_slot slot;
  stop_flag flag(slot);
  flag.set();  // no thread yet: nothing to stop
  EXPECT_TRUE(flag.is_set());
  const auto stored_while_set = idle_thread();
  slot.replace_and_start(stored_while_set);
  // A thread stored while the flag is set gets its stop request at once, before its body could
  // test it.
  EXPECT_TRUE(stored_while_set->stop.stop_requested()) << "its first stop test would find the flag";

  flag.clear();
  EXPECT_FALSE(flag.is_set());
  const auto running = idle_thread();
  slot.replace_and_start(running);
  EXPECT_FALSE(running->stop.stop_requested());

  flag.set();
  EXPECT_TRUE(running->stop.stop_requested());
  flag.clear();
  EXPECT_TRUE(running->stop.stop_requested()) << "clearing the flag does not take the stop back";
  const auto next = idle_thread();
  slot.replace_and_start(next);
  // Once the flag is cleared, threads stored later run normally even though the earlier ones stay
  // stopped.
  EXPECT_FALSE(next->stop.stop_requested());
}

// A restart from the button comes while the tray's restart thread is between
// two passes: the tray's thread ends at its next stop test, the button's
// watches on from the shared memory and repeats nothing, and a later restart
// ends it too.
TEST(ThreadSlot, OverlappingRestartsLeaveOneRunningWatcher) {
  thread_slot slot;
  thread_succession succession;
  // The start's hour and minute equal the task's 14:05, so a watcher's first clock reading falls
  // in the task's minute.
  const local_time start = make_local_time(2024, 4, 28, 14, 5, 0);
  const std::vector<schedule_task> tasks = [] {
    schedule_task t;
    t.book_name = "Book";
    t.type = 'A';
    t.week = 7;
    t.hour = 14;
    t.minute = 5;
    return std::vector<schedule_task>{t};
  }();
  auto ignore = [](const std::string&) {};
  auto watching = [&](std::shared_ptr<scheduler_testing::fake_clock> clock, std::vector<std::string>& fired) {
    auto thread = std::make_shared<scheduler_thread>();
    // Each body watches the shared task list with its own clock, the succession's shared memory
    // and its own stop token; openings append the book name to that watcher's list, and the second
    // callback is ignored.
    thread->body = [&, clock](std::shared_ptr<scheduler_thread> self) {
      schedule_watcher w(tasks, clock, succession.memory, self->stop.get_token(),
                         {[&](const opening& o) { fired.push_back(o.book_name); }, ignore});
      w.run();
    };
    return thread;
  };

  std::promise<void> tray_passed, button_stored;
  auto tray_clock = std::make_shared<scheduler_testing::fake_clock>(start);
  // On its first sleep the tray clock reports that one pass is done, then blocks until the button
  // thread is stored. This holds the tray watcher between passes while the slot switches, so its
  // next stop test finds the request.
  tray_clock->on_sleep = [&, stored = button_stored.get_future().share()](int n) {
    if (n != 1) return;
    tray_passed.set_value();
    stored.wait();
  };
  auto button_clock = std::make_shared<scheduler_testing::fake_clock>(start);
  // On its fifth sleep the button clock stores a fresh idle thread, which stops the button
  // watcher; this is the "later restart" that ends it.
  button_clock->on_sleep = [&](int n) {
    if (n == 5) slot.replace_and_start(idle_thread());
  };
  std::vector<std::string> tray_fired, button_fired;
  const auto tray = watching(tray_clock, tray_fired);
  const auto button = watching(button_clock, button_fired);

  slot.replace_and_start(tray);
  // The button thread must be stored only after the tray thread has finished its first pass, or
  // the tray would never open the book.
  ASSERT_EQ(tray_passed.get_future().wait_for(10s), std::future_status::ready);
  slot.replace_and_start(button);
  button_stored.set_value();

  ASSERT_TRUE(tray->wait_finished(10s));
  ASSERT_TRUE(button->wait_finished(10s));
  // Tray: one reading and one opening. Button: five readings and no opening, because the shared
  // memory already holds this minute's opening.
  EXPECT_EQ(tray_clock->readings(), 1);
  EXPECT_EQ(tray_fired, std::vector<std::string>{"Book"});
  EXPECT_EQ(button_clock->readings(), 5);
  EXPECT_TRUE(button_fired.empty()) << "the tray's thread opened it in this minute already";
}

}  // namespace
}  // namespace scheduler
