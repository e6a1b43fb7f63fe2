// The settings window of the real program changing the look: "紅色" typed into
// the colour box, then "更改背景顏色" and "更改按鍵條顏色" pressed. The screen
// shows red where the background area and the tool bar are, config.ini gets
// the two lines, and the next start shows the same colours.
#include <gtest/gtest.h>

#include "books/config_text.h"
#include "e2e/desktop_driver.h"
#include "support/program_runner.h"
#include "support/temp_dir.h"

using namespace std::chrono_literals;
using namespace e2e;

namespace {

// The settings window's grid: four rows of buttons; the third row holds
// "更改按鍵條顏色", "更改背景顏色" and "打開工具根目錄", left to right; the
// colour box stands above "更改背景顏色" in the same column.
struct settings_parts {
  x_window colour_box, tool_bar_button, background_button;
};

std::optional<settings_parts> find_settings_parts(const x_window& window) {
  auto frames = widgets_of(window);
  if (frames.size() != 1) return std::nullopt;
  const auto widgets = windows_of(frames.front().kids);
  // Buttons are two text lines high; labels and the colour box one, the
  // separators a few pixels wide.
  std::vector<x_window> buttons, others;
  for (const auto& w : widgets) (w.height >= 40 && w.width > 20 ? buttons : others).push_back(w);
  std::vector<int> rows;
  for (const auto& b : buttons)
    if (std::find(rows.begin(), rows.end(), b.y) == rows.end()) rows.push_back(b.y);
  std::sort(rows.begin(), rows.end());
  if (rows.size() != 4) return std::nullopt;
  std::vector<x_window> third;
  for (const auto& b : buttons)
    if (b.y == rows[2]) third.push_back(b);
  third = sorted_by_x(third);
  if (third.size() != 3) return std::nullopt;
  settings_parts s{{}, third[0], third[1]};
  bool found = false;
  for (const auto& w : others)
    if (w.width > 20 && w.x <= s.background_button.cx() && s.background_button.cx() < w.x + w.width &&
        w.y < s.background_button.y) {
      s.colour_box = w;
      found = true;
    }
  if (!found) return std::nullopt;
  return s;
}

unsigned long colour_when_settled(int x, int y, unsigned long wanted) {
  unsigned long seen = 0;
  eventually([&] { return (seen = pixel_at(x, y)) == wanted; }, 10s);
  return seen;
}

TEST(look_e2e, red_typed_in_the_settings_window_colours_the_background_and_the_tool_bar_and_is_kept) {
  temp_dir d;
  running_program p(d.path(), {CORVANE_BINARY});
  auto m = wait_for_main_window();
  ASSERT_TRUE(m) << p.errors();
  // Points of the area and of the tool bar that no button and no secondary
  // window covers.
  const int area_x = m->canvas.x + 1000, area_y = m->canvas.y + 500;
  const int bar_x = m->tool_bar.x + 640, bar_y = m->tool_bar.cy();
  ASSERT_EQ(pixel_at(area_x, area_y), 0xffffffu);
  ASSERT_EQ(pixel_at(bar_x, bar_y), 0xffb60au);
  const std::string before = read_bytes(d.file("config.ini"));

  auto settings_window = open_from(m->tool_buttons[settings], "設定");
  ASSERT_TRUE(settings_window) << p.errors();
  auto s = find_settings_parts(*settings_window);
  ASSERT_TRUE(s) << "the settings window lacks its colour box or colour buttons";
  click_at(s->colour_box.x + 20, s->colour_box.cy());  // the text part, not the arrow
  type_into(*settings_window, "紅色");
  screenshot("settings_red_typed");

  click(s->background_button);
  EXPECT_EQ(colour_when_settled(area_x, area_y, 0xff0000), 0xff0000u) << "the background area is not red";
  // The picture buttons take the colour as their fill (those the settings
  // window does not cover).
  int uncovered = 0;
  for (const auto& b : m->picture_buttons)
    if (b.x >= settings_window->x + settings_window->width) {
      ++uncovered;
      EXPECT_LT(share_unlike(b, 0xff0000), 0.9);
    }
  EXPECT_GT(uncovered, 0);
  EXPECT_EQ(pixel_at(bar_x, bar_y), 0xffb60au) << "the background button changed the tool bar";

  click(s->tool_bar_button);
  EXPECT_EQ(colour_when_settled(bar_x, bar_y, 0xff0000), 0xff0000u) << "the tool bar is not red";
  screenshot("settings_red_applied");
  EXPECT_TRUE(find_windows("錯誤", true).empty());

  std::string expected = books::append_line(before, books::look_line("SetBackgroundColor>", "#ff0000"));
  expected = books::append_line(expected, books::look_line("SetToolBarColor>", "#ff0000"));
  EXPECT_EQ(read_bytes(d.file("config.ini")), expected);

  // The next start reads the two lines back.
  p.terminate();
  running_program again(d.path(), {CORVANE_BINARY});
  auto m2 = wait_for_main_window();
  ASSERT_TRUE(m2) << again.errors();
  EXPECT_EQ(colour_when_settled(area_x, area_y, 0xff0000), 0xff0000u);
  EXPECT_EQ(colour_when_settled(bar_x, bar_y, 0xff0000), 0xff0000u);
  screenshot("main_red");
}

}  // namespace
