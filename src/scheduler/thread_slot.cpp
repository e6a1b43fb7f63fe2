/*
 * Keeps the stored thread and the stop flag under the slot's one mutex. stop_flag reaches into the
 * slot as a friend, so every read and change happens under that lock.
 */
#include "scheduler/thread_slot.h"

#include <utility>

#include "scheduler/scheduler_thread.h"

namespace scheduler {

std::shared_ptr<scheduler_thread> thread_slot::get() const {
  std::lock_guard<std::mutex> g(lock_);
  return current_;
}

void thread_slot::replace_and_start(std::shared_ptr<scheduler_thread> next) {
  std::lock_guard<std::mutex> g(lock_);
  if (current_) current_->stop.request_stop();
  current_ = std::move(next);
  // Without this, a thread stored between set() and clear() would run, because set() only stopped
  // the thread stored at that time.
  if (stop_flag_) current_->stop.request_stop();
  current_->start();
}

void stop_flag::set() {
  std::lock_guard<std::mutex> g(slot_.lock_);
  slot_.stop_flag_ = true;
  if (slot_.current_) slot_.current_->stop.request_stop();
}

void stop_flag::clear() {
  std::lock_guard<std::mutex> g(slot_.lock_);
  slot_.stop_flag_ = false;
}

bool stop_flag::is_set() const {
  std::lock_guard<std::mutex> g(slot_.lock_);
  return slot_.stop_flag_;
}

}  // namespace scheduler
