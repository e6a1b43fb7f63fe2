#pragma once
// The scheduler thread that watches the schedule now (`auto_book_thread`) and
// the stop flag that reaches it (`stop_auto_book_thread_flag`), kept under one
// lock, since restarts come from the tray thread and the UI thread alike.
//
// A thread stops only through its own stop token. Storing the next thread
// stops the token of the one it replaces, so overlapping restarts leave
// exactly one thread; setting the flag stops the stored thread's token, and
// clearing the flag leaves that stop in force.
#include <memory>
#include <mutex>

namespace scheduler {

struct scheduler_thread;

class thread_slot {
 public:
  // The thread stored last; none before the first start.
  std::shared_ptr<scheduler_thread> get() const;

  // Stops the stored thread, stores `next` and starts it, as one step. A
  // thread stored while the stop flag is set is stopped from the start, as
  // its first stop test would find the flag.
  void replace_and_start(std::shared_ptr<scheduler_thread> next);

 private:
  friend class stop_flag;
  mutable std::mutex lock_;
  std::shared_ptr<scheduler_thread> current_;
  bool stop_flag_ = false;
};

// The scheduler's stop event: set, clear, is_set.
class stop_flag {
 public:
  explicit stop_flag(thread_slot& slot) : slot_(slot) {}
  stop_flag(const stop_flag&) = delete;
  stop_flag& operator=(const stop_flag&) = delete;

  // Requests the stop of the stored thread.
  void set();
  // Lets the threads stored from now on run; a stop already requested stays.
  void clear();
  bool is_set() const;

 private:
  thread_slot& slot_;
};

}  // namespace scheduler
