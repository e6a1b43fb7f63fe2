/*
 * Decides once a pass which records are due and claims their openings. run repeats run_pass with a
 * one-second pause until it is stopped. run_pass holds the shared memory's lock while it reads the
 * clock, swaps in the new reading, asks due_moment about each record and claims what is due. After
 * the lock is released, it drops claimed one-time records and hands each claim to fire.
 */
#include "scheduler/schedule_watcher.h"

#include <chrono>
#include <exception>

#include <fmt/format.h>

namespace scheduler {
namespace {

constexpr std::chrono::milliseconds pass_pause{1000};

bool weekly_fields_possible(const schedule_task& task) {
  return task.week >= 1 && task.week <= 7 && task.hour >= 0 && task.hour <= 23 && task.minute >= 0 &&
         task.minute <= 59;
}

// The latest second 0 of the weekly record's weekday, hour and minute that is
// not after `now`.
local_time latest_weekly_moment(const schedule_task& task, const local_time& now) {
  using namespace std::chrono;
  const sys_days today{year{now.year} / month{static_cast<unsigned>(now.month)} /
                       day{static_cast<unsigned>(now.day)}};
  // The caller allows only weekdays 1 to 7, so a match comes within the last eight days; today is
  // passed over while its moment is still after now.
  for (int back = 0;; ++back) {
    const year_month_day date{today - days{back}};
    const local_time moment = make_local_time(
        static_cast<int>(date.year()), static_cast<int>(static_cast<unsigned>(date.month())),
        static_cast<int>(static_cast<unsigned>(date.day())), task.hour, task.minute, 0);
    if (moment.iso_weekday == task.week && compare_times(moment, now) <= 0) return moment;
  }
}

}  // namespace

std::optional<local_time> due_moment(const schedule_task& task, const std::optional<local_time>& previous,
                                     const local_time& now) {
  if (task.type == 'A') {
    if (!weekly_fields_possible(task)) return std::nullopt;
    // Inside the minute every pass returns this minute's second 0. Repeated passes therefore give
    // the same opening, and claim lets only the first through.
    if (now.iso_weekday == task.week && now.hour == task.hour && now.minute == task.minute) {
      return make_local_time(now.year, now.month, now.day, now.hour, now.minute, 0);
    }
    if (!previous) return std::nullopt;
    const local_time moment = latest_weekly_moment(task, now);
    // This catches a second 0 that fell into a pause. With previous Sat 14:04:59, now Sat 14:06:01
    // and a record of 6/14/5, the moment is Sat 14:05:00, and 14:04:59 is before it.
    if (compare_times(*previous, moment) < 0) return moment;
    return std::nullopt;
  }
  const local_time& moment = task.datetime;
  const bool passed = previous ? compare_times(*previous, moment) < 0 && compare_times(moment, now) <= 0
                               : compare_times(moment, now) == 0;
  if (passed) return moment;
  return std::nullopt;
}

schedule_watcher::schedule_watcher(std::vector<schedule_task> tasks,
                                   std::shared_ptr<clock> time_source,
                                   std::shared_ptr<schedule_watch_memory> memory, std::stop_token stop,
                                   watcher_hooks hooks)
    : tasks_(std::move(tasks)),
      clock_(std::move(time_source)),
      memory_(std::move(memory)),
      stop_(std::move(stop)),
      hooks_(std::move(hooks)) {}

void schedule_watcher::run() {
  hooks_.console("[排程] 參數解析完畢。 開始監控排程...");
  while (!stop_.stop_requested()) {
    run_pass();
    clock_->sleep_for(pass_pause);
  }
}

void schedule_watcher::run_pass() {
  std::vector<opening> due;
  std::vector<bool> claimed_once(tasks_.size(), false);
  {
    auto guard = memory_->lock();
    const local_time now = clock_->now();
    const auto steady = clock_->steady_now();
    const std::optional<local_time> previous = memory_->exchange_reading(now);
    for (std::size_t i = 0; i < tasks_.size(); ++i) {
      const schedule_task& task = tasks_[i];
      const std::optional<local_time> when = due_moment(task, memory_->watched_since(task, previous), now);
      if (!when) continue;
      opening o{task.book_name, task.type, *when, 0};
      if (task.type == 'B') {
        // Identical one-time lines take their copy number from the count of equal records before
        // them, so each gets its own claim.
        for (std::size_t j = 0; j < i; ++j)
          if (tasks_[j] == task) ++o.copy;
      }
      if (!memory_->claim(o, steady)) continue;
      if (task.type == 'B') claimed_once[i] = true;
      due.push_back(std::move(o));
    }
    // Marks the records added during the run as watched, so later passes look back only to the
    // previous reading.
    memory_->watched(tasks_);
  }
  std::size_t kept = 0;
  // Compacts the records in place, keeping their order, to drop the one-time records whose opening
  // this pass claimed.
  for (std::size_t i = 0; i < tasks_.size(); ++i) {
    if (claimed_once[i]) continue;
    if (kept != i) tasks_[kept] = std::move(tasks_[i]);
    ++kept;
  }
  tasks_.resize(kept);

  // One opening that cannot be handed on never keeps the others of the pass.
  for (const opening& o : due) {
    try {
      hooks_.fire(o);
    } catch (const std::exception& e) {
      hooks_.console(fmt::format("警告: 排程未知原因重置{}", e.what()));
    } catch (...) {
      hooks_.console("警告: 排程未知原因重置");
    }
  }
}

}  // namespace scheduler
