// Starting a book through the program object: the real file, alone in its
// argument vector, in the launcher's folder and environment; every refusal
// ends in the error box naming the book and the system's message.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "dialogs/book_entry_window_support.h"
#include "platform/record_run_log.h"
#include "support/gui_fixture.h"
#include "tk/call.h"
#include "tk/interp.h"

namespace {

using book_test::record_run_program;
using book_test::scoped_env;

// Resolves an open descriptor of the test process through /proc/self/fd to the file it points at.
// The result is compared with the streams the started book recorded.
std::string fd_target(int fd) { return std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(fd)); }

// Each test sets RECORD_RUN_OUT to runs.txt in the temp folder, and record_run_log::wait_for reads
// from that file the records the started books left.
class open_book_launch : public gui_test {
 protected:
  void SetUp() override {
    gui_test::SetUp();
    runs = dir->file("runs.txt");
    out_env = std::make_unique<scoped_env>("RECORD_RUN_OUT", runs);
  }
  void TearDown() override {
    // sleep_env is null unless a test set it, and resetting a null unique_ptr does nothing.
    sleep_env.reset();
    out_env.reset();
    gui_test::TearDown();
  }
  // A toplevel that should get the focus back after a box.
  std::string caller_window() {
    // Creates .caller and starts logging focus requests, so a test can check that the focus comes
    // back to it after a box.
    const std::string w = tk::call({"toplevel", ".caller"});
    book_test::watch_focus(*boxes);
    return w;
  }
  std::string runs;
  std::unique_ptr<scoped_env> out_env, sleep_env;
};

TEST_F(open_book_launch, the_book_runs_with_only_its_path_in_the_launchers_folder_environment_and_streams) {
  corvane& p = make_program();
  // The mark holds blanks, "$", backticks, ";" and "|", so any shell expansion on the way would
  // change it; it must arrive unchanged.
  scoped_env mark("RECORD_RUN_MARK", "書 $HOME `id` ;|");
  p.open_book(".", "Recorder", record_run_program());

  const auto records = record_run_log::wait_for(runs, 1);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].argv, std::vector<std::string>{record_run_program()});
  // The book must run in the canonical form of root_dir, with only its own path in argv, and with
  // fds 0 to 2 pointing at the same files as the test's.
  EXPECT_EQ(records[0].cwd, std::filesystem::canonical(root_dir).string());
  EXPECT_EQ(records[0].mark, std::optional<std::string>("書 $HOME `id` ;|"));
  for (int fd = 0; fd <= 2; ++fd) EXPECT_EQ(records[0].fd[fd], fd_target(fd)) << "fd " << fd;
  EXPECT_TRUE(boxes->boxes().empty());
}

TEST_F(open_book_launch, a_path_with_blanks_and_shell_characters_starts_that_very_file) {
  corvane& p = make_program();
  // RECORD_RUN_SLEEP_MS is set so that the process is still there to inspect in /proc; the test
  // kills it at the end.
  sleep_env = std::make_unique<scoped_env>("RECORD_RUN_SLEEP_MS", "60000");
  std::filesystem::create_directory(dir->file("my books"));
  const std::string odd = dir->file("my books/a; echo $HOME | `id` & b.run");
  book_test::copy_executable(record_run_program(), odd);
  // What a shell splitting at the blank would run instead.
  book_test::copy_executable(record_run_program(), dir->file("my"));

  p.open_book(".", "Odd", odd);

  const auto records = record_run_log::wait_for(runs, 1);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].argv, std::vector<std::string>{odd});
  // /proc/<pid>/exe must be the odd path itself, so the blank and the shell characters were not
  // interpreted.
  EXPECT_EQ(std::filesystem::read_symlink("/proc/" + std::to_string(records[0].pid) + "/exe").string(), odd);
  EXPECT_EQ(book_test::read_proc_state(records[0].pid).ppid, getpid()) << "started directly, no shell between";
  EXPECT_TRUE(boxes->boxes().empty());
  kill(static_cast<pid_t>(records[0].pid), SIGKILL);
}

// Two opens give two pids. Each must later be gone or no longer a child of the test, and no zombie
// children may remain, so finished books have to be reaped.
TEST_F(open_book_launch, opening_twice_runs_two_processes_and_none_stays_a_zombie) {
  corvane& p = make_program();
  p.open_book(".", "Recorder", record_run_program());
  p.open_book(".", "Recorder", record_run_program());
  const auto records = record_run_log::wait_for(runs, 2);
  ASSERT_EQ(records.size(), 2u);
  EXPECT_NE(records[0].pid, records[1].pid);
  for (const auto& r : records) {
    EXPECT_TRUE(book_test::eventually([&] {
      const auto state = book_test::read_proc_state(r.pid);
      return !state.exists || state.ppid != getpid();
    })) << "book " << r.pid << " was not reaped";
  }
  EXPECT_TRUE(book_test::eventually([] { return book_test::zombie_children().empty(); }));
}

// Each failing start gives exactly one error box naming the book and an errno-style text, followed
// by a forced focus on the caller.
TEST_F(open_book_launch, every_refusal_shows_the_book_and_the_system_message_then_the_focus_returns) {
  corvane& p = make_program();
  const std::string caller = caller_window();
  write_bytes(dir->file("report.pdf"), "%PDF-1.4\n");
  write_bytes(dir->file("no-interpreter"), "touch shell-ran\n");
  // owner_all makes the file executable, so its failure comes from its content and not its
  // permissions.
  std::filesystem::permissions(dir->file("no-interpreter"), std::filesystem::perms::owner_all);
  std::filesystem::create_directory(dir->file("folder"));

  struct refusal {
    const char* name;
    std::string path;
    const char* system_text;
  };
  // A folder and a plain document fail with errno 13, a script without an interpreter line fails
  // with errno 8 rather than going to a shell, an empty path fails with errno 2, and a path
  // holding a NUL fails with errno 22.
  const refusal cases[] = {
      {"書 missing", dir->file("no-such-book"), "[Errno 2] No such file or directory"},
      {"a folder", dir->file("folder"), "[Errno 13] Permission denied"},
      {"a document", dir->file("report.pdf"), "[Errno 13] Permission denied"},
      {"not a program", dir->file("no-interpreter"), "[Errno 8] Exec format error"},
      {"empty path", "", "[Errno 2] No such file or directory"},
      {"NUL in the path", record_run_program() + std::string("\0x", 2), "[Errno 22] Invalid argument"},
  };
  for (const refusal& c : cases) {
    SCOPED_TRACE(c.name);
    boxes->clear();
    book_test::clear_focus_trail();
    p.open_book(caller, c.name, c.path);
    EXPECT_EQ(boxes->boxes(),
              (std::vector<recorded_box>{
                  {"error", "錯誤", std::string("無法開啟電子書 ") + c.name + " \n 未知錯誤: " + c.system_text}}));
    EXPECT_EQ(book_test::focus_trail(), (std::vector<std::string>{"box", "focus -force .caller"}));
  }
  // The script's touch never ran and runs.txt was never created, so no case started anything.
  EXPECT_FALSE(std::filesystem::exists(dir->file("shell-ran")));
  EXPECT_FALSE(std::filesystem::exists(runs)) << "nothing was started";
}

// open_book called on a worker thread must still show its box and move the focus on the UI thread.
TEST_F(open_book_launch, from_another_thread_the_box_and_the_focus_happen_on_the_ui_thread) {
  corvane& p = make_program();
  const std::string caller = caller_window();
  std::atomic<bool> done{false};
  bool box_on_ui_thread = false;
  // Records whether the box callback ran on the UI thread, and adds "box" to the focus trail so
  // its order against the focus request can be checked.
  boxes->on_box([&](const recorded_box&) {
    box_on_ui_thread = tk::on_ui_thread();
    tk::call({"lappend", "::corvane_test_focus_trail", "box"});
  });
  std::thread scheduler([&] {
    p.open_book(caller, "Scheduled", dir->file("gone"));
    done = true;
  });
  // Events are pumped on this thread while waiting, so any work open_book hands to the UI thread
  // can run.
  ASSERT_TRUE(pump_until([&] { return done.load(); }));
  scheduler.join();
  EXPECT_TRUE(box_on_ui_thread);
  EXPECT_EQ(boxes->boxes(),
            (std::vector<recorded_box>{
                {"error", "錯誤", "無法開啟電子書 Scheduled \n 未知錯誤: [Errno 2] No such file or directory"}}));
  EXPECT_EQ(book_test::focus_trail(), (std::vector<std::string>{"box", "focus -force .caller"}));

  // A successful start from that thread shows nothing.
  boxes->clear();
  done = false;
  std::thread again([&] {
    p.open_book(caller, "Recorder", record_run_program());
    done = true;
  });
  ASSERT_TRUE(pump_until([&] { return done.load(); }));
  again.join();
  EXPECT_EQ(record_run_log::wait_for(runs, 1).size(), 1u);
  EXPECT_TRUE(boxes->boxes().empty());
}

}  // namespace
