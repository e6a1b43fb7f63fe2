#pragma once
// Counts the scheduler's background work running right now (scheduler
// threads and the opening queue's worker), so a test can wait until all of
// it has ended.
#include <atomic>

namespace scheduler {

class running_body {
 public:
  running_body() { ++count_; }
  ~running_body() { --count_; }
  running_body(const running_body&) = delete;
  running_body& operator=(const running_body&) = delete;

  static int count() { return count_.load(); }

 private:
  static inline std::atomic<int> count_{0};
};

}  // namespace scheduler
