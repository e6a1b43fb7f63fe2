#pragma once
// A thread a test starts and then waits for. It is awaited through a future
// instead of a join: MinGW's thread library can give a new thread the id of a
// detached one that has just ended, and a join then fails with "resource
// deadlock avoided".
#include <future>
#include <memory>
#include <utility>

#include "common/detached_thread.h"

namespace test_support {

template <class Work>
std::future<void> start_awaited_thread(Work work) {
  auto task = std::make_shared<std::packaged_task<void()>>(std::move(work));
  std::future<void> ended = task->get_future();
  start_detached_thread([task] { (*task)(); });
  return ended;
}

}  // namespace test_support
