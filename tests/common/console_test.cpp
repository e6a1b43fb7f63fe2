// Console lines: buffered, whole, in order, written out within the delay or
// at a flush, and before a message box.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "common/console.h"
#include "support/eventually.h"
#include "support/gui_fixture.h"
#include "support/temp_dir.h"
#include "tk/dialogs.h"

using namespace std::chrono_literals;
using test_support::eventually;

namespace {

// A block-buffered stream that records every write the writer makes.
class recording_stream {
 public:
  // Builds a FILE whose writes land in text_, by way of a custom write callback. Full buffering
  // with a 64 KiB buffer means stdio calls the callback only when that buffer fills or the stream
  // is flushed, so writes_ counts the writer's flushes rather than its lines.
  recording_stream() {
    cookie_io_functions_t io{};
    // The callback takes the lock because the writer may flush from its own thread while the test
    // reads text() or writes().
    io.write = [](void* self, const char* data, size_t size) -> ssize_t {
      auto* me = static_cast<recording_stream*>(self);
      std::lock_guard<std::mutex> g(me->lock_);
      me->text_.append(data, size);
      ++me->writes_;
      // Returning the whole size tells stdio the chunk was taken in full, so it never retries part
      // of it.
      return static_cast<ssize_t>(size);
    };
    file_ = fopencookie(this, "w", io);
    std::setvbuf(file_, nullptr, _IOFBF, 64 * 1024);
  }
  ~recording_stream() { std::fclose(file_); }
  std::FILE* file() { return file_; }
  std::string text() {
    std::lock_guard<std::mutex> g(lock_);
    return text_;
  }
  int writes() {
    std::lock_guard<std::mutex> g(lock_);
    return writes_;
  }

 private:
  std::FILE* file_ = nullptr;
  std::mutex lock_;
  std::string text_;
  int writes_ = 0;
};

// These cover an empty line, CJK text and spaces in a path. The 100 KiB line is larger than the 64
// KiB buffer, so stdio must hand it over in pieces, and it still has to arrive whole.
const std::vector<std::string> sample_lines = {
    "[info]正在設定icon中...", "", "/books/a b/reader.exe", "[排程] 參數解析完畢。 開始監控排程...",
    std::string(100 * 1024, 'x'),  // longer than the stream's buffer
};

// Builds the expected output with each line ending in a newline, e.g. {"a", ""} gives "a\n\n".
std::string joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& l : lines) out += l + "\n";
  return out;
}

TEST(console_writer, lines_go_out_whole_and_in_order_within_the_delay_without_a_flush) {
  recording_stream out;
  // There is no flush call here, so only the 50 ms delay can push the lines out; eventually polls
  // for up to 10 s.
  console_writer writer(out.file(), 50ms);
  for (const auto& l : sample_lines) writer.line(l);
  EXPECT_TRUE(eventually([&] { return out.text() == joined(sample_lines); }, 10s)) << out.text().substr(0, 200);
}

TEST(console_writer, lines_wait_for_the_delay_or_a_flush_and_a_flush_writes_them_all) {
  recording_stream out;
  // An hour-long delay keeps the timer out of the test, so writes() staying 0 shows the lines are
  // held rather than written one by one.
  console_writer writer(out.file(), std::chrono::hours(1));
  writer.line("first");
  writer.line("second");
  EXPECT_EQ(out.writes(), 0) << "written per line: " << out.text();
  writer.flush();
  EXPECT_EQ(out.text(), "first\nsecond\n");
  EXPECT_EQ(out.writes(), 1);
  writer.line("third");
  writer.flush();
  EXPECT_EQ(out.text(), "first\nsecond\nthird\n");
}

TEST(console_writer, a_burst_of_lines_takes_few_writes) {
  recording_stream out;
  std::vector<std::string> lines;
  {
    // The writer is scoped so that its end runs before the output is checked.
    console_writer writer(out.file(), 50ms);
    // Each line is about 33 bytes, so 20000 of them make about 660 KB, roughly ten full buffers;
    // the bound of 200 writes leaves room for writes caused by the delay.
    for (int i = 0; i < 20000; ++i) {
      lines.push_back("/tree/group" + std::to_string(i / 100) + "/Book" + std::to_string(i) + "/page.dat");
      writer.line(lines.back());
    }
  }  // the writer's end flushes what is left
  EXPECT_EQ(out.text(), joined(lines));
  // One write per line before; now one per full buffer or per delay.
  EXPECT_LT(out.writes(), 200);
}

TEST(console_writer, lines_from_many_threads_stay_whole_and_each_thread_keeps_its_order) {
  recording_stream out;
  constexpr int threads = 8, per_thread = 2000;
  {
    console_writer writer(out.file(), 50ms);
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
      workers.emplace_back([&writer, t] {
        for (int i = 0; i < per_thread; ++i) writer.line("thread " + std::to_string(t) + " line " + std::to_string(i));
      });
    for (auto& w : workers) w.join();
    writer.flush();
  }
  // next[t] is the line number expected next from thread t. A line from t that does not match it
  // exactly was torn or came out of order.
  std::vector<int> next(threads, 0);
  std::istringstream in(out.text());
  int seen = 0;
  for (std::string line; std::getline(in, line); ++seen) {
    int t = -1, i = -1;
    // Text from two threads mixed into one line fails this parse or the exact match below.
    ASSERT_EQ(std::sscanf(line.c_str(), "thread %d line %d", &t, &i), 2) << line;
    ASSERT_TRUE(t >= 0 && t < threads) << line;
    EXPECT_EQ(line, "thread " + std::to_string(t) + " line " + std::to_string(next[t])) << "torn or out of order";
    ++next[t];
  }
  // The total shows that no line was lost or written twice.
  EXPECT_EQ(seen, threads * per_thread);
}

TEST(console, a_flushed_line_reaches_standard_output_before_the_process_ends) {
  int pipe_fds[2];
  ASSERT_EQ(pipe(pipe_fds), 0);
  // The work runs in a child so it can end with _exit, which skips stdio's own flush at exit.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    dup2(pipe_fds[1], 1);
    console_line("[info]last words");
    console_flush();
    _exit(0);  // no stdio clean-up: only what the flush wrote is there
  }
  // The parent closes its write end so that read sees end of file once the child exits; an open
  // copy here would block the loop forever.
  close(pipe_fds[1]);
  std::string got;
  char buffer[256];
  for (ssize_t n; (n = read(pipe_fds[0], buffer, sizeof buffer)) > 0;) got.append(buffer, n);
  close(pipe_fds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_EQ(got, "[info]last words\n");
}

class console_box_test : public gui_test {};

TEST_F(console_box_test, what_the_console_said_is_written_before_a_message_box_opens) {
  make_program();
  // Standard output into a file of our own for the length of the test.
  const std::string file = dir->file("stdout.txt");
  // Flushing first sends earlier buffered output to the real standard output, not into the test's
  // file.
  std::fflush(stdout);
  const int saved = dup(1);
  const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ASSERT_GE(fd, 0);
  dup2(fd, 1);
  close(fd);
  std::string seen_at_box;
  // Reads the file at the moment the box opens, so seen_at_box holds only what was written before
  // the box.
  boxes->on_box([&](const recorded_box&) {
    std::FILE* f = std::fopen(file.c_str(), "rb");
    char buffer[256] = {};
    if (f) {
      seen_at_box = std::string(buffer, std::fread(buffer, 1, sizeof buffer - 1, f));
      std::fclose(f);
    }
  });
  console_line("[info]before the box");
  tk::show_info("資訊", "a box");
  std::fflush(stdout);
  // Puts the saved descriptor back as standard output for the tests that follow.
  dup2(saved, 1);
  close(saved);
  EXPECT_EQ(seen_at_box, "[info]before the box\n");
}

}  // namespace
