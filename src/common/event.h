#pragma once
// An event flag shared between threads: set, clear, wait, is_set.
#include <chrono>
#include <condition_variable>
#include <mutex>

class thread_event {
 public:
  void set() {
    std::lock_guard<std::mutex> g(lock_);
    flag_ = true;
    changed_.notify_all();
  }
  void clear() {
    std::lock_guard<std::mutex> g(lock_);
    flag_ = false;
  }
  bool is_set() const {
    std::lock_guard<std::mutex> g(lock_);
    return flag_;
  }
  // Waits until set or until the timeout passed; returns whether it is set.
  bool wait(std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> g(lock_);
    return changed_.wait_for(g, timeout, [this] { return flag_; });
  }

 private:
  mutable std::mutex lock_;
  std::condition_variable changed_;
  bool flag_ = false;
};
