/*
 * Keeps the state the scheduler threads share: the latest clock reading, the claims on openings,
 * and the records added during the run. claim drops expired claims before it looks for a match.
 * settle then does one of three things: it times out a weekly claim, gives a failed weekly claim
 * back, or leaves a one-time claim for good. note_added and settle take the lock themselves.
 */
#include "scheduler/schedule_watch_memory.h"

#include <algorithm>

namespace scheduler {

namespace {

constexpr std::chrono::seconds weekly_block{60};

}  // namespace

std::optional<local_time> schedule_watch_memory::exchange_reading(const local_time& now) {
  std::optional<local_time> before = last_reading_;
  last_reading_ = now;
  return before;
}

bool schedule_watch_memory::claim(const opening& o, steady_time now) {
  // A claim with no end time is never dropped here, because it is either still being opened or a
  // one-time claim.
  std::erase_if(claims_, [&](const claim_entry& c) { return c.until && *c.until <= now; });
  const bool taken = std::any_of(claims_.begin(), claims_.end(),
                                 [&](const claim_entry& c) { return c.what == o; });
  if (taken) return false;
  claims_.push_back(claim_entry{o, std::nullopt, false});
  return true;
}

void schedule_watch_memory::note_added(const schedule_task& task, const local_time& added) {
  std::lock_guard<std::mutex> g(lock_);
  added_.emplace_back(task, added);
}

std::optional<local_time> schedule_watch_memory::watched_since(
    const schedule_task& task, const std::optional<local_time>& previous) const {
  std::optional<local_time> since = previous;
  for (const auto& [record, added] : added_) {
    if (!(record == task)) continue;
    // The earliest reading wins. A record added at 14:04:30, with the pass before at 14:04:59, is
    // watched from 14:04:30.
    if (!since || compare_times(added, *since) < 0) since = added;
  }
  return since;
}

void schedule_watch_memory::watched(const std::vector<schedule_task>& tasks) {
  std::erase_if(added_, [&](const auto& entry) {
    return std::find(tasks.begin(), tasks.end(), entry.first) != tasks.end();
  });
}

void schedule_watch_memory::settle(const opening& o, bool ok, steady_time now) {
  std::lock_guard<std::mutex> g(lock_);
  const auto held = std::find_if(claims_.begin(), claims_.end(), [&](const claim_entry& c) {
    return c.what == o && !c.settled;
  });
  if (held == claims_.end()) return;
  held->settled = true;
  if (o.type != 'A') return;  // a one-time opening is never made again
  if (ok) {
    // For these 60 seconds the same minute's opening cannot be claimed again, which covers the
    // passes still inside that minute.
    held->until = now + weekly_block;
  } else {
    claims_.erase(held);
  }
}

}  // namespace scheduler
