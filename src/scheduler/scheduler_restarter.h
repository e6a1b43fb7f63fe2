#pragma once
// Hands out the stop token of the one scheduler thread that should run.
// Every restart stops the token of the thread it replaces before making the
// next one, so a thread whose pass outlasts the restart still ends at its next
// stop test, and restarts that overlap leave a single live token.
#include <mutex>
#include <stop_token>

namespace scheduler {

class scheduler_restarter {
 public:
  // Stops the current token (if any) and returns a new, live one.
  std::stop_token start_new();

 private:
  std::mutex lock_;
  std::stop_source current_{std::nostopstate};
};

}  // namespace scheduler
