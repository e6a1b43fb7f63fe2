#include "scheduler/schedule_watcher.h"

#include <algorithm>
#include <exception>

#include <fmt/format.h>

namespace scheduler {
namespace {

constexpr std::chrono::seconds key_block_time{60};
constexpr std::chrono::milliseconds pass_pause{1000};

}  // namespace

schedule_watcher::schedule_watcher(std::vector<schedule_task> tasks,
                                   std::shared_ptr<clock> time_source, std::stop_token stop,
                                   watcher_hooks hooks)
    : tasks_(std::move(tasks)),
      clock_(std::move(time_source)),
      stop_(std::move(stop)),
      hooks_(std::move(hooks)) {}

void schedule_watcher::run() {
  hooks_.console("[排程] 參數解析完畢。 開始監控排程...");
  while (!stop_.stop_requested()) {
    run_pass();
    clock_->sleep_for(pass_pause);
  }
}

void schedule_watcher::run_pass() {
  const local_time now = clock_->now();
  for (std::size_t i = 0; i < tasks_.size();) {
    bool fired_once = false;
    try {
      fired_once = examine(tasks_[i], now);
    } catch (const std::exception& e) {
      hooks_.console(fmt::format("警告: 排程未知原因重置{}", e.what()));
    } catch (...) {
      hooks_.console("警告: 排程未知原因重置");
    }
    if (fired_once) {
      tasks_.erase(tasks_.begin() + static_cast<std::ptrdiff_t>(i));
    } else {
      ++i;
    }
  }
  previous_reading_ = now;
}

bool schedule_watcher::examine(const schedule_task& task, const local_time& now) {
  if (task.type == 'A') {
    if (now.iso_weekday != task.week || now.hour != task.hour || now.minute != task.minute) {
      return false;
    }
    task_key key{task.book_name, now.year, now.iso_weekday, now.hour, now.minute};
    if (is_blocked(key)) return false;
    hooks_.console("執行 " + task.book_name + " (每週排程)");
    hooks_.fire(task.book_name);
    blocked_.push_back(blocked_key{std::move(key), clock_->steady_now() + key_block_time});
    return false;
  }
  if (!one_time_due(task.datetime, now)) return false;
  hooks_.console("執行 " + task.book_name + " (指定時間)");
  hooks_.fire(task.book_name);
  return true;
}

bool schedule_watcher::one_time_due(const local_time& when, const local_time& now) const {
  if (!previous_reading_) return compare_times(when, now) == 0;
  return compare_times(*previous_reading_, when) < 0 && compare_times(when, now) <= 0;
}

bool schedule_watcher::is_blocked(const task_key& key) {
  const auto steady = clock_->steady_now();
  std::erase_if(blocked_, [&](const blocked_key& b) { return b.until <= steady; });
  return std::any_of(blocked_.begin(), blocked_.end(),
                     [&](const blocked_key& b) { return b.key == key; });
}

}  // namespace scheduler
