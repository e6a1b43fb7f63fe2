// The scheduler thread wired to the program: notice window, book start,
// restarts. Time is simulated, so minutes pass in an instant.
#include "scheduler/scheduler_thread.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "corvane.h"
#include "scheduler/local_time.h"
#include "scheduler/sim_clock.h"
#include "support/gui_fixture.h"
#include "tk/call.h"
#include "tk/ui_thread.h"

namespace {

using namespace std::chrono_literals;
using scheduler::make_local_time;
using scheduler_testing::sim_clock;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// 28 April 2024 is a Sunday (ISO weekday 7).
scheduler::local_time sunday(int hour, int minute, int second) {
  return make_local_time(2024, 4, 28, hour, minute, second);
}

int count_of(const std::string& text, const std::string& needle) {
  int n = 0;
  for (std::size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++n;
  return n;
}

// A notice window as seen while it was up: its title and its widgets.
struct notice_view {
  std::string title;
  std::vector<std::string> labels;  // "text@row,column" per label
  bool operator==(const notice_view&) const = default;
};

std::ostream& operator<<(std::ostream& os, const notice_view& v) {
  os << "{" << v.title;
  for (const auto& l : v.labels) os << " | " << l;
  return os << "}";
}

// Toplevels of the main window titled "排程" (UI thread only).
std::vector<notice_view> notices_on_screen() {
  std::vector<notice_view> found;
  for (const std::string& w : tk::split_list(tk::call({"winfo", "children", "."}))) {
    if (tk::call({"winfo", "class", w}) != "Toplevel") continue;
    notice_view v{tk::call({"wm", "title", w}), {}};
    if (v.title != "排程") continue;
    for (const std::string& c : tk::split_list(tk::call({"winfo", "children", w}))) {
      if (tk::call({"winfo", "class", c}) != "Label") continue;
      const std::vector<std::string> info = tk::split_list(tk::call({"grid", "info", c}));
      std::string row = "?", column = "?";
      for (std::size_t i = 0; i + 1 < info.size(); i += 2) {
        if (info[i] == "-row") row = info[i + 1];
        if (info[i] == "-column") column = info[i + 1];
      }
      v.labels.push_back(tk::call({c, "cget", "-text"}) + "@" + row + "," + column);
    }
    found.push_back(v);
  }
  return found;
}

notice_view notice_for(const std::string& book) { return {"排程", {"正在打開電子書 " + book + "@0,0"}}; }

class scheduler_thread_test : public gui_test {
 protected:
  void SetUp() override {
    gui_test::SetUp();
    ASSERT_EQ(scheduler::scheduler_thread::running_count(), 0);
    copy_assets({"Corvane.ico"});
    runs_file = dir->file("runs.txt");
    setenv("RECORD_RUN_OUT", runs_file.c_str(), 1);
    book_a = dir->file("book_a");
    book_b = dir->file("book_b");
    namespace fs = std::filesystem;
    for (const std::string& copy : {book_a, book_b}) {
      fs::copy_file(std::string(CORVANE_TEST_PROGRAMS) + "/record_run", copy);
      fs::permissions(copy, fs::perms::owner_all);
    }

    make_program();
    program->set_books(book_lists{{"MyBook", "Other"}, {book_a, book_b}});
    use_clock(sunday(14, 4, 58));
    ::testing::internal::CaptureStdout();
    capturing = true;
  }

  void TearDown() override {
    stop_every_thread();
    if (capturing) captured += ::testing::internal::GetCapturedStdout();
    // Failure reports went to the captured output too.
    if (HasFailure()) std::fprintf(stderr, "---- standard output of the test ----\n%s\n", captured.c_str());
    unsetenv("RECORD_RUN_OUT");
    gui_test::TearDown();
  }

  void use_clock(const scheduler::local_time& start) {
    clock = std::make_shared<sim_clock>(start);
    // While a book's notice window should be up (its 3-second wait), look at
    // what the screen shows.
    clock->on_sleep = [this](std::chrono::milliseconds d) {
      if (d != 3s) return;
      auto seen = tk::invoke_on_ui([] { return notices_on_screen(); });
      std::lock_guard<std::mutex> g(seen_lock);
      seen_during_waits.push_back(seen);
    };
    program->scheduler_clock = clock;
  }

  // What main does: make the thread, store it, start it.
  std::shared_ptr<scheduler::scheduler_thread> start_scheduler() {
    program->auto_book_thread.replace_and_start(program->create_auto_book_thread_var());
    known.push_back(program->auto_book_thread.get());
    return known.back();
  }

  void stop_every_thread() {
    if (!program) return;
    if (const auto current = program->auto_book_thread.get()) known.push_back(current);
    for (const auto& t : known) t->stop.request_stop();
    clock->lift_hold();
    EXPECT_TRUE(pump_until([] { return scheduler::scheduler_thread::running_count() == 0; }));
  }

  bool all_threads_parked() {
    const int running = scheduler::scheduler_thread::running_count();
    return running > 0 && clock->parked() == running;
  }

  std::string console() {
    capturing = false;
    const std::string out = ::testing::internal::GetCapturedStdout();
    captured += out;
    return out;
  }

  std::vector<std::vector<notice_view>> seen() {
    std::lock_guard<std::mutex> g(seen_lock);
    return seen_during_waits;
  }

  // argv[0] of every start recorded so far.
  std::vector<std::string> runs() {
    std::ifstream in(runs_file);
    std::vector<std::string> started;
    for (std::string line; std::getline(in, line);)
      if (line.rfind("argv[0]=", 0) == 0) started.push_back(line.substr(8));
    return started;
  }
  std::vector<std::string> runs_when(std::size_t count) {
    pump_until([&] { return runs().size() >= count; });
    return runs();
  }

  std::shared_ptr<sim_clock> clock;
  std::string runs_file, book_a, book_b;
  std::vector<std::shared_ptr<scheduler::scheduler_thread>> known;
  std::mutex seen_lock;
  std::vector<std::vector<notice_view>> seen_during_waits;
  bool capturing = false;
  std::string captured;
};

TEST_F(scheduler_thread_test, weekly_entry_opens_its_book_once_in_its_minute) {
  program->set_auto_open_list({"AutoOpen>[MyBook]~[FORMAT-A=Week:7Hour:14Min:5]"});
  clock->hold_at(sunday(14, 7, 0));

  auto fresh = program->create_auto_book_thread_var();
  EXPECT_FALSE(fresh->started());
  start_scheduler();
  ASSERT_TRUE(pump_until([&] { return all_threads_parked(); }));

  const std::string out = console();
  EXPECT_EQ(count_of(out, "[排程] 參數解析完畢。 開始監控排程...\n"), 1);
  EXPECT_EQ(count_of(out, "執行 MyBook (每週排程)\n"), 1) << out;
  EXPECT_EQ(count_of(out, "警告"), 0) << out;
  // The notice window was up, alone, while the book started, and is gone now.
  EXPECT_THAT(seen(), ElementsAre(ElementsAre(notice_for("MyBook"))));
  EXPECT_THAT(notices_on_screen(), IsEmpty());
  EXPECT_THAT(runs_when(1), ElementsAre(book_a));
}

TEST_F(scheduler_thread_test, restarts_neither_repeat_nor_miss_an_opening) {
  program->set_auto_open_list({"AutoOpen>[MyBook]~[FORMAT-A=Week:7Hour:14Min:5]"});
  clock->hold_at(sunday(14, 5, 10));
  const auto first = start_scheduler();
  ASSERT_TRUE(pump_until([&] { return all_threads_parked() && seen().size() == 1; }));

  // A restart in the minute in which the weekly entry opened: not again.
  program->reset_auto_book_thread();
  const auto second = program->auto_book_thread.get();
  known.push_back(second);
  ASSERT_NE(second, first);
  EXPECT_FALSE(program->stop_auto_book_thread_flag.is_set());
  EXPECT_TRUE(first->stop.stop_requested());
  clock->hold_at(sunday(14, 5, 59));
  ASSERT_TRUE(pump_until([&] { return first->finished() && all_threads_parked(); }));
  EXPECT_EQ(scheduler::scheduler_thread::running_count(), 1);

  // A one-time entry for 14:06 is added (as the editor adds it) while the
  // second thread watches, and the next restart's 2-second wait spans its
  // second 0: the third thread opens it once.
  const std::string added = "AutoOpen>[Other]~[FORMAT-B=2024-04-28 14:06]";
  std::vector<std::string> lines = *program->auto_open_list();
  lines.push_back(added);
  program->set_auto_open_list(lines);
  scheduler::watch_new_line(*program, added);
  program->reset_auto_book_thread();
  known.push_back(program->auto_book_thread.get());
  EXPECT_EQ(scheduler::to_string(clock->now()).substr(11, 5), "14:06");
  clock->hold_at(sunday(14, 8, 0));
  ASSERT_TRUE(pump_until([&] { return second->finished() && all_threads_parked(); }));

  EXPECT_THAT(boxes->boxes(), ElementsAre(recorded_box{"info", "資訊", "排程已重新啟動!"},
                                          recorded_box{"info", "資訊", "排程已重新啟動!"}));
  const std::string out = console();
  EXPECT_EQ(count_of(out, "執行 MyBook (每週排程)\n"), 1) << out;
  EXPECT_EQ(count_of(out, "執行 Other (指定時間)\n"), 1) << out;
  EXPECT_EQ(count_of(out, "[排程] 參數解析完畢。 開始監控排程...\n"), 3);
  EXPECT_THAT(runs_when(2), ElementsAre(book_a, book_b));
  EXPECT_THAT(notices_on_screen(), IsEmpty());
}

TEST_F(scheduler_thread_test, a_book_that_cannot_start_keeps_its_box_open_while_the_next_ones_open) {
  const std::string broken = dir->file("broken.txt");
  std::ofstream(broken) << "not a program\n";
  program->set_books(book_lists{{"MyBook", "Other", "Broken"}, {book_a, book_b, broken}});
  program->set_auto_open_list({"AutoOpen>[Broken]~[FORMAT-B=2024-04-28 14:05]",
                               "AutoOpen>[MyBook]~[FORMAT-A=Week:7Hour:14Min:6]",
                               "AutoOpen>[Other]~[FORMAT-B=2024-04-28 14:06]"});
  // The error box stays open, as a user away from the screen leaves it, until
  // both later books have started (or 20 seconds have passed).
  std::atomic<bool> box_was_open_for_both{false};
  boxes->on_box([&](const recorded_box& box) {
    if (box.kind != "error") return;
    box_was_open_for_both = pump_until([&] { return runs().size() >= 2; }, 20s);
  });
  clock->hold_at(sunday(14, 8, 0));
  start_scheduler();
  ASSERT_TRUE(pump_until([&] { return all_threads_parked() && boxes->boxes().size() == 1; }, 30s));

  EXPECT_TRUE(box_was_open_for_both);
  ASSERT_EQ(boxes->boxes().size(), 1u);
  EXPECT_EQ(boxes->boxes()[0].kind, "error");
  EXPECT_EQ(boxes->boxes()[0].title, "錯誤");
  EXPECT_EQ(boxes->boxes()[0].text.rfind("無法開啟電子書 Broken \n 未知錯誤: ", 0), 0u) << boxes->boxes()[0].text;
  const std::string out = console();
  EXPECT_NE(out.find("執行 Broken (指定時間)\n執行 MyBook (每週排程)\n執行 Other (指定時間)\n"), std::string::npos)
      << out;
  EXPECT_EQ(count_of(out, "執行 "), 3) << out;
  EXPECT_THAT(runs_when(2), ElementsAre(book_a, book_b));
  EXPECT_THAT(notices_on_screen(), IsEmpty());
}

// An opening waits for the UI thread, which is busy elsewhere (here: not
// serviced at all). The watch does not wait with it: its passes go on up to
// the hold, and the entry of the next minute is taken on its time; both open,
// in order, once the UI thread serves them.
TEST_F(scheduler_thread_test, a_slow_opening_does_not_hold_back_the_watch) {
  program->set_auto_open_list({"AutoOpen>[MyBook]~[FORMAT-A=Week:7Hour:14Min:5]",
                               "AutoOpen>[Other]~[FORMAT-B=2024-04-28 14:06]"});
  clock->hold_at(sunday(14, 6, 30));
  start_scheduler();
  // Two bodies run (the watch and the opening worker); only the watch parks.
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (clock->parked() < 1 && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(10ms);
  EXPECT_EQ(clock->parked(), 1) << "the watch waited for the opening";
  EXPECT_EQ(scheduler::scheduler_thread::running_count(), 2);
  EXPECT_TRUE(seen().empty());

  ASSERT_TRUE(pump_until([&] { return all_threads_parked() && seen().size() == 2; }));
  const std::string out = console();
  EXPECT_NE(out.find("執行 MyBook (每週排程)\n執行 Other (指定時間)\n"), std::string::npos) << out;
  EXPECT_EQ(count_of(out, "執行 "), 2) << out;
  EXPECT_THAT(seen(), ElementsAre(ElementsAre(notice_for("MyBook")), ElementsAre(notice_for("Other"))));
  EXPECT_THAT(runs_when(2), ElementsAre(book_a, book_b));
}

TEST_F(scheduler_thread_test, one_time_entries_of_the_same_minute_open_one_after_the_other) {
  program->set_auto_open_list({"AutoOpen>[MyBook]~[FORMAT-B=2024-04-28 14:05]",
                               "AutoOpen>[Other]~[FORMAT-B=2024-04-28 14:05]"});
  clock->hold_at(sunday(14, 8, 0));
  start_scheduler();
  ASSERT_TRUE(pump_until([&] { return all_threads_parked(); }));

  const std::string out = console();
  EXPECT_NE(out.find("執行 MyBook (指定時間)\n執行 Other (指定時間)\n"), std::string::npos) << out;
  EXPECT_EQ(count_of(out, "執行 "), 2) << out;
  // Each had its own notice window, one at a time.
  EXPECT_THAT(seen(), ElementsAre(ElementsAre(notice_for("MyBook")), ElementsAre(notice_for("Other"))));
  EXPECT_THAT(runs_when(2), ElementsAre(book_a, book_b));
  EXPECT_THAT(notices_on_screen(), IsEmpty());
}

TEST_F(scheduler_thread_test, one_time_entry_fires_when_its_second_zero_fell_between_two_passes) {
  // The weekly opening at 14:04:58 takes 3 seconds, so no pass reads 14:05:00.
  program->set_auto_open_list({"AutoOpen>[MyBook]~[FORMAT-A=Week:7Hour:14Min:4]",
                               "AutoOpen>[Other]~[FORMAT-B=2024-04-28 14:05]"});
  clock->hold_at(sunday(14, 8, 0));
  start_scheduler();
  ASSERT_TRUE(pump_until([&] { return all_threads_parked(); }));

  const std::string out = console();
  EXPECT_NE(out.find("執行 MyBook (每週排程)\n執行 Other (指定時間)\n"), std::string::npos) << out;
  EXPECT_EQ(count_of(out, "執行 "), 2) << out;
  EXPECT_THAT(runs_when(2), ElementsAre(book_a, book_b));
}

TEST_F(scheduler_thread_test, entries_whose_time_has_passed_never_fire) {
  use_clock(sunday(14, 4, 30));
  program->set_auto_open_list({
      "AutoOpen>[MyBook]~[FORMAT-B=2024-04-28 14:04]",  // its second 0 was before the start
      "AutoOpen>[MyBook]~[FORMAT-B=2024-04-27 14:05]",  // yesterday
      "AutoOpen>[Other]~[FORMAT-B=2023-04-28 14:05]",   // a year ago
      "AutoOpen>[Other]~[FORMAT-A=Week:7Hour:14Min:3]",  // earlier today
  });
  clock->hold_at(make_local_time(2024, 4, 29, 0, 0, 0));
  start_scheduler();
  ASSERT_TRUE(pump_until([&] { return all_threads_parked(); }, 60s));

  const std::string out = console();
  EXPECT_EQ(count_of(out, "[排程] 參數解析完畢。 開始監控排程...\n"), 1);
  EXPECT_EQ(count_of(out, "執行 "), 0) << out;
  EXPECT_THAT(seen(), IsEmpty());
  EXPECT_FALSE(std::filesystem::exists(runs_file));
}

struct missing_book_case {
  const char* name;
  std::vector<std::string> lines;
  std::string gone_line;
  std::string present_line;
};

void PrintTo(const missing_book_case& c, std::ostream* os) { *os << c.name; }

class missing_book_test : public scheduler_thread_test,
                          public ::testing::WithParamInterface<missing_book_case> {};

TEST_P(missing_book_test, missing_book_does_not_keep_the_next_entry_from_opening) {
  program->set_auto_open_list(GetParam().lines);
  clock->hold_at(sunday(14, 7, 0));
  start_scheduler();
  ASSERT_TRUE(pump_until([&] { return all_threads_parked(); }));

  const std::string out = console();
  EXPECT_GE(count_of(out, GetParam().gone_line), 1) << out;
  EXPECT_GE(count_of(out, "警告: 排程未知原因重置'Gone' is not in the book list\n"), 1) << out;
  EXPECT_EQ(count_of(out, "警告: "), count_of(out, GetParam().gone_line)) << out;
  EXPECT_EQ(count_of(out, GetParam().present_line), 1) << out;
  // The missing book's notice closed at once: only the other one was up while
  // its book started, and none is left.
  EXPECT_THAT(seen(), ElementsAre(ElementsAre(notice_for("MyBook"))));
  EXPECT_THAT(notices_on_screen(), IsEmpty());
  EXPECT_THAT(runs_when(1), ElementsAre(book_a));
}

INSTANTIATE_TEST_SUITE_P(
    kinds, missing_book_test,
    ::testing::Values(
        missing_book_case{"weekly",
                          {"AutoOpen>[Gone]~[FORMAT-A=Week:7Hour:14Min:5]",
                           "AutoOpen>[MyBook]~[FORMAT-A=Week:7Hour:14Min:5]"},
                          "執行 Gone (每週排程)\n",
                          "執行 MyBook (每週排程)\n"},
        missing_book_case{"one_time",
                          {"AutoOpen>[Gone]~[FORMAT-B=2024-04-28 14:05]",
                           "AutoOpen>[MyBook]~[FORMAT-B=2024-04-28 14:05]"},
                          "執行 Gone (指定時間)\n",
                          "執行 MyBook (指定時間)\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(scheduler_thread_test, overlapping_restarts_leave_one_thread_running) {
  clock->hold_at(sunday(14, 5, 0));
  const auto first = start_scheduler();
  ASSERT_TRUE(pump_until([&] { return all_threads_parked(); }));

  // The tray menu and a window's button, at the same time.
  std::atomic<int> done{0};
  auto restart = [&] {
    clock->mark_this_thread_free();
    program->reset_auto_book_thread();
    clock->unmark_this_thread();
    ++done;
  };
  std::thread tray(restart), button(restart);
  const bool returned = pump_until([&] { return done == 2; });
  tray.join();
  button.join();
  ASSERT_TRUE(returned);
  ASSERT_TRUE(pump_until([&] { return all_threads_parked(); }));
  const auto survivor = program->auto_book_thread.get();
  known.push_back(survivor);
  EXPECT_NE(survivor, first);
  EXPECT_TRUE(first->stop.stop_requested());
  EXPECT_FALSE(survivor->stop.stop_requested());
  EXPECT_THAT(boxes->boxes(), ElementsAre(recorded_box{"info", "資訊", "排程已重新啟動!"},
                                          recorded_box{"info", "資訊", "排程已重新啟動!"}));

  // Let every thread move on: only the stored one keeps running.
  clock->hold_at(sunday(14, 6, 0));
  ASSERT_TRUE(pump_until([&] { return scheduler::scheduler_thread::running_count() == 1 && all_threads_parked(); }))
      << "running " << scheduler::scheduler_thread::running_count() << ", parked " << clock->parked()
      << ", first finished " << first->finished() << ", survivor finished " << survivor->finished()
      << ", now " << scheduler::to_string(clock->now());
  EXPECT_TRUE(first->finished());
  EXPECT_FALSE(survivor->finished());
  EXPECT_EQ(count_of(console(), "[排程] 參數解析完畢。 開始監控排程...\n"), 3);
}

TEST_F(scheduler_thread_test, empty_schedule_gives_a_thread_that_only_runs_passes) {
  clock->hold_at(sunday(14, 6, 0));
  const auto thread = start_scheduler();
  ASSERT_TRUE(pump_until([&] { return all_threads_parked(); }));
  EXPECT_EQ(console(), "[排程] 參數解析完畢。 開始監控排程...\n");
  EXPECT_FALSE(thread->finished());

  // Stopping it through its own request ends it at its next stop test.
  thread->stop.request_stop();
  clock->lift_hold();
  EXPECT_TRUE(thread->wait_finished(10s));
}

TEST_F(scheduler_thread_test, stop_flag_set_while_a_thread_runs_ends_it) {
  clock->hold_at(sunday(14, 6, 0));
  const auto thread = start_scheduler();
  ASSERT_TRUE(pump_until([&] { return all_threads_parked(); }));
  program->stop_auto_book_thread_flag.set();
  clock->lift_hold();
  EXPECT_TRUE(thread->wait_finished(10s));
  program->stop_auto_book_thread_flag.clear();
}

}  // namespace
