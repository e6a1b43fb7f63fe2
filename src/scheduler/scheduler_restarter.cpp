#include "scheduler/scheduler_restarter.h"

namespace scheduler {

std::stop_token scheduler_restarter::start_new() {
  std::lock_guard<std::mutex> guard(lock_);
  current_.request_stop();  // no effect without a state (the first start)
  current_ = std::stop_source();
  return current_.get_token();
}

}  // namespace scheduler
