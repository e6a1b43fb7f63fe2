// The tray icon service on its own thread: shown by the display's tray host
// (scripts/test runs `trayer`), its menu as given, actions on the tray thread,
// failing actions contained, and pictures it cannot take refused.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include "platform/linux/spawn_detached.h"
#include "platform/tray.h"
#include "support/eventually.h"
#include "support/temp_dir.h"

using namespace std::chrono_literals;
using test_support::eventually;

namespace {

platform::tray_picture small_picture() {
  platform::tray_picture p;
  p.width = 16;
  p.height = 16;
  p.rgba.resize(16 * 16 * 4);
  for (std::size_t i = 0; i < p.rgba.size(); i += 4) {
    p.rgba[i] = 200;
    p.rgba[i + 1] = 120;
    p.rgba[i + 2] = 40;
    p.rgba[i + 3] = 255;
  }
  return p;
}

// An icon made and run on a thread of its own, stopped at the end.
class running_icon {
 public:
  running_icon(std::vector<platform::tray_menu_item> menu, platform::tray_picture picture = small_picture()) {
    std::promise<std::shared_ptr<platform::tray_icon>> made;
    auto icon = made.get_future();
    thread_ = std::thread([&made, menu = std::move(menu), picture = std::move(picture)]() mutable {
      std::shared_ptr<platform::tray_icon> mine;
      try {
        mine = std::make_shared<platform::tray_icon>("Corvane", "Corvane", picture, std::move(menu));
      } catch (...) {
        made.set_exception(std::current_exception());
        return;
      }
      made.set_value(mine);
      mine->run();
    });
    try {
      icon_ = icon.get();
    } catch (...) {
      thread_.join();
      throw;
    }
  }
  ~running_icon() {
    icon_->stop();
    thread_.join();
  }
  platform::tray_icon& icon() { return *icon_; }
  std::thread::id thread_id() const { return thread_.get_id(); }

 private:
  std::thread thread_;
  std::shared_ptr<platform::tray_icon> icon_;
};

// What the menu's actions did, from whichever thread they ran on.
class action_log {
 public:
  std::function<void()> record(int item) {
    return [this, item] {
      std::lock_guard<std::mutex> g(lock_);
      entries_.push_back({item, std::this_thread::get_id()});
    };
  }
  bool wait_for(std::size_t count) {
    auto end = std::chrono::steady_clock::now() + 10s;
    while (std::chrono::steady_clock::now() < end) {
      {
        std::lock_guard<std::mutex> g(lock_);
        if (entries_.size() >= count) return true;
      }
      std::this_thread::sleep_for(5ms);
    }
    return false;
  }
  std::vector<std::pair<int, std::thread::id>> entries() {
    std::lock_guard<std::mutex> g(lock_);
    return entries_;
  }

 private:
  std::mutex lock_;
  std::vector<std::pair<int, std::thread::id>> entries_;
};

TEST(tray_icon, shows_in_the_tray_host_with_its_menu_and_runs_actions_on_its_own_thread) {
  action_log log;
  running_icon r({{"打開視窗", log.record(0)}, {"重新啟動排程", log.record(1)}, {"退出", log.record(2)}});

  EXPECT_TRUE(eventually([&] { return r.icon().shown(); }, 10s))
      << "no tray host took the icon; the tests need one on the display (trayer)";
  EXPECT_EQ(r.icon().menu_texts(), (std::vector<std::string>{"打開視窗", "重新啟動排程", "退出"}));

  r.icon().press_item(2);
  r.icon().press_item(0);
  ASSERT_TRUE(log.wait_for(2));
  auto done = log.entries();
  ASSERT_EQ(done.size(), 2u);
  EXPECT_EQ(done[0].first, 2);
  EXPECT_EQ(done[1].first, 0);
  for (const auto& [item, thread] : done) {
    EXPECT_EQ(thread, r.thread_id()) << "item " << item;
    EXPECT_NE(thread, std::this_thread::get_id()) << "item " << item;
  }
  EXPECT_THROW(r.icon().press_item(3), std::out_of_range);
}

TEST(tray_icon, a_failing_action_ends_that_action_only) {
  action_log log;
  running_icon r({{"壞", [] { throw std::runtime_error("broken on purpose"); }}, {"好", log.record(1)}});
  r.icon().press_item(0);
  r.icon().press_item(1);
  r.icon().press_item(0);
  r.icon().press_item(1);
  ASSERT_TRUE(log.wait_for(2));
  EXPECT_EQ(log.entries().size(), 2u);
  EXPECT_EQ(r.icon().menu_texts(), (std::vector<std::string>{"壞", "好"}));
}

TEST(tray_icon, its_loop_runs_only_on_the_thread_that_made_it) {
  running_icon r({{"退出", [] {}}});
  EXPECT_THROW(r.icon().run(), std::logic_error);
  // Still answering on its own thread.
  EXPECT_EQ(r.icon().menu_texts(), std::vector<std::string>{"退出"});
}

TEST(tray_icon, pictures_it_cannot_take_are_refused) {
  struct bad_picture {
    const char* what;
    platform::tray_picture picture;
  };
  platform::tray_picture short_pixels = small_picture();
  short_pixels.rgba.resize(short_pixels.rgba.size() - 4);
  platform::tray_picture no_height = small_picture();
  no_height.height = 0;
  const std::vector<bad_picture> cases = {
      {"empty", platform::tray_picture{}},
      {"fewer pixels than its size", short_pixels},
      {"zero height", no_height},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_THROW(running_icon({{"退出", [] {}}}, c.picture), platform::tray_unavailable);
  }
}

// What a book started after the tray's toolkit sees of the switches the
// toolkit is given: the user's own values, or nothing where the user set none.
// Each case runs in a process of its own, so the switches are settled, as in
// the program, before any thread starts.
class tray_toolkit_switches : public testing::TestWithParam<const char*> {};

TEST_P(tray_toolkit_switches, serve_the_toolkit_and_never_reach_a_book) {
  const char* users = GetParam();  // null: the user set none
  const char* const names[] = {"GDK_GL", "NO_AT_BRIDGE"};
  for (const char* name : names)
    if (users)
      setenv(name, users, 1);
    else
      unsetenv(name);

  platform::prepare_tray_toolkit();
  bool started = false;
  std::thread([&started] { started = platform::start_tray_toolkit(); }).join();
  EXPECT_TRUE(started);

  // The toolkit read them: ours where the user set none.
  EXPECT_STREQ(std::getenv("GDK_GL"), users ? users : "disable");
  EXPECT_STREQ(std::getenv("NO_AT_BRIDGE"), users ? users : "1");

  // Through a real start, as a book is started: the child writes what it sees.
  temp_dir d;
  const std::string out = d.file("seen.txt");
  platform::detail::spawn_detached(
      {"/bin/sh", "-c", "printf '%s %s' \"${GDK_GL-<unset>}\" \"${NO_AT_BRIDGE-<unset>}\" > \"$0.tmp\" && mv \"$0.tmp\" \"$0\"",
       out},
      false);
  ASSERT_TRUE(eventually([&] { return std::filesystem::exists(out); }, 10s));
  const std::string expected = users ? std::string(users) + " " + users : "<unset> <unset>";
  EXPECT_EQ(read_bytes(out), expected);
}

INSTANTIATE_TEST_SUITE_P(user_values, tray_toolkit_switches, testing::Values(nullptr, "mine"),
                         [](const testing::TestParamInfo<const char*>& info) {
                           return std::string(info.param ? "set_by_the_user" : "unset");
                         });

}  // namespace
