#pragma once
// Handing work to the UI thread from any thread.
#include <functional>
#include <future>
#include <type_traits>

#include "tk/interp.h"

namespace tk {

// Queues fn on the UI thread and returns at once (the "after 0" form).
// A failure inside fn is reported on stderr.
void post_to_ui(std::function<void()> fn);

// From another thread: returns once the UI thread has done the idle work
// pending now (laying out and mapping new windows), so that work which can
// wait does not compete with the first frame. On the UI thread it returns at
// once.
void wait_for_idle_pass();

// Runs fn on the UI thread and waits for it: its result comes back and its
// failure is re-thrown here. On the UI thread it runs at once.
template <class F>
auto invoke_on_ui(F&& fn) -> std::invoke_result_t<F> {
  using result = std::invoke_result_t<F>;
  if (on_ui_thread()) return fn();
  auto task = std::make_shared<std::packaged_task<result()>>(std::forward<F>(fn));
  auto done = task->get_future();
  post_to_ui([task] { (*task)(); });
  return done.get();
}

}  // namespace tk
