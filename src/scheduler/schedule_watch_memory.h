#pragma once
// What the scheduler threads of one run know together, so that a restart
// neither misses nor repeats an opening: the clock reading of the latest pass
// (whichever thread made it) and the openings already claimed.
//
// A weekly opening stays claimed while it is being opened and for 60 seconds
// after it was opened (on the steady clock); a failed weekly opening is given
// back, so the next pass in its minute tries it again. A one-time opening
// stays claimed for the rest of the run, whether it opened or failed.
//
// A record added while the run goes on (the schedule editor) is watched from
// the moment it was added: the thread that was running then does not know it,
// so the next thread's first pass looks back to that moment for it.
#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "scheduler/local_time.h"
#include "scheduler/schedule_entry.h"

namespace scheduler {

// One opening of one record: the book, the kind ('A' weekly, 'B' one time)
// and the second 0 it belongs to. Identical one-time lines are told apart by
// their place among themselves (0 for the first), so each opens once; weekly
// lines that are identical share one opening.
struct opening {
  std::string book_name;
  char type = 'A';
  local_time when{};
  int copy = 0;
  bool operator==(const opening&) const = default;
};

class schedule_watch_memory {
 public:
  using steady_time = std::chrono::steady_clock::time_point;

  // Held by a pass while it reads the clock, decides and claims, so two
  // threads never decide on the same reading apart.
  std::unique_lock<std::mutex> lock() { return std::unique_lock<std::mutex>(lock_); }

  // The reading of the pass before (none before the run's first pass); the
  // given one takes its place. Call with the lock held.
  std::optional<local_time> exchange_reading(const local_time& now);

  // Claims the opening unless it is claimed; true when this call claimed it.
  // Call with the lock held.
  bool claim(const opening& o, steady_time now);

  // A record that was added at the reading `added`. Takes the lock itself.
  void note_added(const schedule_task& task, const local_time& added);

  // The reading from which a pass watches the record: the earlier of the
  // pass before and the moment the record was added, when it was added and
  // no pass has watched it yet. Call with the lock held.
  std::optional<local_time> watched_since(const schedule_task& task,
                                          const std::optional<local_time>& previous) const;

  // A pass watched these records: they are no longer new. Call with the lock
  // held.
  void watched(const std::vector<schedule_task>& tasks);

  // The opening is over: opened (ok) or failed. Takes the lock itself.
  void settle(const opening& o, bool ok, steady_time now);

 private:
  struct claim_entry {
    opening what;
    std::optional<steady_time> until;  // none: held until settled, or for good
    bool settled = false;
  };

  std::mutex lock_;
  std::optional<local_time> last_reading_;
  std::vector<claim_entry> claims_;
  std::vector<std::pair<schedule_task, local_time>> added_;
};

}  // namespace scheduler
