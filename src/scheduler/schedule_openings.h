#pragma once
// The openings of a run are made one after the other, in the order the
// passes handed them on, on a background thread of their own: the watch goes
// on reading the clock while a book is being opened, and the notice windows
// never overlap.
#include <deque>
#include <functional>
#include <mutex>
#include <string>

#include "scheduler/clock.h"
#include "scheduler/schedule_watch_memory.h"

namespace scheduler {

class opening_queue {
 public:
  // Queues the job and returns at once. A worker thread runs while there is
  // work and ends when the queue is empty. A failure that a job lets out is
  // reported on standard error and does not stop the next job.
  void push(std::function<void()> job);

  // No job waiting or running.
  bool idle();

 private:
  void work();

  std::mutex lock_;
  std::deque<std::function<void()>> jobs_;
  bool worker_running_ = false;
};

// Makes one opening: the console line "執行 ..." with its kind, `open_book`
// with the book name, and the settling of its claim in `memory`. A failure is
// written as the scheduler's warning line and goes no further.
void make_opening(const opening& due, const std::function<void(const std::string&)>& open_book,
                  const std::function<void(const std::string&)>& console, schedule_watch_memory& memory,
                  clock& time_source);

}  // namespace scheduler
