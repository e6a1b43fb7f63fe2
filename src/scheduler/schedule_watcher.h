#pragma once
// The body of a scheduler thread without the toolkit: it compares its
// records with the clock about once a second and fires the due ones.
//
// A weekly record fires when the weekday, hour and minute of the pass's
// reading match and its key (book, year, weekday, hour, minute of the
// reading) is not blocked; a firing blocks the key for 60 seconds, counted
// from the end of the firing on the steady clock.
//
// A one-time record fires when the clock passed second 0 of its minute since
// the previous pass: previous reading < second 0 <= this reading. The first
// pass has no previous reading, so it fires a record only when it reads
// second 0 of that very minute; a minute that began before the thread started
// never fires. A fired one-time record is dropped; one whose firing failed
// stays, and since its second 0 now lies behind, it never fires again.
//
// Every record is examined on its own: a firing that fails writes its warning
// and the pass goes on with the next record. A failed weekly firing blocks
// nothing, so the next pass in that minute tries it again.
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "scheduler/clock.h"
#include "scheduler/schedule_entry.h"

namespace scheduler {

struct watcher_hooks {
  // Opens the book (notice window, look-up, start); throws when it cannot.
  std::function<void(const std::string& book_name)> fire;
  // Writes one console line.
  std::function<void(const std::string& line)> console;
};

class schedule_watcher {
 public:
  schedule_watcher(std::vector<schedule_task> tasks, std::shared_ptr<clock> time_source,
                   std::stop_token stop, watcher_hooks hooks);

  // Writes the start line, then runs passes until a pass's first step finds
  // the stop token set; one second's sleep after every pass.
  void run();

  // One pass without the stop test and the sleep: one clock reading, every
  // record examined against it.
  void run_pass();

  // The records still watched (fired one-time records are gone).
  const std::vector<schedule_task>& tasks() const { return tasks_; }

 private:
  struct task_key {
    std::string book_name;
    int year, iso_weekday, hour, minute;
    bool operator==(const task_key&) const = default;
  };
  struct blocked_key {
    task_key key;
    std::chrono::steady_clock::time_point until;
  };

  // Fires the record when due; true when it was a one-time record that fired.
  bool examine(const schedule_task& task, const local_time& now);
  bool one_time_due(const local_time& when, const local_time& now) const;
  bool is_blocked(const task_key& key);

  std::vector<schedule_task> tasks_;
  std::shared_ptr<clock> clock_;
  std::stop_token stop_;
  watcher_hooks hooks_;
  std::vector<blocked_key> blocked_;
  std::optional<local_time> previous_reading_;
};

}  // namespace scheduler
