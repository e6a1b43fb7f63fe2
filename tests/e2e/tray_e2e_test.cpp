// The real program with a tray host on the display (scripts/test runs
// `trayer`): its icon sits in the tray, the close button hides the main
// window, "打開視窗" brings it back, "退出" ends the process with status 0
// while a secondary window is open. On a display without a tray host the
// close button ends the program instead, and a hidden start shows its window
// after a few seconds; a tray host that comes later still takes the icon.
#include <gtest/gtest.h>
#include <X11/Xlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>

#include "desktop_driver.h"
#include "support/private_bus.h"
#include "support/program_runner.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// One line of `xwininfo -tree`.
struct x_window {
  unsigned long id = 0;
  std::string name;
  int depth = 0;  // indentation level under the window the tree was asked for
  int width = 0, height = 0, x = 0, y = 0;  // x, y: on the screen
};

std::vector<x_window> window_tree(const std::vector<std::string>& which) {
  std::vector<std::string> argv{"xwininfo", "-tree"};
  argv.insert(argv.end(), which.begin(), which.end());
  std::istringstream in(run_and_read(argv));
  std::vector<x_window> out;
  for (std::string line; std::getline(in, line);) {
    const auto start = line.find("0x");
    if (start == std::string::npos || line.find_first_not_of(' ') != start) continue;
    if (line.find("Window id:") != std::string::npos) continue;
    x_window w;
    w.depth = static_cast<int>(start);
    w.id = std::stoul(line.substr(start), nullptr, 16);
    const auto open = line.find('"', start);
    const auto close = line.find("\":", open == std::string::npos ? start : open + 1);
    if (open != std::string::npos && close != std::string::npos) w.name = line.substr(open + 1, close - open - 1);
    // The last two words: "WxH+X+Y" (relative) and "+X+Y" (on the screen).
    std::istringstream words(line);
    std::vector<std::string> all;
    for (std::string word; words >> word;) all.push_back(word);
    if (all.size() < 3) continue;
    char sep;
    std::istringstream size(all[all.size() - 2]);
    size >> w.width >> sep >> w.height;
    std::istringstream pos(all.back());
    pos >> w.x >> w.y;
    out.push_back(w);
  }
  return out;
}

bool viewable(unsigned long id) {
  return run_and_read({"xwininfo", "-id", std::to_string(id)}).find("Map State: IsViewable") != std::string::npos;
}

// The program's icon window inside the tray host's panel.
std::optional<x_window> tray_icon_window() {
  auto tree = window_tree({"-root"});
  for (std::size_t i = 0; i < tree.size(); ++i) {
    if (tree[i].name != "panel") continue;
    for (std::size_t j = i + 1; j < tree.size() && tree[j].depth > tree[i].depth; ++j)
      if (tree[j].name == "Corvane" && tree[j].width > 1) return tree[j];
  }
  return std::nullopt;
}

// The main window: the largest top-level window called "Corvane".
std::optional<x_window> main_window() {
  std::optional<x_window> best;
  auto tree = window_tree({"-root"});
  const int top = tree.empty() ? 0 : tree.front().depth;
  for (const auto& w : tree)
    if (w.depth == top && w.name == "Corvane" && (!best || w.width * w.height > best->width * best->height)) best = w;
  return best;
}

bool eventually(const std::function<bool()>& pred, std::chrono::milliseconds deadline = 20s) {
  auto end = std::chrono::steady_clock::now() + deadline;
  while (!pred()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(100ms);
  }
  return true;
}

void click(int x, int y) {
  run_and_read({"xdotool", "mousemove", std::to_string(x), std::to_string(y), "click", "1"});
}


// The program's icon once the display's tray host has taken it; a failure
// of the test when none has.
std::optional<x_window> docked_icon(const running_program& p) {
  std::optional<x_window> icon;
  if (!eventually([&] { return (icon = tray_icon_window()).has_value(); }))
    ADD_FAILURE() << "no icon in the tray; the test needs a tray host (trayer) on the display\n" << p.errors();
  return icon;
}

// Opens the icon's menu with a click and picks the item at `position` (1 =
// first) with the keyboard, until `done` holds. A menu that has appeared may
// not take keys yet on a busy machine; keys it missed leave it open, or
// closed with nothing chosen, and the choice is made again.
void choose_from_tray_menu(const x_window& icon, unsigned long main, int position,
                           const std::function<bool()>& done) {
  auto menu_is_open = [&] {
    for (const auto& id : find_windows("Corvane", true)) {
      unsigned long w = std::stoul(id);
      if (w != main && w != icon.id) return true;
    }
    return false;
  };
  for (int attempt = 0; attempt < 5; ++attempt) {
    if (!menu_is_open()) {
      click(icon.x + icon.width / 2, icon.y + icon.height / 2);
      if (!eventually(menu_is_open, 10s)) continue;
    }
    std::vector<std::string> keys{"xdotool", "key"};
    for (int i = 0; i < position; ++i) keys.push_back("Down");
    keys.push_back("Return");
    run_and_read(keys);
    if (eventually(done, 10s)) return;
  }
  ADD_FAILURE() << "the tray menu's item " << position << " did not take effect";
}

TEST(tray_e2e, the_icon_hides_shows_and_quits_the_program) {
  temp_dir d;
  running_program p(d.path(), {CORVANE_BINARY});
  ASSERT_TRUE(wait_for_window("Corvane", 20s)) << p.errors();

  const std::optional<x_window> icon = docked_icon(p);
  ASSERT_TRUE(icon);
  EXPECT_NE(p.output().find("[info]背景程式已創建\n"), std::string::npos) << p.output();

  auto main = main_window();
  ASSERT_TRUE(main);
  ASSERT_TRUE(viewable(main->id));

  // A secondary window: the tool bar's rightmost button, "關於".
  auto inside = window_tree({"-id", std::to_string(main->id)});
  std::optional<x_window> tool_bar, about_button;
  for (const auto& w : inside)
    if (w.width == main->width && w.height < 100 && w.y + w.height == main->y + main->height) tool_bar = w;
  ASSERT_TRUE(tool_bar) << "no tool bar along the main window's bottom edge";
  for (const auto& w : inside)
    if (w.depth > tool_bar->depth && w.x >= tool_bar->x && w.y >= tool_bar->y &&
        w.y + w.height <= tool_bar->y + tool_bar->height && (!about_button || w.x > about_button->x))
      about_button = w;
  ASSERT_TRUE(about_button);
  click(about_button->x + about_button->width / 2, about_button->y + about_button->height / 2);
  ASSERT_TRUE(wait_for_window("關於", 20s));
  const auto about = std::stoul(find_windows("關於", true).front());

  // Close: hidden, the About window stays, the program runs on.
  e2e::request_close(main->id);
  EXPECT_TRUE(eventually([&] { return !viewable(main->id); })) << "closing did not hide the main window";
  EXPECT_TRUE(viewable(about));
  EXPECT_TRUE(p.running());

  // "打開視窗" brings it back.
  choose_from_tray_menu(*icon, main->id, 1, [&] { return viewable(main->id); });
  EXPECT_TRUE(viewable(about));

  // Hidden again, then "退出" with the About window open: the process ends with 0.
  e2e::request_close(main->id);
  ASSERT_TRUE(eventually([&] { return !viewable(main->id); }));
  ASSERT_TRUE(viewable(about));
  choose_from_tray_menu(*icon, main->id, 3, [&] { return !p.running(); });
  EXPECT_EQ(p.wait_exit(20s), std::optional<int>(0)) << p.errors();
}

// A display of our own with no tray host on it. Xvfb picks a free number
// itself and writes it to its standard output, so two runs never collide.
class bare_display {
 public:
  explicit bare_display(const std::string& folder) {
    server_.emplace(folder, std::vector<std::string>{"/usr/bin/Xvfb", "-displayfd", "1", "-screen", "0",
                                                     "1600x1000x24", "-nolisten", "tcp"});
    std::string out;
    const bool named = eventually([&] {
      // The child makes its output file only once it runs.
      if (!fs::exists(fs::path(folder) / "corvane.out")) return !server_->running();
      out = server_->output();
      return out.find('\n') != std::string::npos || !server_->running();
    }, 30s);
    if (named && server_->running()) name_ = ":" + out.substr(0, out.find('\n'));
  }
  const std::string& name() const { return name_; }

 private:
  std::optional<running_program> server_;
  std::string name_;
};

// Points DISPLAY elsewhere for this process and what it starts, while it lives.
class display_switch {
 public:
  explicit display_switch(const std::string& display) {
    if (const char* old = std::getenv("DISPLAY")) old_ = old;
    setenv("DISPLAY", display.c_str(), 1);
  }
  ~display_switch() {
    if (old_) setenv("DISPLAY", old_->c_str(), 1);
    else unsetenv("DISPLAY");
  }

 private:
  std::optional<std::string> old_;
};

// Whether the process has mapped the tray's toolkit module.
bool tray_module_loaded(pid_t pid) {
  std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
  std::string line;
  while (std::getline(maps, line))
    if (line.find("corvane-tray.so") != std::string::npos) return true;
  return false;
}

TEST(tray_e2e, without_a_tray_host_closing_the_main_window_ends_the_program) {
  temp_dir server_folder, d;
  bare_display display(server_folder.path());
  ASSERT_FALSE(display.name().empty()) << "could not start Xvfb";
  display_switch use(display.name());

  running_program p(d.path(), {CORVANE_BINARY});
  ASSERT_TRUE(wait_for_window("Corvane", 20s)) << p.errors();
  auto main = main_window();
  ASSERT_TRUE(main);
  ASSERT_TRUE(eventually([&] { return viewable(main->id); }));
  // With nothing to show an icon, the tray's toolkit is never loaded.
  EXPECT_FALSE(tray_module_loaded(p.pid()));
  EXPECT_EQ(p.output().find("[info]背景程式已創建"), std::string::npos) << p.output();
  e2e::request_close(main->id);
  EXPECT_EQ(p.wait_exit(20s), std::optional<int>(0)) << p.errors();
}

// Points an environment variable elsewhere while it lives.
class environment_switch {
 public:
  environment_switch(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    setenv(name, value.c_str(), 1);
  }
  ~environment_switch() {
    if (old_) setenv(name_, old_->c_str(), 1);
    else unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(tray_e2e, a_status_notifier_watcher_that_comes_later_loads_the_tray) {
  temp_dir server_folder, d;
  bare_display display(server_folder.path());
  ASSERT_FALSE(display.name().empty()) << "could not start Xvfb";
  display_switch use(display.name());
  private_bus bus;
  environment_switch session("DBUS_SESSION_BUS_ADDRESS", bus.address());

  running_program p(d.path(), {CORVANE_BINARY});
  std::optional<x_window> main;
  ASSERT_TRUE(eventually([&] { return (main = main_window()) && viewable(main->id); })) << p.errors();
  EXPECT_FALSE(tray_module_loaded(p.pid()));

  // A desktop's watcher takes its name on the bus: the tray starts.
  libdbus_peer watcher(bus.address());
  ASSERT_EQ(watcher.request("org.kde.StatusNotifierWatcher"), DBUS_REQUEST_NAME_REPLY_PRIMARY_OWNER);
  EXPECT_TRUE(eventually([&] { return p.output().find("[info]背景程式已創建\n") != std::string::npos; }))
      << p.output() << p.errors();
  EXPECT_TRUE(tray_module_loaded(p.pid()));
  EXPECT_TRUE(p.running());
}

TEST(tray_e2e, a_session_bus_that_never_answers_does_not_keep_the_icon_from_the_tray) {
  false_bus bus(false_bus::never_answers);
  environment_switch session("DBUS_SESSION_BUS_ADDRESS", bus.address());
  temp_dir d;
  running_program p(d.path(), {CORVANE_BINARY});
  ASSERT_TRUE(wait_for_window("Corvane", 20s)) << p.errors();

  const std::optional<x_window> icon = docked_icon(p);
  ASSERT_TRUE(icon);
  auto main = main_window();
  ASSERT_TRUE(main);
  ASSERT_TRUE(eventually([&] { return viewable(main->id); }));
  e2e::request_close(main->id);
  EXPECT_TRUE(eventually([&] { return !viewable(main->id); })) << "closing did not hide the main window";
  EXPECT_TRUE(p.running()) << "closing ended the program although the tray holds its icon";
  choose_from_tray_menu(*icon, main->id, 1, [&] { return viewable(main->id); });
}

// The grace a hidden start gives a tray host before it shows its window,
// with room for a slow machine.
constexpr auto past_the_grace = 8s;

TEST(tray_e2e, a_hidden_start_with_a_tray_host_stays_hidden_in_the_tray) {
  temp_dir d;
  const auto started = std::chrono::steady_clock::now();
  running_program p(d.path(), {CORVANE_BINARY, "--background"});
  const std::optional<x_window> icon = docked_icon(p);
  ASSERT_TRUE(icon);
  // Watched until well past the grace: the window never shows.
  bool ever_shown = false;
  eventually([&] {
    ever_shown = ever_shown || (!find_windows("Corvane", true).empty() && main_window() &&
                                    viewable(main_window()->id));
    return std::chrono::steady_clock::now() - started > past_the_grace;
  }, past_the_grace + 10s);
  EXPECT_FALSE(ever_shown) << "the hidden main window was shown although the tray holds the icon";
  EXPECT_TRUE(p.running());
}

TEST(tray_e2e, a_hidden_start_without_a_tray_host_shows_the_window_and_a_later_tray_takes_the_icon) {
  temp_dir server_folder, d, tray_folder;
  bare_display display(server_folder.path());
  ASSERT_FALSE(display.name().empty()) << "could not start Xvfb";
  display_switch use(display.name());

  running_program p(d.path(), {CORVANE_BINARY, "--background"});
  std::optional<x_window> main;
  EXPECT_TRUE(eventually([&] { return (main = main_window()) && viewable(main->id); }))
      << "no tray took the icon, yet the hidden main window stayed out of reach";
  ASSERT_TRUE(main);
  EXPECT_FALSE(tray_module_loaded(p.pid()));

  // A tray host comes: the icon docks, and closing hides the window again.
  running_program tray(tray_folder.path(), {"/usr/bin/trayer", "--edge", "top", "--align", "right", "--widthtype",
                                            "pixel", "--width", "200", "--heighttype", "pixel", "--height", "30"});
  std::optional<x_window> icon;
  ASSERT_TRUE(eventually([&] { return (icon = tray_icon_window()).has_value(); })) << p.errors();
  EXPECT_TRUE(eventually([&] { return p.output().find("[info]背景程式已創建\n") != std::string::npos; }))
      << p.output();
  e2e::request_close(main->id);
  EXPECT_TRUE(eventually([&] { return !viewable(main->id); })) << "closing did not hide the main window";
  EXPECT_TRUE(p.running());
  choose_from_tray_menu(*icon, main->id, 1, [&] { return viewable(main->id); });
  EXPECT_TRUE(viewable(main->id)) << "打開視窗 did not show the main window";
}

}  // namespace
