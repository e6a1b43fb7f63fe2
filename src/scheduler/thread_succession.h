#pragma once
// What carries over from one scheduler thread to the next within a run: the
// watch memory, so the next thread goes on from the clock reading and the
// openings of the one before, and the opening queue, so every thread's
// openings are made one after the other.
#include <memory>

#include "scheduler/schedule_openings.h"
#include "scheduler/schedule_watch_memory.h"

namespace scheduler {

struct thread_succession {
  const std::shared_ptr<schedule_watch_memory> memory = std::make_shared<schedule_watch_memory>();
  const std::shared_ptr<opening_queue> openings = std::make_shared<opening_queue>();
};

}  // namespace scheduler
