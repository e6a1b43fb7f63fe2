// Values that config.ini could not give back, tried on the real program the
// way a user meets them: a background picture in a folder named "a>b", a book
// path in a folder "Books {2023}", and a quick search over folders named
// "{brace}", "a>b" and "back\slash". The refused ones get a warning and leave
// the file as it was (so later starts still work); the backslash folder is
// an ordinary name on Linux: it is registered byte for byte, opens, and is
// cached under its own name.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "books/config_text.h"
#include "e2e/desktop_driver.h"
#include "platform/child_processes.h"
#include "platform/record_run_log.h"
#include "support/program_runner.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace e2e;

namespace {

// Buttons are two text lines high; the first row of the settings window's
// grid holds "清理設定檔", "更換背景圖片", "重置背景", left to right.
std::optional<x_window> change_wallpaper_button(const x_window& window) {
  auto frames = widgets_of(window);
  if (frames.size() != 1) return std::nullopt;
  std::vector<x_window> buttons;
  for (const auto& w : windows_of(frames.front().kids))
    if (w.height >= 40 && w.width > 20) buttons.push_back(w);
  if (buttons.empty()) return std::nullopt;
  const int top = std::min_element(buttons.begin(), buttons.end(), [](auto& a, auto& b) { return a.y < b.y; })->y;
  std::vector<x_window> first_row;
  for (const auto& b : buttons)
    if (b.y == top) first_row.push_back(b);
  first_row = sorted_by_x(first_row);
  if (first_row.size() < 3) return std::nullopt;
  return first_row[1];
}

// Tk's open-file chooser takes a typed path in its file name entry, which
// has the focus when it opens.
bool answer_file_chooser(const std::string& path) {
  auto chooser = wait_for_shown("Open", "TkFDialog");
  if (!chooser) return false;
  type_into(*chooser, path);
  press_key(*chooser, "Return");
  return eventually([&] { return !viewable(chooser->id); }, 10s);
}

TEST(values_e2e, a_background_picture_in_a_folder_named_with_a_marker_is_refused_and_starts_keep_working) {
  temp_dir d;
  fs::create_directories(d.file("a>b"));
  fs::copy_file(fs::path(CORVANE_SOURCE_DIR) / "assets" / "IMG_0228.JPG", d.file("a>b/wall.jpg"));
  running_program p(d.path(), {CORVANE_BINARY});
  auto m = wait_for_main_window();
  ASSERT_TRUE(m) << p.errors();
  const std::string before = read_bytes(d.file("config.ini"));

  auto settings_window = open_from(m->tool_buttons[settings], "設定");
  ASSERT_TRUE(settings_window) << p.errors();
  auto button = change_wallpaper_button(*settings_window);
  ASSERT_TRUE(button) << "the settings window lacks its picture button";
  click(*button);
  ASSERT_TRUE(answer_file_chooser(d.file("a>b/wall.jpg"))) << "no file chooser";

  std::set<unsigned long> seen;
  EXPECT_TRUE(answer_box("警告", seen, "values_picture_refused")) << p.output() << p.errors();
  EXPECT_TRUE(find_windows("資訊", true).empty()) << "a success box for a refused picture";
  EXPECT_EQ(read_bytes(d.file("config.ini")), before);

  // The next start reads the file as before: no start-failure box.
  p.terminate();
  running_program again(d.path(), {CORVANE_BINARY});
  ASSERT_TRUE(wait_for_main_window()) << again.errors();
  EXPECT_TRUE(find_windows("錯誤", true).empty());
  EXPECT_TRUE(again.running());
}

TEST(values_e2e, a_book_path_with_braces_typed_in_the_add_window_is_refused) {
  temp_dir d;
  running_program p(d.path(), {CORVANE_BINARY});
  auto m = wait_for_main_window();
  ASSERT_TRUE(m) << p.errors();
  const std::string before = read_bytes(d.file("config.ini"));

  auto add_window = open_from(m->picture_buttons[add_book], "新增電子書");
  ASSERT_TRUE(add_window) << p.errors();
  auto parts = sorted_by_y(windows_of(widgets_of(*add_window)));
  // The right column: name heading, name box, path heading, path box, notice, add button.
  const x_window list = *std::max_element(parts.begin(), parts.end(), [](auto& a, auto& b) { return a.height < b.height; });
  std::vector<x_window> right;
  for (const auto& w : parts)
    if (w.x >= list.x + list.width) right.push_back(w);
  ASSERT_GE(right.size(), 6u);
  click(right[1]);
  type_into(*add_window, "Books");
  click(right[3]);
  type_into(*add_window, d.file("Books {2023}/a.sh"));
  click(right[5]);

  std::set<unsigned long> seen;
  EXPECT_TRUE(answer_box("警告", seen, "values_braces_refused")) << p.output() << p.errors();
  EXPECT_TRUE(find_windows("資訊", true).empty());
  EXPECT_EQ(read_bytes(d.file("config.ini")), before);
}

TEST(values_e2e, quick_search_registers_a_backslash_folder_as_is_and_leaves_out_folders_that_would_not_read_back) {
  temp_dir d;
  const std::string runs = d.file("runs.txt");
  setenv("RECORD_RUN_OUT", runs.c_str(), 1);
  const std::string tree = d.file("shelf");
  for (const char* folder : {"{brace}", "a>b", "back\\slash"}) {
    fs::create_directories(tree + "/" + folder);
    platform_test::copy_executable(platform_test::record_run_program(), tree + "/" + folder + "/reader.exe");
  }
  const std::string found = tree + "/back\\slash/reader.exe";

  running_program p(d.path(), {CORVANE_BINARY});
  auto m = wait_for_main_window();
  ASSERT_TRUE(m) << p.errors();
  const std::string before = read_bytes(d.file("config.ini"));

  std::set<unsigned long> opened;
  click(m->picture_buttons[quick_search]);
  ASSERT_TRUE(answer_folder_chooser(tree)) << "no folder chooser";
  auto search_window = wait_for_new("快速搜索", opened);
  ASSERT_TRUE(search_window) << p.errors();
  // The filter side: a frame holding the heading, the name list, the entry
  // and the two buttons ("添加至設定檔", "開始搜索") side by side at its foot.
  std::optional<x_node> filter_frame;
  for (const auto& node : widgets_of(*search_window))
    if (node.kids.size() == 5 && (!filter_frame || node.w.x > filter_frame->w.x)) filter_frame = node;
  ASSERT_TRUE(filter_frame) << "the quick-search window lacks its filter side";
  auto filter_parts = sorted_by_y(windows_of(filter_frame->kids));
  const x_window entry = filter_parts[2];
  auto buttons = sorted_by_x({filter_parts[3], filter_parts[4]});
  click(entry);
  type_into(*search_window, "reader");
  press_key(*search_window, "Return");
  click(buttons[1]);  // 開始搜索
  auto progress = wait_for_shown("搜索模式");
  ASSERT_TRUE(progress) << "no progress window";
  ASSERT_TRUE(eventually([&] { return gone(progress->id); }, 30s)) << "the search did not end";
  screenshot("values_quick_search_hits");

  click(buttons[0]);  // 添加至設定檔
  std::set<unsigned long> seen;
  ASSERT_TRUE(answer_box("資訊", seen)) << "no reload box\n" << p.output() << p.errors();
  ASSERT_TRUE(answer_box("警告", seen, "values_quick_search_refused")) << "no box naming the refused rows";
  EXPECT_EQ(read_bytes(d.file("config.ini")), books::append_line(before, books::book_line("back\\slash", found)));
  close_window(*search_window);

  // The registered book opens the file that was found, backslash and all.
  auto open_window = open_from(m->picture_buttons[open_book], "OpenBook");
  ASSERT_TRUE(open_window) << p.errors();
  auto open_parts = sorted_by_y(windows_of(widgets_of(*open_window)));
  ASSERT_EQ(open_parts.size(), 4u);
  auto below = sorted_by_x({open_parts[1], open_parts[2], open_parts[3]});
  click_at(open_parts[0].x + 40, open_parts[0].y + 10);
  click(below[1]);
  auto records = record_run_log::wait_for(runs, 1);
  ASSERT_EQ(records.size(), 1u) << "the book did not run\n" << p.output() << p.errors();
  EXPECT_EQ(records[0].argv, std::vector<std::string>{found});
  close_window(*open_window);

  // The cache copies the folder under its own name.
  click(m->picture_buttons[cache]);
  ASSERT_TRUE(answer_folder_chooser(tree + "/back\\slash")) << "no folder chooser";
  auto cache_window = wait_for_shown("緩存電子書檔案");
  ASSERT_TRUE(cache_window) << p.errors();
  auto cache_parts = sorted_by_y(windows_of(widgets_of(*cache_window)));
  ASSERT_GE(cache_parts.size(), 2u);
  click(cache_parts[1]);  // 開始緩存
  ASSERT_TRUE(answer_box("資訊", seen, "values_cache_backslash")) << p.output() << p.errors();
  EXPECT_TRUE(fs::is_regular_file(d.file("cache/back\\slash/reader.exe")));
  EXPECT_FALSE(fs::exists(d.file("cache/slash")));
  EXPECT_TRUE(find_windows("錯誤", true).empty());
}

}  // namespace
