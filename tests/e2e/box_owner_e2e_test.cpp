// Which window a box of the real program belongs to, under openbox, read
// from the X server: a box whose window is closed under it passes to the main
// window (or stands alone while that is hidden) and the action that waited on
// it goes on; one Enter or Escape closes a box at once; the scheduler's, the
// tray's and the start's boxes belong to the main window; the main window
// comes back where it was.
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "books/config_text.h"
#include "e2e/window_manager_driver.h"

namespace {

using namespace e2e;
using namespace std::chrono_literals;
using wall_clock = std::chrono::system_clock;

// config.ini: the default text and these lines.
void write_config(const temp_dir& d, const std::vector<std::string>& lines) {
  std::string text(books::default_config_text());
  for (const std::string& line : lines) text = books::append_line(text, line);
  write_bytes(d.file("config.ini"), text);
}

// A key pressed as the user presses it: it goes where the focus is.
void user_presses(const std::string& key) { run_and_read({"xdotool", "key", "--clearmodifiers", key}); }

// The picture buttons of the main window, left to right.
std::vector<x_window> picture_buttons(unsigned long main_id) {
  for (const auto& part : widgets_of(geometry(main_id)))
    if (part.kids.size() == 6) return sorted_by_x(windows_of(part.kids));
  return {};
}

// The main window, once its picture buttons are there.
std::optional<unsigned long> wait_for_main_window_client(std::set<unsigned long>& seen) {
  auto main_id = wait_for_client("Corvane", false, seen);
  if (!main_id || !eventually([&] { return picture_buttons(*main_id).size() == 6; })) return std::nullopt;
  return main_id;
}

// The add/delete window with its name and path text boxes and its add
// button: below the heading, right of the list, top to bottom name, path,
// notice, add, delete.
struct add_window {
  unsigned long id = 0;
  x_window name, path, add;
};

std::optional<add_window> open_add_window(unsigned long main_id, std::set<unsigned long>& seen) {
  click(picture_buttons(main_id)[add_book]);
  auto id = wait_for_client("新增電子書", false, seen);
  if (!id) return std::nullopt;
  std::vector<x_window> parts = windows_of(widgets_of(geometry(*id)));
  if (parts.size() != 9) return std::nullopt;
  // The list is the largest; the others stand in one column under the heading.
  parts.erase(std::max_element(parts.begin(), parts.end(),
                               [](const x_window& a, const x_window& b) { return a.area() < b.area(); }));
  parts = sorted_by_y(parts);
  return add_window{*id, parts[2], parts[4], parts[6]};
}

// The box stands above the main window, transient for it, with the focus.
void expect_held_by_main_window(unsigned long box, unsigned long main_id) {
  EXPECT_TRUE(eventually([&] { return transient_for(box) == main_id; }, 5s))
      << "the box is not transient for the main window";
  EXPECT_TRUE(viewable(box));
  EXPECT_GT(position_in_stack(box), position_in_stack(main_id)) << "the box is under the main window";
  EXPECT_TRUE(eventually([&] { return active_window() == box; }, 5s)) << "the box lost the focus";
}

TEST_F(under_window_manager, a_box_whose_window_closes_passes_to_the_main_window_and_its_action_goes_on) {
  temp_dir d;
  write_config(d, {});
  running_program p(d.path(), {CORVANE_BINARY});
  std::set<unsigned long> seen;
  auto main_id = wait_for_main_window_client(seen);
  ASSERT_TRUE(main_id) << p.errors();

  auto asker = open_add_window(*main_id, seen);
  ASSERT_TRUE(asker) << "no add/delete window with its text boxes and buttons\n" << p.errors();
  click(asker->name);
  type_into(geometry(asker->id), "NewBook");
  click(asker->path);
  type_into(geometry(asker->id), "/bin/true");
  click(asker->add);
  auto added = wait_for_client("資訊", true, seen);
  ASSERT_TRUE(added) << "no confirmation\n" << p.errors();
  EXPECT_EQ(transient_for(*added), asker->id);

  // The window that asked is closed under its box.
  close_window(geometry(asker->id));
  expect_held_by_main_window(*added, *main_id);
  // A click on the main window does not bury the box.
  const x_window main_window = geometry(*main_id);
  click_at(main_window.cx(), main_window.y + main_window.height * 3 / 4);
  EXPECT_TRUE(eventually([&] { return active_window() == *main_id; }, 5s));
  EXPECT_GT(position_in_stack(*added), position_in_stack(*main_id)) << "the click raised the main window over the box";
  screenshot("box_passed_to_the_main_window");

  // Answered, the action goes on: the configuration is read again and says so.
  press_key(geometry(*added), "Return");
  ASSERT_TRUE(eventually([&] { return !viewable(*added); }, 10s));
  auto refreshed = wait_for_client("資訊", true, seen);
  ASSERT_TRUE(refreshed) << "the reload after the box never came\n" << p.output() << p.errors();
  EXPECT_EQ(transient_for(*refreshed), *main_id);
  press_key(geometry(*refreshed), "Return");
  EXPECT_TRUE(eventually([&] { return !viewable(*refreshed); }, 10s));
  EXPECT_NE(p.output().find("[info]加載配置檔案"), std::string::npos) << p.output();
  EXPECT_EQ(p.errors().find("bad window path name"), std::string::npos) << p.errors();
  EXPECT_NE(read_bytes(d.file("config.ini")).find(books::book_line("NewBook", "/bin/true")), std::string::npos);
  EXPECT_TRUE(p.running());
}

TEST_F(under_window_manager, one_enter_closes_the_editors_box_and_with_the_main_window_hidden_a_box_stands_alone) {
  temp_dir d;
  write_config(d, {books::book_line("書", "/bin/true")});
  running_program p(d.path(), {CORVANE_BINARY});
  std::set<unsigned long> seen;
  auto main_id = wait_for_main_window_client(seen);
  ASSERT_TRUE(main_id) << p.errors();
  ASSERT_TRUE(eventually([] { return tray_icon().has_value(); }))
      << "no icon in the tray; the test needs a tray host (trayer) on the display";

  click(picture_buttons(*main_id)[schedule]);
  auto editor = wait_for_client("排程", false, seen);
  ASSERT_TRUE(editor) << p.errors();
  auto e = find_editor_parts(geometry(*editor));
  ASSERT_TRUE(e) << "the schedule editor lacks its list, entries or button";
  click_at(e->list.x + 40, e->list.y + 10);
  click(e->weekly_entry, e->info_frame);
  type_into(geometry(*editor), "7:14:5");

  // The main window is hidden (its close button, with the icon in the tray).
  request_close(*main_id);
  ASSERT_TRUE(eventually([&] { return !viewable(*main_id); }, 10s));

  click(e->add_button, e->info_frame);
  auto confirmation = wait_for_client("資訊", true, seen);
  ASSERT_TRUE(confirmation) << "no confirmation\n" << p.errors();
  EXPECT_EQ(transient_for(*confirmation), *editor);
  ASSERT_TRUE(eventually([&] { return active_window() == *confirmation; }, 5s)) << "the box has no focus";
  // One Enter, where the focus is: the box leaves the screen at once, not
  // after the restart's 2-second pause that follows it.
  const auto pressed = std::chrono::steady_clock::now();
  user_presses("Return");
  ASSERT_TRUE(eventually([&] { return !viewable(*confirmation); }, 10s)) << "one Enter did not close the box";
  EXPECT_LT(std::chrono::steady_clock::now() - pressed, 1500ms)
      << "the box stayed on the screen through the restart's pause";

  // The restart's box comes over the editor, which is then closed under it:
  // with the main window hidden the box stands alone, on the screen, with the focus.
  auto restarted = wait_for_client("資訊", true, seen);
  ASSERT_TRUE(restarted) << "no restart box\n" << p.output() << p.errors();
  EXPECT_EQ(transient_for(*restarted), *editor);
  close_window(geometry(*editor));
  EXPECT_TRUE(eventually([&] { return transient_for(*restarted) == 0; }, 5s));
  EXPECT_TRUE(viewable(*restarted)) << "the box went with the window that asked";
  EXPECT_TRUE(eventually([&] { return active_window() == *restarted; }, 5s)) << "the box lost the focus";
  screenshot("box_alone_with_the_main_window_hidden");
  user_presses("Escape");
  EXPECT_TRUE(eventually([&] { return !viewable(*restarted); }, 10s)) << "one Escape did not close the box";

  // Nothing is left holding the program: shown again, its buttons answer.
  choose_tray_item(0);
  ASSERT_TRUE(eventually([&] { return viewable(*main_id); }, 10s));
  click(picture_buttons(*main_id)[add_book]);
  EXPECT_TRUE(wait_for_client("新增電子書", false, seen)) << "the main window does not answer\n" << p.errors();
  EXPECT_EQ(p.errors().find("bad window path name"), std::string::npos) << p.errors();
}

TEST_F(under_window_manager, the_schedulers_launch_error_belongs_to_the_main_window_while_another_window_has_a_box) {
  // A one-time entry for a book that cannot start, in the first minute that
  // begins at least 15 seconds from now.
  const auto target = std::chrono::floor<std::chrono::minutes>(wall_clock::now() + 15s) + 1min;
  const std::time_t at = wall_clock::to_time_t(target);
  std::tm t{};
  localtime_r(&at, &t);
  temp_dir d;
  write_config(d, {books::book_line("壞書", d.file("no-such-book")),
                   fmt::format("AutoOpen>[壞書]~[FORMAT-B={:04}-{:02}-{:02} {:02}:{:02}]", t.tm_year + 1900,
                               t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min)});
  running_program p(d.path(), {CORVANE_BINARY});
  std::set<unsigned long> seen;
  auto main_id = wait_for_main_window_client(seen);
  ASSERT_TRUE(main_id) << p.errors();

  // The add/delete window asks for a box of its own (nothing typed).
  auto asker = open_add_window(*main_id, seen);
  ASSERT_TRUE(asker) << "no add/delete window with its text boxes and buttons\n" << p.errors();
  click(asker->add);
  auto warning = wait_for_client("警告", true, seen);
  ASSERT_TRUE(warning) << p.errors();
  ASSERT_LT(wall_clock::now(), target) << "the window's box came after the minute; the case cannot be tried";

  auto failure = wait_for_client("錯誤", true, seen, 90s);
  ASSERT_TRUE(failure) << "no launch error\n" << p.output() << p.errors();
  screenshot("launch_error_over_the_main_window");
  EXPECT_EQ(transient_for(*failure), *main_id) << "the scheduler's box went to another window";
  EXPECT_GT(position_in_stack(*failure), position_in_stack(*main_id));
  EXPECT_TRUE(viewable(*warning)) << "the scheduler's box replaced the window's own";
  EXPECT_EQ(transient_for(*warning), asker->id);
  press_key(geometry(*failure), "Return");
  EXPECT_TRUE(eventually([&] { return !viewable(*failure); }, 10s));
  press_key(geometry(*warning), "Return");
  EXPECT_TRUE(eventually([&] { return !viewable(*warning); }, 10s));
  EXPECT_TRUE(p.running());
}

TEST_F(under_window_manager, a_box_at_the_start_belongs_to_the_main_window_once_it_is_there) {
  // The first half of a real JPEG: the start warns that the picture may be damaged.
  const std::string jpeg = read_bytes(std::string(CORVANE_SOURCE_DIR) + "/assets/IMG_0228.JPG");
  ASSERT_GT(jpeg.size(), 1000u);
  struct start_case {
    const char* name;
    std::vector<std::string> argv;
    bool main_shown;
  };
  for (const start_case& c : {start_case{"shown", {CORVANE_BINARY}, true},
                              start_case{"hidden", {CORVANE_BINARY, "--background"}, false}}) {
    SCOPED_TRACE(c.name);
    temp_dir d;
    write_bytes(d.file("damaged.jpg"), jpeg.substr(0, jpeg.size() / 2));
    write_config(d, {books::look_line("SetBackground>", d.file("damaged.jpg"))});
    running_program p(d.path(), c.argv);
    std::set<unsigned long> seen;
    auto warning = wait_for_client("警告", true, seen);
    ASSERT_TRUE(warning) << p.output() << p.errors();
    const x_window box = geometry(*warning);
    if (c.main_shown) {
      auto main_id = wait_for_client("Corvane", false, seen);
      ASSERT_TRUE(main_id) << p.errors();
      screenshot("box_at_the_start");
      expect_held_by_main_window(*warning, *main_id);
      const x_window main_window = geometry(*main_id);
      EXPECT_NEAR(box.cx(), main_window.cx(), 30);
      EXPECT_NEAR(box.cy(), main_window.cy(), 30);
    } else {
      EXPECT_EQ(transient_for(*warning), 0u);
      EXPECT_TRUE(eventually([&] { return active_window() == *warning; }, 5s));
      // Alone, it stands in the middle of the screen.
      Display* display = XOpenDisplay(nullptr);
      ASSERT_NE(display, nullptr);
      const int screen_width = DisplayWidth(display, DefaultScreen(display));
      const int screen_height = DisplayHeight(display, DefaultScreen(display));
      XCloseDisplay(display);
      EXPECT_NEAR(box.cx(), screen_width / 2, 30);
      EXPECT_NEAR(box.cy(), screen_height / 2, 30);
    }
    press_key(box, "Return");
    EXPECT_TRUE(eventually([&] { return !viewable(*warning); }, 10s));
    EXPECT_TRUE(p.running());
  }
}

TEST_F(under_window_manager, the_main_window_comes_back_where_it_was_and_boxes_meanwhile_stand_alone) {
  temp_dir d;
  write_config(d, {});
  running_program p(d.path(), {CORVANE_BINARY});
  std::set<unsigned long> seen;
  auto main_id = wait_for_client("Corvane", false, seen);
  ASSERT_TRUE(main_id) << p.errors();
  ASSERT_TRUE(eventually([&] { return geometry(*main_id).width >= 1280; }));
  ASSERT_TRUE(eventually([] { return tray_icon().has_value(); }))
      << "no icon in the tray; the test needs a tray host (trayer) on the display";

  auto hide_and_show = [&](bool restart_meanwhile) {
    const x_window before = geometry(*main_id);
    request_close(*main_id);
    ASSERT_TRUE(eventually([&] { return !viewable(*main_id); }, 10s));
    if (restart_meanwhile) {
      // The tray's box while the main window is hidden: alone, in sight.
      choose_tray_item(1);
      auto restarted = wait_for_client("資訊", true, seen);
      ASSERT_TRUE(restarted) << p.output() << p.errors();
      EXPECT_EQ(transient_for(*restarted), 0u);
      EXPECT_TRUE(eventually([&] { return active_window() == *restarted; }, 5s));
      user_presses("Return");
      ASSERT_TRUE(eventually([&] { return !viewable(*restarted); }, 10s));
    }
    choose_tray_item(0);
    ASSERT_TRUE(eventually([&] { return viewable(*main_id); }, 10s));
    x_window after;
    // Compared once the window manager has placed it.
    eventually([&] {
      after = geometry(*main_id);
      return after.x == before.x && after.y == before.y;
    }, 5s);
    EXPECT_EQ(after.x, before.x);
    EXPECT_EQ(after.y, before.y);
    EXPECT_EQ(after.width, before.width);
    EXPECT_EQ(after.height, before.height);
  };
  {
    SCOPED_TRACE("where the window manager put it");
    hide_and_show(false);
  }
  {
    SCOPED_TRACE("where the user moved it");
    run_and_read({"xdotool", "windowmove", std::to_string(*main_id), "237", "151"});
    ASSERT_TRUE(eventually([&] { return geometry(*main_id).x != 0 && geometry(*main_id).x < 250; }, 5s));
    hide_and_show(true);
  }
  screenshot("main_window_back_in_its_place");
  EXPECT_TRUE(p.running());
}

}  // namespace
