// A weekly and a one-time schedule typed into the real program's schedule
// editor for the coming minute of the real clock, and both firing then: each
// shows its notice window "排程" and starts the book (tests/programs/
// record_run), which records the start.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>

#include <fmt/format.h>

#include "books/config_text.h"
#include "e2e/desktop_driver.h"
#include "platform/record_run_log.h"
#include "support/program_runner.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace e2e;
using clock_type = std::chrono::system_clock;

namespace {

// The book the tests register: it records each of its starts.
const std::string recording_book = std::string(CORVANE_TEST_PROGRAMS) + "/record_run";

// config.ini with one book, `name`, whose every start is recorded; returns
// the file the starts are recorded in.
std::string register_recording_book(const temp_dir& d, const std::string& name) {
  const std::string runs = d.file("runs.txt");
  setenv("RECORD_RUN_OUT", runs.c_str(), 1);
  write_bytes(d.file("config.ini"),
              books::append_line(books::default_config_text(), books::book_line(name, recording_book)));
  return runs;
}

std::tm local(clock_type::time_point t) {
  const std::time_t s = clock_type::to_time_t(t);
  std::tm tm{};
  localtime_r(&s, &tm);
  return tm;
}

// The program started in a folder of its own with one recording book, its
// schedule editor open and the book's row selected.
struct editor_session {
  temp_dir folder;
  std::string runs;
  running_program program;
  x_window editor;
  editor_parts parts;

  explicit editor_session(const std::string& book)
      : runs(register_recording_book(folder, book)), program(folder.path(), {CORVANE_BINARY}) {}
};

// Starts a fresh session in `s` (ending the one before); a fatal failure when
// the editor does not open.
void open_editor(std::optional<editor_session>& s, const std::string& book) {
  s.emplace(book);
  auto m = wait_for_main_window();
  ASSERT_TRUE(m) << s->program.errors();
  auto editor = open_from(m->picture_buttons[schedule], "排程");
  ASSERT_TRUE(editor) << s->program.errors();
  auto e = find_editor_parts(*editor);
  ASSERT_TRUE(e) << "the schedule editor lacks its list, entries or button";
  s->editor = *editor;
  s->parts = *e;
  click_at(e->list.x + 40, e->list.y + 10);  // the book's row
}

// Each case needs its steps done before a minute of the real clock begins.
// A machine too slow for that minute gets one more try, from a fresh start,
// for a later minute with more room.
constexpr int tries = 2;

TEST(schedule_e2e, a_weekly_and_a_one_time_schedule_added_in_the_editor_open_the_book_in_their_minute) {
  const std::string name = "排程書";
  std::optional<editor_session> s;
  clock_type::time_point target;
  std::tm t{};
  int iso_weekday = 0;
  std::set<unsigned long> seen;
  for (int attempt = 1;; ++attempt) {
    ASSERT_NO_FATAL_FAILURE(open_editor(s, name));
    auto& p = s->program;
    auto& e = s->parts;
    // The first minute that starts at least this long from now leaves time
    // for both additions and their scheduler restarts before it comes.
    const auto room = attempt == 1 ? 20s : 45s;
    target = std::chrono::floor<std::chrono::minutes>(clock_type::now() + room) + 1min;
    t = local(target);
    iso_weekday = t.tm_wday == 0 ? 7 : t.tm_wday;
    const std::string weekly = fmt::format("{}:{}:{}", iso_weekday, t.tm_hour, t.tm_min);
    const std::string once =
        fmt::format("{}:{}:{}:{}:{}", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min);

    // Weekly: "W:H:M" in the first entry. The entries are wider than their
    // frame, so clicks go to their visible part.
    click(e.weekly_entry, e.info_frame);
    type_into(s->editor, weekly);
    screenshot("schedule_editor_weekly");
    click(e.add_button, e.info_frame);
    seen.clear();
    // Each addition is confirmed, then its restart announced.
    bool added = answer_box("資訊", seen, "schedule_added_box") && answer_box("資訊", seen);

    // One time: "Y:M:D:H:M" in the second entry (clicking it empties the first).
    if (added) {
      click(e.once_entry, e.info_frame);
      type_into(s->editor, once);
      click(e.add_button, e.info_frame);
      added = answer_box("資訊", seen) && answer_box("資訊", seen);
    }
    if (added && clock_type::now() < target) break;
    // Past its minute the one-time entry is refused, rightly; anything else
    // missing is a fault.
    ASSERT_GE(clock_type::now(), target) << "an addition was not confirmed\n" << p.output() << p.errors();
    ASSERT_LT(attempt, tries) << "the additions took until their minute itself " << tries << " times";
  }
  auto& p = s->program;
  const std::string& runs = s->runs;
  EXPECT_TRUE(find_windows("錯誤", true).empty()) << p.output();

  const std::string weekly_time = fmt::format("FORMAT-A=Week:{}Hour:{}Min:{}", iso_weekday, t.tm_hour, t.tm_min);
  const std::string once_time = fmt::format("FORMAT-B={:04}-{:02}-{:02} {:02}:{:02}", t.tm_year + 1900,
                                            t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min);
  std::string expected = books::append_line(books::default_config_text(), books::book_line(name, recording_book));
  expected = books::append_line(expected, "AutoOpen>[" + name + "]~[" + weekly_time + "]");
  expected = books::append_line(expected, "AutoOpen>[" + name + "]~[" + once_time + "]");
  EXPECT_EQ(read_bytes(s->folder.file("config.ini")), expected);

  // Until the minute has come and gone: the notice windows and the runs.
  std::set<unsigned long> notices{s->editor.id};
  bool opened_early = false;
  std::vector<record_run_log::run_record> records;
  const auto until = target + 40s;
  while (clock_type::now() < until) {
    records = record_run_log::read(runs);
    if (!records.empty() && clock_type::now() < target) opened_early = true;
    for (const auto& w : shown_windows("排程"))
      if (notices.insert(w.id).second && notices.size() == 2) screenshot("notice");
    if (records.size() >= 2 && notices.size() >= 3) break;
    std::this_thread::sleep_for(100ms);
  }
  EXPECT_FALSE(opened_early) << "a book was opened before its minute";
  ASSERT_EQ(records.size(), 2u) << "the schedules did not both open the book\n" << p.output() << p.errors();
  for (const auto& r : records) EXPECT_EQ(r.argv, std::vector<std::string>{recording_book});
  EXPECT_EQ(notices.size(), 3u) << "expected one notice window per opening";

  // The console writes its lines out shortly after they are made, so the
  // last of them may still be on its way when the book has started.
  const std::vector<std::string> lines{"Time : " + weekly_time + "\n", "Time : " + once_time + "\n",
                                       "執行 " + name + " (每週排程)\n", "執行 " + name + " (指定時間)\n"};
  std::string out;
  eventually([&] {
    out = p.output();
    return std::all_of(lines.begin(), lines.end(), [&](const auto& l) { return out.find(l) != std::string::npos; });
  }, 10s);
  for (const auto& l : lines) EXPECT_NE(out.find(l), std::string::npos) << l << "\n" << out;
  // The notices close by themselves; the editor stays.
  EXPECT_TRUE(eventually([&] { return shown_windows("排程").size() == 1; }, 20s));
  EXPECT_FALSE(gone(s->editor.id));
  EXPECT_TRUE(p.running());
}

// The case of a user who types a one-time entry for the next minute a few
// seconds before it and leaves the confirmation box open past its second 0:
// the restart that follows the box comes after that second 0, and the entry
// still opens its book, once, at once.
TEST(schedule_e2e, an_entry_confirmed_just_before_its_minute_opens_though_the_restart_comes_after_it) {
  const std::string name = "晚到書";
  std::optional<editor_session> s;
  clock_type::time_point target;
  std::set<unsigned long> seen;
  std::optional<x_window> confirmation;
  for (int attempt = 1;; ++attempt) {
    ASSERT_NO_FATAL_FAILURE(open_editor(s, name));
    auto& p = s->program;
    click(s->parts.once_entry, s->parts.info_frame);

    // Typed ahead; added a few seconds before the minute.
    const auto lead = attempt == 1 ? 5s : 15s;
    target = std::chrono::floor<std::chrono::minutes>(clock_type::now() + lead + 5s) + 1min;
    const std::tm t = local(target);
    type_into(s->editor,
              fmt::format("{}:{}:{}:{}:{}", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min));
    std::this_thread::sleep_until(target - lead);
    click(s->parts.add_button, s->parts.info_frame);
    seen.clear();
    confirmation = wait_for_new("資訊", seen, "Dialog", lead + 20s);
    if (confirmation && clock_type::now() < target) break;
    // Past its minute the entry is refused, rightly.
    ASSERT_GE(clock_type::now(), target) << "no confirmation\n" << p.output() << p.errors();
    ASSERT_LT(attempt, tries) << "the confirmation came after the minute " << tries << " times";
  }
  auto& p = s->program;
  const std::string& runs = s->runs;

  // The box is closed one second after second 0; the restart's wait follows.
  std::this_thread::sleep_until(target + 1s);
  press_key(*confirmation, "Return");
  ASSERT_TRUE(answer_box("資訊", seen)) << "no restart box\n" << p.output();
  const auto restarted = clock_type::now();
  EXPECT_GT(restarted, target + 2s);

  std::vector<record_run_log::run_record> records;
  eventually([&] { return !(records = record_run_log::read(runs)).empty(); }, 20s);
  ASSERT_EQ(records.size(), 1u) << "the book did not open\n" << p.output() << p.errors();
  EXPECT_LT(clock_type::now(), restarted + 10s) << "it opened late";
  std::this_thread::sleep_for(5s);
  EXPECT_EQ(record_run_log::read(runs).size(), 1u) << "it opened twice";
  EXPECT_NE(p.output().find("執行 " + name + " (指定時間)\n"), std::string::npos) << p.output();
}

}  // namespace
