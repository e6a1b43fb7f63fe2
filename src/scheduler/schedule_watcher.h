#pragma once
// The body of a scheduler thread without the toolkit: it compares its
// records with the clock about once a second and hands the due openings on.
//
// An opening is due when the clock passed its second 0 since the pass before
// (previous reading < second 0 <= this reading), for weekly and one-time
// records alike, so a pass that comes late opens late rather than never. A
// weekly record is also due at any pass inside its minute, as long as that
// minute's opening is not claimed. The pass before may be another thread's:
// the threads of one run share a memory (schedule_watch_memory), so a restart
// neither misses a second 0 that fell into its pause nor repeats what the
// thread before it opened. The run's very first pass has no pass before it,
// so a one-time record opens then only when that pass reads its second 0, and
// nothing whose time lay before the start of the run ever opens.
//
// Opening is not done here: `fire` takes each claimed opening and, in the
// program, queues it and returns at once, so the next clock reading is never
// held back by the openings of a pass.
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "scheduler/clock.h"
#include "scheduler/schedule_entry.h"
#include "scheduler/schedule_watch_memory.h"

namespace scheduler {

struct watcher_hooks {
  // Takes one opening that this pass claimed.
  std::function<void(const opening& due)> fire;
  // Writes one console line.
  std::function<void(const std::string& line)> console;
};

// The second 0 at which the record is due at the reading `now`, given the
// reading of the pass before; none when it is not due.
std::optional<local_time> due_moment(const schedule_task& task, const std::optional<local_time>& previous,
                                     const local_time& now);

class schedule_watcher {
 public:
  schedule_watcher(std::vector<schedule_task> tasks, std::shared_ptr<clock> time_source,
                   std::shared_ptr<schedule_watch_memory> memory, std::stop_token stop,
                   watcher_hooks hooks);

  // Writes the start line, then runs passes until a pass's first step finds
  // the stop token set; one second's sleep after every pass.
  void run();

  // One pass without the stop test and the sleep: one clock reading, every
  // record examined against it, the due openings claimed and handed on in
  // the order of the records.
  void run_pass();

  // The records still watched (one-time records whose opening was claimed
  // are gone).
  const std::vector<schedule_task>& tasks() const { return tasks_; }

 private:
  std::vector<schedule_task> tasks_;
  std::shared_ptr<clock> clock_;
  std::shared_ptr<schedule_watch_memory> memory_;
  std::stop_token stop_;
  watcher_hooks hooks_;
};

}  // namespace scheduler
