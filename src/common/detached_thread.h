#pragma once
// Starts a thread that nobody joins. The thread waits until it is detached
// before it runs `work`: MinGW's thread library fails (throws or crashes) when
// a thread that has already ended is detached, and a short task on a busy
// machine can end before its creator gets to detach it.
#include <future>
#include <memory>
#include <thread>
#include <utility>

template <class Work>
void start_detached_thread(Work work) {
  auto detached = std::make_shared<std::promise<void>>();
  std::thread([gate = detached->get_future(), work = std::move(work)]() mutable {
    gate.wait();
    work();
  }).detach();
  detached->set_value();
}
