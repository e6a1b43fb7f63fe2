// A book registered by hand in the add/delete window of the real program and
// then started from the open-book window: clicks, typed text, message boxes
// answered with the keyboard, and the book (tests/programs/record_run)
// recording how it was started.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "books/config_text.h"
#include "e2e/desktop_driver.h"
#include "platform/record_run_log.h"
#include "support/program_runner.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace e2e;

namespace {

// The add/delete window's parts that a user types into and presses.
struct add_delete_parts {
  x_window name_box, path_box, add_button;
};

// The list stands at the left; the right column holds, top to bottom, the
// name heading, the name box, the path heading, the path box, the notice and
// the add button (the delete button follows when the window has room for it).
std::optional<add_delete_parts> find_add_delete_parts(const x_window& window) {
  auto parts = windows_of(widgets_of(window));
  if (parts.empty()) return std::nullopt;
  const x_window list = *std::max_element(parts.begin(), parts.end(), [](const auto& a, const auto& b) {
    return a.height < b.height;
  });
  std::vector<x_window> right;
  for (const auto& p : parts)
    if (p.x >= list.x + list.width) right.push_back(p);
  right = sorted_by_y(right);
  if (right.size() < 6) return std::nullopt;
  return add_delete_parts{right[1], right[3], right[5]};
}

// The open-book window: the list on top, below it the selection label, the
// open button and the count label, left to right.
struct open_book_parts {
  x_window list, open_button;
};

std::optional<open_book_parts> find_open_book_parts(const x_window& window) {
  auto parts = sorted_by_y(windows_of(widgets_of(window)));
  if (parts.size() != 4) return std::nullopt;
  auto below = sorted_by_x({parts[1], parts[2], parts[3]});
  return open_book_parts{parts[0], below[1]};
}

// The first row of a list box.
void click_first_row(const x_window& list) { click_at(list.x + 40, list.y + 10); }

TEST(books_e2e, a_book_added_in_the_add_delete_window_starts_from_the_open_book_window) {
  temp_dir d;
  const std::string runs = d.file("runs.txt");
  setenv("RECORD_RUN_OUT", runs.c_str(), 1);
  const std::string name = "書 Record";
  const std::string path = std::string(CORVANE_TEST_PROGRAMS) + "/record_run";

  running_program p(d.path(), {CORVANE_BINARY});
  auto m = wait_for_main_window();
  ASSERT_TRUE(m) << p.errors();
  const std::string before = read_bytes(d.file("config.ini"));

  // The add/delete window: name and path typed, "立即新增!" pressed.
  auto add_window = open_from(m->picture_buttons[add_book], "新增電子書");
  ASSERT_TRUE(add_window) << p.errors();
  auto add = find_add_delete_parts(*add_window);
  ASSERT_TRUE(add) << "the add/delete window lacks its text boxes or add button";
  click(add->name_box);
  type_into(*add_window, name);
  click(add->path_box);
  type_into(*add_window, path);
  screenshot("add_delete_filled");
  click(add->add_button);

  // "電子書名稱 … 已新增到設定檔!", then "配置檔案刷新成功!".
  std::set<unsigned long> seen;
  ASSERT_TRUE(answer_box("資訊", seen, "add_delete_added_box")) << "no box after the line was written\n"
                                                                 << p.output() << p.errors();
  ASSERT_TRUE(answer_box("資訊", seen)) << "no box after the reload\n" << p.output();
  EXPECT_TRUE(find_windows("警告", true).empty());
  EXPECT_TRUE(find_windows("錯誤", true).empty());
  EXPECT_EQ(read_bytes(d.file("config.ini")), books::append_line(before, books::book_line(name, path)));
  close_window(*add_window);

  // The open-book window lists it; the row chosen and "開啟電子書" pressed.
  auto open_window = open_from(m->picture_buttons[open_book], "OpenBook");
  ASSERT_TRUE(open_window) << p.errors();
  auto open = find_open_book_parts(*open_window);
  ASSERT_TRUE(open) << "the open-book window lacks its list or button";
  click_first_row(open->list);
  click(open->open_button);

  auto records = record_run_log::wait_for(runs, 1);
  screenshot("open_book_started");
  ASSERT_EQ(records.size(), 1u) << "the book did not run\n" << p.output() << p.errors();
  EXPECT_EQ(records[0].argv, std::vector<std::string>{path});
  EXPECT_EQ(fs::canonical(records[0].cwd), fs::canonical(d.path()));
  EXPECT_TRUE(find_windows("錯誤", true).empty());
  EXPECT_TRUE(open_window && !gone(open_window->id)) << "the open-book window closed after the start";
  EXPECT_TRUE(p.running());
}

}  // namespace
