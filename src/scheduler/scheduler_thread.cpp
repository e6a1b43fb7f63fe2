// The scheduler thread: its handle, its body (auto_book_main), the opening of
// a due book (process_book) and the restart (reset_auto_book_thread).
#include "scheduler/scheduler_thread.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <exception>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>

#include <fmt/format.h>

#include "books/launch_failure.h"
#include "common/console.h"
#include "common/detached_thread.h"
#include "corvane.h"
#include "platform/process.h"
#include "scheduler/clock.h"
#include "scheduler/schedule_entry.h"
#include "scheduler/schedule_openings.h"
#include "scheduler/schedule_watcher.h"
#include "scheduler/scheduler_bodies.h"
#include "scheduler/system_local_clock.h"
#include "tk/call.h"
#include "tk/dialogs.h"
#include "tk/ui_thread.h"
#include "tk/widgets.h"
#include "window/picture.h"

namespace scheduler {

void scheduler_thread::start() {
  {
    std::lock_guard<std::mutex> g(lock_);
    if (started_) return;
    started_ = true;
  }
  auto body = std::make_shared<running_body>();
  start_detached_thread([self = shared_from_this(), body] {
    try {
      if (self->body) self->body(self);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "Exception in scheduler thread\n%s\n", e.what());
    } catch (...) {
      std::fprintf(stderr, "Exception in scheduler thread\n");
    }
    std::lock_guard<std::mutex> g(self->lock_);
    self->finished_ = true;
    self->changed_.notify_all();
  });
}

bool scheduler_thread::started() const {
  std::lock_guard<std::mutex> g(lock_);
  return started_;
}

bool scheduler_thread::finished() const {
  std::lock_guard<std::mutex> g(lock_);
  return finished_;
}

bool scheduler_thread::wait_finished(std::chrono::milliseconds timeout) const {
  std::unique_lock<std::mutex> g(lock_);
  return changed_.wait_for(g, timeout, [this] { return finished_; });
}

int scheduler_thread::running_count() { return running_body::count(); }

namespace {

constexpr std::chrono::seconds notice_time{3};
constexpr std::chrono::seconds restart_pause{2};

// Shows the notice window, starts the book and closes the window 3 seconds
// later. Throws when the name is not among the registered books. A book that
// cannot be started gets its error box, but nothing here waits for the box:
// the openings after it go on at their time.
void process_book(corvane& program, clock& time_source, const std::string& book_name) {
  const std::string notice = tk::invoke_on_ui([&] {
    const std::string w = tk::child_path(program.window, "notice");
    tk::call({"toplevel", w});
    tk::call({"wm", "title", w, "排程"});
    set_window_icon(w, program.corvane_icon_file);
    const std::string label = tk::child_path(w, "label");
    tk::call({"label", label, "-text", fmt::format("正在打開電子書 {}", book_name)});
    tk::call({"grid", label, "-row", "0", "-column", "0"});
    // Shown before this returns: a close posted right behind (a missing
    // book) must not arrive while the toolkit still waits for the window to
    // appear.
    tk::call({"update", "idletasks"});
    return w;
  });
  auto close_notice = [&] { tk::invoke_on_ui([&] { tk::destroy(notice); }); };

  try {
    // Names and paths from one load, so the index means the same in both.
    const std::shared_ptr<const book_lists> lists = program.books();
    const auto& names = lists->book_name_list;
    const auto found = std::find(names.begin(), names.end(), book_name);
    const auto book = static_cast<std::size_t>(found - names.begin());
    if (found == names.end() || book >= lists->book_executable_list.size())
      throw std::runtime_error(fmt::format("'{}' is not in the book list", book_name));
    try {
      platform::start_program(lists->book_executable_list[book]);
    } catch (const std::exception& failure) {
      tk::post_to_ui([text = books::launch_failure_text(book_name, failure.what()), notice] {
        tk::show_error("錯誤", text);
        tk::focus_force(notice);
      });
    }
    time_source.sleep_for(notice_time);
  } catch (...) {
    close_notice();
    throw;
  }
  close_notice();
}

}  // namespace

std::shared_ptr<clock> clock_of(const corvane& program) {
  if (program.scheduler_clock) return program.scheduler_clock;
  static const std::shared_ptr<clock> system_clock = std::make_shared<system_local_clock>();
  return system_clock;
}

void watch_new_line(corvane& program, const std::string& line) {
  if (const std::optional<schedule_task> task = parse_schedule_line(line)) {
    program.auto_book_succession.memory->note_added(*task, clock_of(program)->now());
  }
}

}  // namespace scheduler

void corvane::auto_book_main(std::shared_ptr<scheduler::scheduler_thread> self) {
  const std::shared_ptr<const std::vector<std::string>> lines = auto_open_list();
  std::vector<scheduler::schedule_task> tasks = scheduler::parse_schedule_lines(*lines);

  const std::shared_ptr<scheduler::clock> base = scheduler::clock_of(*this);

  // Openings go to the run's queue: this thread reads the clock on time
  // while they are made, and they are made even after it was stopped.
  const std::shared_ptr<scheduler::schedule_watch_memory> memory = auto_book_succession.memory;
  const std::shared_ptr<scheduler::opening_queue> openings = auto_book_succession.openings;
  auto console = [](const std::string& line) { console_line(line); };
  scheduler::watcher_hooks hooks{
      [this, base, memory, openings, console](const scheduler::opening& due) {
        openings->push([this, base, memory, console, due] {
          scheduler::make_opening(
              due, [&](const std::string& book_name) { scheduler::process_book(*this, *base, book_name); },
              console, *memory, *base);
        });
      },
      console};
  scheduler::schedule_watcher watcher(std::move(tasks), base, memory, self->stop.get_token(),
                                      std::move(hooks));
  watcher.run();
}

std::shared_ptr<scheduler::scheduler_thread> corvane::create_auto_book_thread_var() {
  auto thread = std::make_shared<scheduler::scheduler_thread>();
  thread->body = [this](std::shared_ptr<scheduler::scheduler_thread> self) {
    auto_book_main(std::move(self));
  };
  return thread;
}

void corvane::reset_auto_book_thread() {
  stop_auto_book_thread_flag.set();
  scheduler::clock_of(*this)->sleep_for(scheduler::restart_pause);
  // The running thread's stop stays in force after the flag is cleared, even
  // when that thread is still in a pass.
  stop_auto_book_thread_flag.clear();
  auto_book_thread.replace_and_start(create_auto_book_thread_var());
  tk::show_info("資訊", "排程已重新啟動!");
}
