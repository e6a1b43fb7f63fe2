// The toolkit's message boxes on the display: each box is a window of its
// own over the window that asked, several may be open at once, each waiting
// thread is released by its own box only, and the grab and the focus go
// back where they were. Stacking under a real window manager is checked in
// the end-to-end tests.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <tuple>
#include <string>
#include <thread>
#include <vector>

#include "support/gui_fixture.h"
#include "tk/asker.h"
#include "tk/call.h"
#include "tk/callback.h"
#include "tk/dialogs.h"
#include "tk/interp.h"
#include "tk/message_box.h"
#include "tk/ui_thread.h"
#include "tk/widgets.h"
#include "tk/window_visibility.h"

namespace {

int number(std::initializer_list<std::string_view> argv) { return std::stoi(tk::call(argv)); }

class message_boxes : public gui_test {
 protected:
  void SetUp() override {
    gui_test::SetUp();
    tk::create_interp();
    tk::set_dialogs(tk::toolkit_dialogs());
  }

  // A shown top-level window at a known place.
  std::string shown_window(const std::string& geometry) {
    const std::string w = tk::make_toplevel(".", "asker", geometry);
    EXPECT_TRUE(pump_until([&] { return tk::call({"winfo", "viewable", w}) == "1"; }));
    return w;
  }

  std::vector<std::string> open_boxes() { return tk::open_message_boxes(); }
  void press_ok(const std::string& box) { tk::call({box + ".ok", "invoke"}); }
};

// A thread that shows a box and notes when it got its answer.
struct waiting_thread {
  std::atomic<bool> answered{false};
  std::thread thread;
  waiting_thread(tk::box_kind kind, std::string title, std::string text, std::string asker = "") {
    thread = std::thread([this, kind, title, text, asker] {
      tk::asker_scope asking(asker);
      if (kind == tk::box_kind::info) tk::show_info(title, text);
      if (kind == tk::box_kind::warning) tk::show_warning(title, text);
      if (kind == tk::box_kind::error) tk::show_error(title, text);
      answered = true;
    });
  }
  ~waiting_thread() {
    if (thread.joinable()) thread.join();
  }
};

TEST_F(message_boxes, boxes_open_together_stay_apart_and_each_answers_only_its_own_thread) {
  // Closed oldest first, and newest first.
  for (const bool oldest_first : {true, false}) {
    SCOPED_TRACE(oldest_first ? "oldest first" : "newest first");
    waiting_thread first(tk::box_kind::info, "資訊", "緩存成功!");
    ASSERT_TRUE(pump_until([&] { return open_boxes().size() == 1; }));
    waiting_thread second(tk::box_kind::warning, "警告", "某些文件緩存失敗。");
    ASSERT_TRUE(pump_until([&] { return open_boxes().size() == 2; }));

    const std::vector<std::string> boxes = open_boxes();
    ASSERT_NE(boxes[0], boxes[1]);
    for (const auto& [box, title, text] : {std::tuple{boxes[0], "資訊", "緩存成功!"},
                                           std::tuple{boxes[1], "警告", "某些文件緩存失敗。"}}) {
      EXPECT_EQ(tk::call({"winfo", "viewable", box}), "1");
      EXPECT_EQ(tk::call({"wm", "title", box}), title);
      EXPECT_EQ(tk::call({box + ".msg", "cget", "-text"}), text);
    }
    EXPECT_EQ(tk::call({"grab", "current", "."}), boxes[1]) << "the newest box is modal";
    EXPECT_EQ(tk::call({"focus"}), boxes[1] + ".ok");

    const std::string closed = oldest_first ? boxes[0] : boxes[1];
    const std::string kept = oldest_first ? boxes[1] : boxes[0];
    waiting_thread& released = oldest_first ? first : second;
    waiting_thread& waiting = oldest_first ? second : first;
    press_ok(closed);
    ASSERT_TRUE(pump_until([&] { return released.answered.load(); }));
    pump_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(waiting.answered.load()) << "its box is still open";
    EXPECT_EQ(open_boxes(), std::vector<std::string>{kept});
    EXPECT_EQ(tk::call({"winfo", "viewable", kept}), "1");
    EXPECT_EQ(tk::call({"grab", "current", "."}), kept);
    EXPECT_EQ(tk::call({"focus"}), kept + ".ok");

    press_ok(kept);
    ASSERT_TRUE(pump_until([&] { return waiting.answered.load(); }));
    EXPECT_TRUE(open_boxes().empty());
    EXPECT_EQ(tk::call({"grab", "current", "."}), "");
  }
}

TEST_F(message_boxes, a_box_asked_from_the_ui_thread_and_one_from_a_thread_close_in_any_order) {
  // The UI thread waits in its box; another box comes meanwhile, and the
  // first one closed lets the UI thread go on while the second stays.
  std::atomic<bool> other_answered{false};
  std::string older, newer;
  std::thread driver([&] {
    auto boxes = [] { return tk::invoke_on_ui([] { return tk::open_message_boxes(); }); };
    while (boxes().size() != 1) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::thread([&] {
      tk::show_error("錯誤", "排程");
      other_answered = true;
    }).detach();
    while (boxes().size() != 2) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    older = boxes()[0];
    newer = boxes()[1];
    tk::invoke_on_ui([&] { tk::call({older + ".ok", "invoke"}); });
  });
  tk::show_info("資訊", "配置檔案刷新成功!");  // returns once its own box is closed
  driver.join();
  EXPECT_EQ(open_boxes(), std::vector<std::string>{newer});
  EXPECT_FALSE(other_answered.load());
  press_ok(newer);
  EXPECT_TRUE(pump_until([&] { return other_answered.load(); }));
}

TEST_F(message_boxes, a_box_is_transient_for_centred_on_and_focused_over_the_window_that_asked) {
  const std::string asker = shown_window("400x300+300+200");
  const std::string entry = tk::child_path(asker, "entry");
  tk::call({"entry", entry});
  tk::call({"pack", entry});
  tk::call({"focus", "-force", entry});
  ASSERT_TRUE(pump_until([&] { return tk::call({"focus"}) == entry; }));

  waiting_thread asking(tk::box_kind::error, "錯誤", "找不到可用的電子書。", entry);
  ASSERT_TRUE(pump_until([&] { return open_boxes().size() == 1; }));
  const std::string box = open_boxes()[0];
  ASSERT_TRUE(pump_until([&] { return tk::call({"winfo", "viewable", box}) == "1"; }));
  EXPECT_EQ(tk::call({"wm", "transient", box}), asker);
  const int box_cx = number({"winfo", "rootx", box}) + number({"winfo", "width", box}) / 2;
  const int box_cy = number({"winfo", "rooty", box}) + number({"winfo", "height", box}) / 2;
  const int asker_cx = number({"winfo", "rootx", asker}) + 200, asker_cy = number({"winfo", "rooty", asker}) + 150;
  EXPECT_NEAR(box_cx, asker_cx, 2);
  EXPECT_NEAR(box_cy, asker_cy, 2);
  EXPECT_EQ(tk::call({"focus"}), box + ".ok");
  EXPECT_EQ(tk::call({"grab", "current", "."}), box);

  press_ok(box);
  ASSERT_TRUE(pump_until([&] { return asking.answered.load(); }));
  EXPECT_EQ(tk::call({"focus"}), entry) << "the focus is back where it was";
}

TEST_F(message_boxes, a_hidden_or_vanished_asker_leaves_the_box_to_the_main_window_or_the_screen) {
  tk::call({"wm", "geometry", ".", "400x300+500+400"});
  ASSERT_TRUE(pump_until([&] { return tk::call({"winfo", "viewable", "."}) == "1"; }));
  const std::string hidden = shown_window("300x200+10+10");
  tk::call({"wm", "withdraw", hidden});
  const std::string gone = shown_window("300x200+10+10");
  tk::destroy(gone);
  struct row {
    std::string asker;
    bool main_shown;
  };
  for (const row& r : {row{hidden, true}, row{gone, true}, row{"", true}, row{hidden, false}}) {
    SCOPED_TRACE(r.asker + (r.main_shown ? " over the main window" : " with the main window hidden"));
    if (!r.main_shown) tk::call({"wm", "withdraw", "."});
    waiting_thread asking(tk::box_kind::info, "資訊", "排程已重新啟動!", r.asker);
    ASSERT_TRUE(pump_until([&] { return open_boxes().size() == 1; }));
    const std::string box = open_boxes()[0];
    ASSERT_TRUE(pump_until([&] { return tk::call({"winfo", "viewable", box}) == "1"; }));
    // A hidden window would take its transient box out of sight with it.
    EXPECT_EQ(tk::call({"wm", "transient", box}), r.main_shown ? "." : "");
    const int cx = number({"winfo", "rootx", box}) + number({"winfo", "width", box}) / 2;
    const int cy = number({"winfo", "rooty", box}) + number({"winfo", "height", box}) / 2;
    EXPECT_NEAR(cx, r.main_shown ? 700 : number({"winfo", "screenwidth", "."}) / 2, 2);
    EXPECT_NEAR(cy, r.main_shown ? 550 : number({"winfo", "screenheight", "."}) / 2, 2);
    press_ok(box);
    ASSERT_TRUE(pump_until([&] { return asking.answered.load(); }));
  }
  tk::call({"wm", "deiconify", "."});
}

// The window that asked goes while its box is up (closed, or the main window
// hidden): the box stays on the screen, over the main window while that is
// shown and alone otherwise, and its answer still reaches the waiter.
TEST_F(message_boxes, a_box_outlives_its_window_and_still_answers) {
  tk::call({"wm", "geometry", ".", "400x300+500+400"});
  ASSERT_TRUE(pump_until([&] { return tk::call({"winfo", "viewable", "."}) == "1"; }));
  struct row {
    const char* name;
    bool main_shown;
    bool asker_is_main;  // else a window of its own, destroyed
  };
  for (const row& r : {row{"window closed", true, false}, row{"window closed, main hidden", false, false},
                       row{"main window hidden", false, true}}) {
    SCOPED_TRACE(r.name);
    tk::call({"wm", "deiconify", "."});
    ASSERT_TRUE(pump_until([&] { return tk::call({"winfo", "viewable", "."}) == "1"; }));
    const std::string asker = r.asker_is_main ? "." : shown_window("300x200+10+10");
    waiting_thread asking(tk::box_kind::info, "資訊", "排程已重新啟動!", asker);
    ASSERT_TRUE(pump_until([&] { return open_boxes().size() == 1; }));
    const std::string box = open_boxes()[0];
    ASSERT_TRUE(pump_until([&] { return tk::call({"winfo", "viewable", box}) == "1"; }));
    ASSERT_EQ(tk::call({"wm", "transient", box}), asker);

    if (!r.main_shown) tk::hide_window(".");
    if (!r.asker_is_main) tk::destroy(asker);
    EXPECT_EQ(tk::call({"wm", "transient", box}), r.main_shown ? "." : "");
    // Still on the screen a while later, holding the grab, unanswered.
    pump_for(std::chrono::milliseconds(300));
    EXPECT_EQ(tk::call({"winfo", "viewable", box}), "1");
    EXPECT_EQ(tk::call({"grab", "current"}), box);
    EXPECT_FALSE(asking.answered.load());
    press_ok(box);
    EXPECT_TRUE(pump_until([&] { return asking.answered.load(); }));
  }
  tk::call({"wm", "deiconify", "."});
}

TEST_F(message_boxes, every_way_of_closing_releases_the_waiting_thread) {
  struct way {
    const char* name;
    std::function<void(const std::string& box)> close;
  };
  const std::vector<way> ways{
      {"OK button", [](const std::string& box) { tk::call({box + ".ok", "invoke"}); }},
      {"close request", [](const std::string& box) { tk::call({tk::call({"wm", "protocol", box, "WM_DELETE_WINDOW"})}); }},
      {"Escape", [](const std::string& box) { tk::call({"event", "generate", box + ".ok", "<Escape>"}); }},
      {"destroyed", [](const std::string& box) { tk::destroy(box); }},
  };
  for (const way& w : ways) {
    SCOPED_TRACE(w.name);
    waiting_thread asking(tk::box_kind::warning, "警告", "指定的背景圖片可能已損壞");
    ASSERT_TRUE(pump_until([&] { return open_boxes().size() == 1; }));
    const std::string box = open_boxes()[0];
    w.close(box);
    EXPECT_TRUE(pump_until([&] { return asking.answered.load(); }));
    EXPECT_TRUE(open_boxes().empty());
    EXPECT_FALSE(tk::window_exists(box));
  }
}

TEST_F(message_boxes, title_and_text_are_shown_as_written_and_never_run) {
  const std::string mark = dir->file("ran");
  const std::string text = "[exec touch " + mark + "] $env(HOME) {unbalanced \\";
  waiting_thread asking(tk::box_kind::error, "[exec touch " + mark + "]", text);
  ASSERT_TRUE(pump_until([&] { return open_boxes().size() == 1; }));
  const std::string box = open_boxes()[0];
  EXPECT_EQ(tk::call({box + ".msg", "cget", "-text"}), text);
  EXPECT_EQ(tk::call({"wm", "title", box}), "[exec touch " + mark + "]");
  press_ok(box);
  ASSERT_TRUE(pump_until([&] { return asking.answered.load(); }));
  EXPECT_FALSE(std::filesystem::exists(mark));
}

// Which window asked: a callback's own window, a thread's named window, or
// else the main window.
TEST_F(message_boxes, the_asker_is_the_callbacks_window_or_the_threads_or_the_main_window) {
  tk::set_dialogs(boxes);
  const std::string window = shown_window("300x200+10+10");
  const std::string button = tk::child_path(window, "button");
  tk::call({"button", button});
  tk::call({button, "configure", "-command", tk::make_command(button, [] { tk::show_error("錯誤", "無可用電子書。"); })});
  const std::string on_main = tk::child_path(".", "button");
  tk::call({"button", on_main});
  tk::call({on_main, "configure", "-command", tk::make_command(on_main, [] { tk::show_info("資訊", "x"); })});
  tk::call({button, "invoke"});
  tk::call({on_main, "invoke"});
  // The recorder hands each box to the UI thread, which keeps working here.
  auto in_thread = [](std::function<void()> fn) {
    std::atomic<bool> done{false};
    std::thread t([&] {
      fn();
      done = true;
    });
    EXPECT_TRUE(pump_until([&] { return done.load(); }));
    t.join();
  };
  in_thread([&] {
    {
      tk::asker_scope asking(button);
      tk::show_info("資訊", "緩存成功!");
    }
    tk::show_info("資訊", "排程已重新啟動!");  // no window of its own
  });
  tk::destroy(window);
  in_thread([&] {
    tk::asker_scope asking(button);  // gone by now
    tk::show_info("資訊", "緩存成功!");
  });
  EXPECT_EQ(boxes->askers(), (std::vector<std::string>{window, ".", window, ".", "."}));
}

// Work handed to the UI thread asks as the thread that handed it over, even
// when it runs inside another window's callback (one waiting in a box).
TEST_F(message_boxes, posted_work_asks_as_its_poster_not_as_the_callback_running_then) {
  tk::set_dialogs(boxes);
  const std::string window = shown_window("300x200+10+10");
  {
    tk::asker_scope inside_a_callback(window);
    std::thread poster([] { tk::post_to_ui([] { tk::show_error("錯誤", "無法啟動"); }); });
    poster.join();
    ASSERT_TRUE(pump_until([&] { return boxes->askers().size() == 1; }));
  }
  EXPECT_EQ(boxes->askers(), std::vector<std::string>{"."});
}

}  // namespace
