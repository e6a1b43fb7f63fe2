#pragma once
// Waiting for something another thread or process brings about. The deadline
// is a generous bound for a slow machine, not a speed check.
#include <chrono>
#include <functional>
#include <thread>

namespace test_support {

// Polls until done() holds or the deadline passes; returns done().
inline bool eventually(const std::function<bool()>& done,
                       std::chrono::milliseconds deadline = std::chrono::seconds(30)) {
  const auto until = std::chrono::steady_clock::now() + deadline;
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return done();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

}  // namespace test_support
