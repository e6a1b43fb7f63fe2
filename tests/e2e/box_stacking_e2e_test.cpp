// Message boxes of the real program under a real window manager (openbox,
// started here on the test display and ended after): a box comes above the
// window that asked, transient for it and centred on it, with the focus; a
// second box from another thread leaves the first one standing; each closes
// on its own and the focus goes back. Stacking is read from the root's
// _NET_CLIENT_LIST_STACKING, as a pager would.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "desktop_driver.h"
#include "support/program_runner.h"
#include "support/temp_dir.h"

namespace {

using namespace e2e;
using namespace std::chrono_literals;

std::vector<unsigned long> window_ids(const std::string& xprop_line) {
  std::vector<unsigned long> out;
  const auto hash = xprop_line.find('#');
  if (hash == std::string::npos) return out;
  std::istringstream in(xprop_line.substr(hash + 1));
  for (std::string word; in >> word;) out.push_back(std::stoul(word, nullptr, 16));
  return out;
}

// The managed windows, bottom to top.
std::vector<unsigned long> stacking() {
  return window_ids(run_and_read({"xprop", "-root", "_NET_CLIENT_LIST_STACKING"}));
}

unsigned long active_window() {
  const auto ids = window_ids(run_and_read({"xprop", "-root", "_NET_ACTIVE_WINDOW"}));
  return ids.empty() ? 0 : ids.front();
}

std::string property(unsigned long id, const std::string& name) {
  return run_and_read({"env", "LC_ALL=C.UTF-8", "xprop", "-id", std::to_string(id), name});
}

std::string title_of(unsigned long id) {
  const std::string line = property(id, "_NET_WM_NAME");
  const auto open = line.find('"'), close = line.rfind('"');
  return open == std::string::npos || close <= open ? "" : line.substr(open + 1, close - open - 1);
}

bool is_box(unsigned long id) { return property(id, "WM_CLASS").find("\"Dialog\"") != std::string::npos; }

unsigned long transient_for(unsigned long id) {
  const auto ids = window_ids(property(id, "WM_TRANSIENT_FOR"));
  return ids.empty() ? 0 : ids.front();
}

int position_in_stack(unsigned long id) {
  const auto all = stacking();
  const auto it = std::find(all.begin(), all.end(), id);
  return it == all.end() ? -1 : static_cast<int>(it - all.begin());
}

// Geometry of a managed window from xwininfo, on the screen.
x_window geometry(unsigned long id) {
  x_window w;
  w.id = id;
  std::istringstream in(run_and_read({"xwininfo", "-id", std::to_string(id)}));
  for (std::string line; std::getline(in, line);) {
    auto value = [&](const char* key, int& to) {
      const auto at = line.find(key);
      if (at != std::string::npos) to = std::stoi(line.substr(at + std::string(key).size()));
    };
    value("Absolute upper-left X:", w.x);
    value("Absolute upper-left Y:", w.y);
    value("Width:", w.width);
    value("Height:", w.height);
  }
  return w;
}

// A managed window with this title not in `seen` (boxes only, or no boxes).
std::optional<unsigned long> wait_for_client(const std::string& title, bool box, std::set<unsigned long>& seen) {
  std::optional<unsigned long> found;
  eventually([&] {
    for (unsigned long id : stacking())
      if (!seen.count(id) && title_of(id) == title && is_box(id) == box && viewable(id)) {
        found = id;
        return true;
      }
    return false;
  });
  if (found) seen.insert(*found);
  return found;
}

// openbox on the test display for the length of a test.
class under_window_manager : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(std::filesystem::exists("/usr/bin/openbox"))
        << "openbox is missing; scripts/setup installs it";
    wm_ = std::make_unique<running_program>(wm_dir_.path(), std::vector<std::string>{"/usr/bin/openbox", "--sm-disable"});
    ASSERT_TRUE(eventually([] {
      return run_and_read({"xprop", "-root", "_NET_SUPPORTING_WM_CHECK"}).find("window id") != std::string::npos &&
             run_and_read({"xprop", "-root", "_NET_CLIENT_LIST_STACKING"}).find("WINDOW") != std::string::npos;
    })) << "openbox did not start\n" << wm_->errors();
  }
  void TearDown() override {
    if (wm_) wm_->terminate();
  }

 private:
  temp_dir wm_dir_;
  std::unique_ptr<running_program> wm_;
};

// The program's icon in the tray host's panel.
std::optional<x_window> tray_icon() {
  std::optional<x_window> icon;
  std::function<void(const std::vector<x_node>&, bool)> walk = [&](const std::vector<x_node>& nodes, bool in_panel) {
    for (const auto& n : nodes) {
      if (in_panel && n.w.name == "Corvane" && n.w.width > 1) icon = n.w;
      walk(n.kids, in_panel || n.w.name == "panel");
    }
  };
  walk(tree_below("-root"), false);
  return icon;
}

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
  std::optional<x_window> icon;
  ASSERT_TRUE(eventually([&] { return (icon = tray_icon()).has_value(); }))
      << "no icon in the tray; the test needs a tray host (trayer) on the display";
  const std::vector<std::string> before = find_windows("Corvane", true);
  click(*icon);
  ASSERT_TRUE(eventually([&] {
    for (const auto& id : find_windows("Corvane", true))
      if (std::find(before.begin(), before.end(), id) == before.end()) return true;
    return false;
  }, 10s)) << "the tray menu did not open";
  run_and_read({"xdotool", "key", "Down", "Down", "Return"});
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
