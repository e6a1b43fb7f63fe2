/*
 * Runs opening jobs one at a time on a single worker thread. push appends a job under the lock and
 * starts a worker only when none is running; work drains the queue until it is empty. make_opening
 * opens one book and always settles its claim in the shared memory.
 */
#include "scheduler/schedule_openings.h"

#include <cstdio>
#include <exception>
#include <thread>
#include <utility>

#include <fmt/format.h>

#include "common/detached_thread.h"
#include "scheduler/scheduler_bodies.h"

namespace scheduler {

void opening_queue::push(std::function<void()> job) {
  std::lock_guard<std::mutex> g(lock_);
  jobs_.push_back(std::move(job));
  // The flag and the queue are guarded by the same lock as work's emptiness check, so a pushed job
  // is either taken by the running worker or starts a new one.
  if (worker_running_) return;
  worker_running_ = true;
  // The count starts here, not on the new thread, so "nothing is running"
  // never holds between the push and the worker's start.
  auto body = std::make_shared<running_body>();
  start_detached_thread([this, body] { work(); });
}

bool opening_queue::idle() {
  std::lock_guard<std::mutex> g(lock_);
  return !worker_running_;
}

void opening_queue::work() {
  for (;;) {
    std::function<void()> job;
    {
      std::lock_guard<std::mutex> g(lock_);
      if (jobs_.empty()) {
        worker_running_ = false;
        return;
      }
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    // The job runs outside the lock, so push does not wait for an opening to finish.
    try {
      job();
    } catch (const std::exception& e) {
      std::fprintf(stderr, "Exception in scheduler opening\n%s\n", e.what());
    } catch (...) {
      std::fprintf(stderr, "Exception in scheduler opening\n");
    }
  }
}

void make_opening(const opening& due, const std::function<void(const std::string&)>& open_book,
                  const std::function<void(const std::string&)>& console, schedule_watch_memory& memory,
                  clock& time_source) {
  bool ok = false;
  try {
    console("執行 " + due.book_name + (due.type == 'A' ? " (每週排程)" : " (指定時間)"));
    open_book(due.book_name);
    ok = true;
  } catch (const std::exception& e) {
    console(fmt::format("警告: 排程未知原因重置{}", e.what()));
  } catch (...) {
    console("警告: 排程未知原因重置");
  }
  // Reached on success and failure alike; ok is true only when open_book returned.
  memory.settle(due, ok, time_source.steady_now());
}

}  // namespace scheduler
