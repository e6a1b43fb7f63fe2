#include "common/console.h"
#include "common/detached_thread.h"

#include <condition_variable>
#include <mutex>
#include <thread>

struct console_writer::shared {
  std::FILE* out;
  std::chrono::milliseconds delay;
  std::mutex lock;
  std::condition_variable wake;
  bool pending = false;   // lines given that are not yet flushed
  bool closing = false;
  bool thread_started = false;
  bool thread_done = false;

  // Holding `lock`.
  void flush_now() {
    std::fflush(out);
    pending = false;
  }

  // The flushing thread: sleeps until a line is pending, lets more lines
  // gather for `delay`, then writes them all out at once.
  void run() {
    std::unique_lock<std::mutex> l(lock);
    for (;;) {
      wake.wait(l, [this] { return pending || closing; });
      if (closing) break;
      wake.wait_for(l, delay, [this] { return closing || !pending; });
      if (pending) flush_now();
      if (closing) break;
    }
    thread_done = true;
    wake.notify_all();
  }
};

console_writer::console_writer(std::FILE* out, std::chrono::milliseconds delay)
    : state_(std::make_shared<shared>()) {
  state_->out = out;
  state_->delay = delay;
}

console_writer::~console_writer() {
  std::unique_lock<std::mutex> l(state_->lock);
  state_->flush_now();
  state_->closing = true;
  state_->wake.notify_all();
  if (state_->thread_started) state_->wake.wait(l, [this] { return state_->thread_done; });
}

void console_writer::line(std::string_view text) {
  shared& s = *state_;
  std::lock_guard<std::mutex> g(s.lock);
  std::fwrite(text.data(), 1, text.size(), s.out);
  std::fputc('\n', s.out);
  if (s.pending) return;
  s.pending = true;
  if (!s.thread_started) {
    try {
      // The thread holds the state, so a process that ends without
      // destroying the writer never leaves it dangling.
      start_detached_thread([keep = state_] { keep->run(); });
      s.thread_started = true;
    } catch (const std::system_error&) {
      // No thread to be had: every line goes out as it comes.
      s.flush_now();
      return;
    }
  }
  s.wake.notify_all();
}

void console_writer::flush() {
  std::lock_guard<std::mutex> g(state_->lock);
  state_->flush_now();
}

namespace {

console_writer& program_console() {
  // Never destroyed: threads may still write while the process ends; main
  // flushes it last.
  static console_writer* writer = new console_writer(stdout, std::chrono::milliseconds(50));
  return *writer;
}

}  // namespace

void console_start() {
  // A terminal would otherwise get one write per line. The buffer is given,
  // as the C library would pick the device's block size (1 KiB for a pty).
  static char buffer[64 * 1024];
  std::setvbuf(stdout, buffer, _IOFBF, sizeof buffer);
}

void console_line(std::string_view text) { program_console().line(text); }

void console_flush() { program_console().flush(); }
