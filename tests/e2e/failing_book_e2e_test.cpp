// A scheduled book that cannot be started shows its error box, and the watch
// goes on at once: books due in the next minute open in that minute while the
// box is still open. The books are small scripts that write the time they ran.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>

#include <fmt/format.h>

#include "books/config_text.h"
#include "e2e/desktop_driver.h"
#include "support/program_runner.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace e2e;
using clock_type = std::chrono::system_clock;

namespace {

// A book that appends the moment it ran (seconds since the epoch) to a file.
std::string time_writing_book(const temp_dir& d, const std::string& name) {
  const std::string path = d.file(name + ".sh");
  std::ofstream(path) << "#!/bin/sh\ndate +%s >> \"" << d.file(name + ".ran") << "\"\n";
  fs::permissions(path, fs::perms::owner_all);
  return path;
}

// The moments a book ran, in seconds since the epoch.
std::vector<long> runs_of(const temp_dir& d, const std::string& name) {
  std::ifstream in(d.file(name + ".ran"));
  std::vector<long> moments;
  for (long t; in >> t;) moments.push_back(t);
  return moments;
}

std::tm local(clock_type::time_point t) {
  const std::time_t s = clock_type::to_time_t(t);
  std::tm tm{};
  localtime_r(&s, &tm);
  return tm;
}

std::string one_time_line(const std::string& book, clock_type::time_point t) {
  const std::tm m = local(t);
  return fmt::format("AutoOpen>[{}]~[FORMAT-B={:04}-{:02}-{:02} {:02}:{:02}]", book, m.tm_year + 1900,
                     m.tm_mon + 1, m.tm_mday, m.tm_hour, m.tm_min);
}

std::string weekly_line(const std::string& book, clock_type::time_point t) {
  const std::tm m = local(t);
  return fmt::format("AutoOpen>[{}]~[FORMAT-A=Week:{}Hour:{}Min:{}]", book, m.tm_wday == 0 ? 7 : m.tm_wday,
                     m.tm_hour, m.tm_min);
}

TEST(failing_book_e2e, the_error_box_stays_open_while_the_next_minute_books_open_on_time) {
  temp_dir d;
  const std::string broken = d.file("notes.txt");  // a text file, not a program
  std::ofstream(broken) << "not a book\n";
  const std::string weekly_book = time_writing_book(d, "weekly");
  const std::string once_book = time_writing_book(d, "once");

  // The failing book's minute starts at least 15 seconds from now, the good
  // books' minute right after it.
  const auto failing_minute = std::chrono::floor<std::chrono::minutes>(clock_type::now() + 15s) + 1min;
  const auto good_minute = failing_minute + 1min;
  std::string text(books::default_config_text());
  text = books::append_line(text, books::book_line("筆記", broken));
  text = books::append_line(text, books::book_line("每週書", weekly_book));
  text = books::append_line(text, books::book_line("單次書", once_book));
  text = books::append_line(text, one_time_line("筆記", failing_minute));
  text = books::append_line(text, weekly_line("每週書", good_minute));
  text = books::append_line(text, one_time_line("單次書", good_minute));
  write_bytes(d.file("config.ini"), text);

  running_program p(d.path(), {CORVANE_BINARY, "--background"});
  // Its output file comes with the process, a moment after the start.
  ASSERT_TRUE(eventually(
      [&] { return fs::exists(d.file("corvane.out")) && p.output().find("開始監控排程") != std::string::npos; },
      30s));

  // The failing book's box comes in its minute, and nobody closes it.
  const auto box = wait_for_shown(
      "錯誤", "", std::chrono::duration_cast<std::chrono::milliseconds>(failing_minute - clock_type::now() + 20s));
  ASSERT_TRUE(box) << "no error box for the book that cannot start\n" << p.output() << p.errors();
  EXPECT_GE(clock_type::now(), failing_minute);

  const auto until = good_minute + 40s;
  while (clock_type::now() < until && (runs_of(d, "weekly").empty() || runs_of(d, "once").empty()))
    std::this_thread::sleep_for(200ms);
  screenshot("failing_book_box_open");

  const long good_start = std::chrono::duration_cast<std::chrono::seconds>(good_minute.time_since_epoch()).count();
  for (const std::string book : {"weekly", "once"}) {
    SCOPED_TRACE(book);
    const std::vector<long> moments = runs_of(d, book);
    ASSERT_EQ(moments.size(), 1u) << p.output();
    // In its minute, behind at most a few notice windows of 3 seconds.
    EXPECT_GE(moments[0], good_start);
    EXPECT_LT(moments[0], good_start + 15) << "opened " << moments[0] - good_start << " s into the minute";
  }
  EXPECT_FALSE(gone(box->id)) << "the error box should still be waiting for the user";
  EXPECT_TRUE(p.running());
  const std::string out = p.output();
  EXPECT_NE(out.find("執行 筆記 (指定時間)\n"), std::string::npos) << out;
  EXPECT_NE(out.find("執行 每週書 (每週排程)\n"), std::string::npos) << out;
  EXPECT_NE(out.find("執行 單次書 (指定時間)\n"), std::string::npos) << out;
}

}  // namespace
