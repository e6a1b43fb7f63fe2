#pragma once
// What carries over from one scheduler thread to the next within a run.
//
// The stop token: every restart stops the token of the thread it replaces
// before making the next one, so a thread whose pass outlasts the restart
// still ends at its next stop test, and restarts that overlap leave a single
// live token.
//
// The watch memory and the opening queue: the next thread goes on from the
// clock reading and the openings of the one before, and every thread's
// openings are made one after the other.
#include <memory>
#include <mutex>
#include <stop_token>

#include "scheduler/schedule_openings.h"
#include "scheduler/schedule_watch_memory.h"

namespace scheduler {

class scheduler_restarter {
 public:
  // Stops the current token (if any) and returns a new, live one.
  std::stop_token start_new();

  const std::shared_ptr<schedule_watch_memory> memory = std::make_shared<schedule_watch_memory>();
  const std::shared_ptr<opening_queue> openings = std::make_shared<opening_queue>();

 private:
  std::mutex lock_;
  std::stop_source current_{std::nostopstate};
};

}  // namespace scheduler
