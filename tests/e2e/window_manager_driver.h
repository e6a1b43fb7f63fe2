#pragma once
// The real program under a real window manager (openbox, started on the test
// display for the length of a test and ended after). What a pager sees is
// read from the X server: the managed windows bottom to top from the root's
// _NET_CLIENT_LIST_STACKING, the active window, WM_TRANSIENT_FOR and the
// geometry of each window.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/desktop_driver.h"
#include "support/program_runner.h"
#include "support/temp_dir.h"

namespace e2e {

inline std::vector<unsigned long> window_ids(const std::string& xprop_line) {
  std::vector<unsigned long> out;
  const auto hash = xprop_line.find('#');
  if (hash == std::string::npos) return out;
  std::istringstream in(xprop_line.substr(hash + 1));
  for (std::string word; in >> word;) out.push_back(std::stoul(word, nullptr, 16));
  return out;
}

// The managed windows, bottom to top.
inline std::vector<unsigned long> stacking() {
  return window_ids(run_and_read({"xprop", "-root", "_NET_CLIENT_LIST_STACKING"}));
}

inline unsigned long active_window() {
  const auto ids = window_ids(run_and_read({"xprop", "-root", "_NET_ACTIVE_WINDOW"}));
  return ids.empty() ? 0 : ids.front();
}

inline std::string property(unsigned long id, const std::string& name) {
  return run_and_read({"env", "LC_ALL=C.UTF-8", "xprop", "-id", std::to_string(id), name});
}

inline std::string title_of(unsigned long id) {
  const std::string line = property(id, "_NET_WM_NAME");
  const auto open = line.find('"'), close = line.rfind('"');
  return open == std::string::npos || close <= open ? "" : line.substr(open + 1, close - open - 1);
}

inline bool is_box(unsigned long id) { return property(id, "WM_CLASS").find("\"Dialog\"") != std::string::npos; }

inline unsigned long transient_for(unsigned long id) {
  const auto ids = window_ids(property(id, "WM_TRANSIENT_FOR"));
  return ids.empty() ? 0 : ids.front();
}

inline int position_in_stack(unsigned long id) {
  const auto all = stacking();
  const auto it = std::find(all.begin(), all.end(), id);
  return it == all.end() ? -1 : static_cast<int>(it - all.begin());
}

// Geometry of a managed window from xwininfo, on the screen.
inline x_window geometry(unsigned long id) {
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
inline std::optional<unsigned long> wait_for_client(const std::string& title, bool box, std::set<unsigned long>& seen,
                                                   std::chrono::milliseconds deadline = 20s) {
  std::optional<unsigned long> found;
  eventually([&] {
    for (unsigned long id : stacking())
      if (!seen.count(id) && title_of(id) == title && is_box(id) == box && viewable(id)) {
        found = id;
        return true;
      }
    return false;
  }, deadline);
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
inline std::optional<x_window> tray_icon() {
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

// Opens the tray icon's menu and chooses its item at `position` (0 for the
// first) with the keyboard.
inline void choose_tray_item(int position) {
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
  std::vector<std::string> keys{"xdotool", "key"};
  for (int i = 0; i <= position; ++i) keys.push_back("Down");
  keys.push_back("Return");
  run_and_read(keys);
}

}  // namespace e2e
