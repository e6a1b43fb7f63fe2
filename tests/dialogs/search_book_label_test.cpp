// The status label that background threads feed without waiting for the UI.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "dialogs/live_label.h"
#include "dialogs/search_cache_support.h"
#include "support/gui_fixture.h"
#include "tk/call.h"
#include "tk/widgets.h"

namespace {

using namespace std::chrono_literals;
using dialogs::live_label;
using test_windows::text_of;

class live_label_test : public gui_test {
 protected:
  void SetUp() override {
    gui_test::SetUp();
    make_program();
    window = tk::make_toplevel(".", "t", "200x50");
    label = tk::child_path(window, "label");
    tk::call({"label", label, "-text", "等待中...."});
    tk::call({"pack", label});
  }
  std::string window, label;
};

TEST_F(live_label_test, ShowsTheLatestTextOnTheTimer) {
  auto status = live_label::attach(window, label, 10ms);
  EXPECT_TRUE(status->show("/books/a/first.txt"));
  EXPECT_TRUE(status->show("/books/a/second.txt"));
  EXPECT_EQ(text_of(label), "等待中....");  // nothing shown before the UI thread's turn
  ASSERT_TRUE(pump_until([&] { return text_of(label) == "/books/a/second.txt"; }));
  // A text published later replaces it on the next tick.
  EXPECT_TRUE(status->show("/books/b/third.txt"));
  ASSERT_TRUE(pump_until([&] { return text_of(label) == "/books/b/third.txt"; }));
}

TEST_F(live_label_test, FlushShowsTheTextAtOnceForAnotherThread) {
  // A timer far away: only the flush can put the text there.
  auto status = live_label::attach(window, label, 60s);
  std::atomic<bool> done{false};
  std::thread feeder([&] {
    status->show("拷貝/books/x.txt...");
    status->flush();
    done = true;
  });
  ASSERT_TRUE(pump_until([&] { return done.load(); }));
  feeder.join();
  EXPECT_EQ(text_of(label), "拷貝/books/x.txt...");
}

TEST_F(live_label_test, AClosedWindowRefusesTextsAndLeavesNoTimerBehind) {
  std::string timers_before = tk::call({"after", "info"});
  auto status = live_label::attach(window, label, 10ms);
  EXPECT_NE(tk::call({"after", "info"}), timers_before);
  pump_for(30ms);
  tk::destroy(window);
  EXPECT_FALSE(status->window_alive());
  std::atomic<int> answer{-1};
  std::thread([&] { answer = status->show("/late/file") ? 1 : 0; }).join();
  EXPECT_EQ(answer.load(), 0);
  EXPECT_EQ(tk::call({"after", "info"}), timers_before);
  pump_for(50ms);  // no tick runs against the dead label
  EXPECT_EQ(tk::call({"after", "info"}), timers_before);
  status->flush();  // on the UI thread, for a gone window: nothing happens
}

}  // namespace
