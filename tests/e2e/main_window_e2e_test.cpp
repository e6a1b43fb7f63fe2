// The real program's first start in an empty folder, as it looks on the
// screen, and every window that its buttons open, each saved as a screenshot
// in <build>/screenshots/ for CI.
#include <gtest/gtest.h>

#include <filesystem>

#include "books/config_text.h"
#include "e2e/desktop_driver.h"
#include "support/program_runner.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace e2e;

namespace {

TEST(main_window_e2e, the_first_start_shows_the_main_window_with_its_six_buttons_and_tool_bar) {
  temp_dir d;
  running_program p(d.path(), {CORVANE_BINARY});
  auto m = wait_for_main_window();
  ASSERT_TRUE(m) << "no main window with six picture buttons and a tool bar\n" << p.errors();
  screenshot("main");

  EXPECT_EQ(m->top.width, 1280);
  EXPECT_EQ(m->top.height, 800);
  // The background area above, the tool bar below, both the full width.
  EXPECT_EQ(m->canvas.x, m->top.x);
  EXPECT_EQ(m->canvas.y, m->top.y);
  EXPECT_EQ(m->canvas.width, 1280);
  EXPECT_EQ(m->canvas.height, 750);
  EXPECT_EQ(m->tool_bar.width, 1280);
  EXPECT_EQ(m->tool_bar.height, 50);
  EXPECT_EQ(m->tool_bar.y, m->top.y + 750);

  // Six picture buttons in one row across the top of the area, each showing
  // its picture (not a plain patch of the area's white).
  ASSERT_EQ(m->picture_buttons.size(), 6u);
  for (std::size_t i = 0; i < 6; ++i) {
    const auto& b = m->picture_buttons[i];
    SCOPED_TRACE("picture button " + std::to_string(i));
    EXPECT_GE(b.x, m->canvas.x);
    EXPECT_LE(b.x + b.width, m->canvas.x + m->canvas.width);
    EXPECT_LT(b.y + b.height, m->canvas.y + m->canvas.height / 2);
    EXPECT_NEAR(b.cy(), m->picture_buttons[0].cy(), 5);
    if (i > 0) {
      EXPECT_GT(b.x, m->picture_buttons[i - 1].x + m->picture_buttons[i - 1].width);
    }
    EXPECT_GT(share_unlike(b, 0xffffff), 0.05);
  }

  // The tool bar: settings and refresh at the left end, About at the right.
  ASSERT_EQ(m->tool_buttons.size(), 3u);
  EXPECT_LT(m->tool_buttons[refresh].x, m->tool_bar.x + m->tool_bar.width / 2);
  EXPECT_GT(m->tool_buttons[about].x, m->tool_bar.x + m->tool_bar.width / 2);
  for (const auto& b : m->tool_buttons) {
    EXPECT_GE(b.y, m->tool_bar.y);
    EXPECT_LE(b.y + b.height, m->tool_bar.y + m->tool_bar.height);
  }

  // The initial look: a white area and the orange tool bar.
  EXPECT_EQ(pixel_at(m->canvas.x + 640, m->canvas.y + 500), 0xffffffu);
  EXPECT_EQ(pixel_at(m->tool_bar.x + 640, m->tool_bar.cy()), 0xffb60au);

  EXPECT_EQ(read_bytes(d.file("config.ini")), std::string(books::default_config_text()));
  EXPECT_TRUE(find_windows("錯誤", true).empty());
  EXPECT_TRUE(find_windows("警告", true).empty());
  EXPECT_TRUE(p.running());
}

// Opens each secondary window from its button, saves the screen while it is
// shown, and closes it again before the next one (without a window manager
// they all open over the main window's top-left corner).
TEST(main_window_e2e, every_button_opens_its_window_which_is_saved_as_a_screenshot) {
  temp_dir d;
  fs::create_directories(d.file("shelf/one"));
  write_bytes(d.file("shelf/one/book.txt"), "text");
  running_program p(d.path(), {CORVANE_BINARY});
  auto m = wait_for_main_window();
  ASSERT_TRUE(m) << p.errors();

  struct opening {
    std::string screenshot;
    const x_window& button;
    std::string title;
    bool asks_for_a_folder;
  };
  const std::vector<opening> openings = {
      {"add_delete", m->picture_buttons[add_book], "新增電子書", false},
      {"open_book", m->picture_buttons[open_book], "OpenBook", false},
      {"schedule_editor", m->picture_buttons[schedule], "排程", false},
      {"settings", m->tool_buttons[settings], "設定", false},
      {"about", m->tool_buttons[about], "關於", false},
      {"quick_search", m->picture_buttons[quick_search], "快速搜索", true},
      {"cache", m->picture_buttons[cache], "緩存電子書檔案", true},
  };
  for (const auto& o : openings) {
    SCOPED_TRACE(o.title);
    std::set<unsigned long> before;
    for (const auto& w : shown_windows(o.title)) before.insert(w.id);
    click(o.button);
    if (o.asks_for_a_folder) {
      ASSERT_TRUE(answer_folder_chooser(d.file("shelf"))) << "no folder chooser";
    }
    auto w = wait_for_new(o.title, before);
    ASSERT_TRUE(w) << "the button did not open the window\n" << p.errors();
    EXPECT_FALSE(widgets_of(*w).empty()) << "the window has no widgets";
    screenshot(o.screenshot);
    close_window(*w);
    EXPECT_TRUE(p.running());
  }
  // The cache window made the cache folder when it opened.
  EXPECT_TRUE(fs::is_directory(d.file("cache")));
  EXPECT_TRUE(find_windows("錯誤", true).empty()) << p.output();
}

}  // namespace
