// The notification-area icon on Windows: made on its own thread, which runs
// the icon's message loop and every menu action; the menu holds the items
// in order; stop() ends the loop.
#include "platform/tray.h"

#include <windows.h>

#include <atomic>
#include <future>
#include <thread>

#include <gtest/gtest.h>

#include "support/awaited_thread.h"
#include "support/eventually.h"

namespace {

// Each pixel adds four bytes in RGBA order; at size 225 that is 50625 pixels and 202500 bytes.
platform::tray_picture red_square(int size) {
  platform::tray_picture picture;
  picture.width = picture.height = size;
  for (int i = 0; i < size * size; ++i) picture.rgba.insert(picture.rgba.end(), {200, 30, 30, 255});
  return picture;
}

TEST(TrayIcon, ShowsItsMenuAndRunsEachActionOnTheTrayThread) {
  std::atomic<int> pressed{-1};
  std::thread::id action_thread;
  // The promise hands the icon to the test thread only after the tray thread has built it.
  std::promise<std::shared_ptr<platform::tray_icon>> made;
  std::thread::id tray_thread;
  std::future<void> tray = test_support::start_awaited_thread([&] {
    tray_thread = std::this_thread::get_id();
    // The toolkit is started on the same thread that then makes the icon and runs its loop.
    ASSERT_TRUE(platform::start_tray_toolkit());
    std::vector<platform::tray_menu_item> menu;
    const char* texts[] = {"打開視窗", "重新啟動排程", "退出"};
    for (int i = 0; i < 3; ++i)
      menu.push_back({texts[i], [&, i] {
                        action_thread = std::this_thread::get_id();
                        pressed = i;
                      }});
    auto icon = std::make_shared<platform::tray_icon>("Corvane", "Corvane", red_square(225), std::move(menu));
    made.set_value(icon);
    // run() blocks in the icon's message loop until stop() is called.
    icon->run();
  });
  auto icon = made.get_future().get();
  EXPECT_TRUE(test_support::eventually([&] { return icon->shown(); }));
  EXPECT_EQ(icon->menu_texts(), (std::vector<std::string>{"打開視窗", "重新啟動排程", "退出"}));

  icon->press_item(2);
  EXPECT_TRUE(test_support::eventually([&] { return pressed == 2; }));
  // press_item was called from the test thread, but the action must run on the tray thread.
  EXPECT_EQ(action_thread, tray_thread);
  icon->press_item(0);
  EXPECT_TRUE(test_support::eventually([&] { return pressed == 0; }));
  // Only indexes 0 to 2 exist, so 3 is out of range.
  EXPECT_THROW(icon->press_item(3), std::out_of_range);

  icon->stop();
  tray.get();  // run() has returned
  EXPECT_FALSE(icon->shown());
}

TEST(TrayIcon, AnEmptyPictureIsRefused) {
  // A default tray_picture has no pixels, and construction must fail with tray_unavailable rather
  // than show a blank icon.
  EXPECT_THROW(platform::tray_icon("Corvane", "Corvane", platform::tray_picture{}, {}), platform::tray_unavailable);
}

}  // namespace
