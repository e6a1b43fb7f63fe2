// Message boxes of the real program under a real window manager (openbox,
// started here on the test display and ended after): a box comes above the
// window that asked, transient for it and centred on it, with the focus; a
// second box from another thread leaves the first one standing; each closes
// on its own and the focus goes back. Stacking is read from the root's
// _NET_CLIENT_LIST_STACKING, as a pager would.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "e2e/window_manager_driver.h"

namespace {

using namespace e2e;
using namespace std::chrono_literals;

TEST_F(under_window_manager, boxes_stand_above_the_window_that_asked_and_never_replace_each_other) {
  temp_dir d;
  running_program p(d.path(), {CORVANE_BINARY});
  std::set<unsigned long> seen;
  auto main_id = wait_for_client("Corvane", false, seen);
  ASSERT_TRUE(main_id) << p.errors();
  ASSERT_TRUE(eventually([&] { return geometry(*main_id).width >= 1280; }));

  // The open-book window, over the main window; no book is registered.
  x_window main_window = geometry(*main_id);
  std::optional<x_window> open_book_button;
  for (const auto& part : widgets_of(main_window))
    if (part.kids.size() == 6) open_book_button = sorted_by_x(windows_of(part.kids)).front();
  ASSERT_TRUE(open_book_button) << "no picture buttons in the main window";
  click(*open_book_button);
  auto open_book = wait_for_client("OpenBook", false, seen);
  ASSERT_TRUE(open_book) << p.errors();
  auto parts = sorted_by_y(windows_of(widgets_of(geometry(*open_book))));
  ASSERT_EQ(parts.size(), 4u);
  const x_window open_button = sorted_by_x({parts[1], parts[2], parts[3]})[1];

  // "開啟電子書" with nothing to open: its error box.
  click(open_button);
  auto first = wait_for_client("錯誤", true, seen);
  ASSERT_TRUE(first) << "no error box\n" << p.errors();
  screenshot("box_over_open_book_window");
  EXPECT_EQ(transient_for(*first), *open_book);
  EXPECT_GT(position_in_stack(*first), position_in_stack(*open_book)) << "the box is under the window that asked";
  EXPECT_GT(position_in_stack(*open_book), position_in_stack(*main_id));
  EXPECT_TRUE(eventually([&] { return active_window() == *first; }, 5s)) << "the box has no focus";
  const x_window box = geometry(*first), asker = geometry(*open_book);
  // Centred, give or take the frame the window manager adds.
  EXPECT_NEAR(box.cx(), asker.cx(), 30);
  EXPECT_NEAR(box.cy(), asker.cy(), 30);

  // The tray's "重新啟動排程" confirms from the tray's thread, over the main
  // window, while the first box is still open.
  choose_tray_item(1);
  auto second = wait_for_client("資訊", true, seen);
  ASSERT_TRUE(second) << "no restart box\n" << p.output() << p.errors();
  screenshot("two_boxes_at_once");
  EXPECT_TRUE(viewable(*first)) << "the second box replaced the first";
  EXPECT_NE(*first, *second);
  EXPECT_EQ(transient_for(*second), *main_id);
  // The newest box is above every window of the program (a tray panel keeps its own layer).
  for (unsigned long other : {*first, *open_book, *main_id})
    EXPECT_GT(position_in_stack(*second), position_in_stack(other)) << "the newest box is not on top";
  EXPECT_TRUE(eventually([&] { return active_window() == *second; }, 5s));

  // Each closes on its own; the focus goes back step by step.
  press_key(geometry(*second), "Return");
  ASSERT_TRUE(eventually([&] { return !viewable(*second); }, 10s));
  EXPECT_TRUE(viewable(*first));
  EXPECT_TRUE(eventually([&] { return active_window() == *first; }, 5s)) << "the first box did not get the focus back";
  EXPECT_GT(position_in_stack(*first), position_in_stack(*open_book));
  EXPECT_GT(position_in_stack(*first), position_in_stack(*main_id));

  press_key(geometry(*first), "Return");
  ASSERT_TRUE(eventually([&] { return !viewable(*first); }, 10s));
  EXPECT_TRUE(eventually([&] { return active_window() == *open_book; }, 5s))
      << "the open-book window did not get the focus back";
  EXPECT_TRUE(p.running());
}

}  // namespace
