// The tray thread's body and the main window's visibility: the close action
// hides the main window while an icon in a tray can bring it back, "打開視窗"
// shows and raises it, "退出" destroys every window and ends the event loop,
// and without an icon closing ends the run. The display needs a tray host
// (scripts/test runs `trayer`).
#include <gtest/gtest.h>
#include <tk.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <thread>

#include "platform/tray.h"
#include "support/eventually.h"
#include "support/gui_fixture.h"
#include "support/temp_dir.h"
#include "tk/call.h"
#include "tk/callback.h"
#include "tk/event_loop.h"
#include "tk/widgets.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test_support::eventually;

namespace {

// Each test makes the program with start(), runs the tray body with start_tray(), and relies on
// TearDown to stop and join the tray thread.
class tray_window_test : public gui_test {
 protected:
  void SetUp() override {
    gui_test::SetUp();
    // The tray icon's picture is read from this copied file, which the failure cases spoil and
    // then restore.
    copy_assets({"Corvane.ico"});
  }

  void TearDown() override {
    // The tray thread is stopped and joined before the base teardown, while the program it uses
    // still exists.
    stop_tray();
    gui_test::TearDown();
  }

  corvane& start(std::vector<std::string> args = {}) {
    make_program(std::move(args));
    // Processing pending Tk events first lets the tests read the window's real state.
    tk::call({"update"});
    return *program;
  }

  // Runs the tray thread's body as the program does, on a thread of its own.
  void start_tray() {
    // Any exception from the tray body is kept as text in tray_failure. tray_done is set on both
    // paths so that waiters can stop pumping.
    tray_thread = std::thread([this] {
      try {
        program->corvane_tray_main();
      } catch (const std::exception& e) {
        tray_failure = e.what();
      }
      tray_done = true;
    });
  }

  // True once the icon was made and a tray host shows it.
  bool wait_until_shown() {
    // A finished tray thread ends the wait early and counts as not shown, since the body returning
    // means the icon failed or stopped.
    return pump_until([this] { return tray_done || (program->corvane_tray && program->corvane_tray->shown()); }) &&
           !tray_done;
  }

  void stop_tray() {
    if (!tray_thread.joinable()) return;
    bool stopped = false;
    // The events the tray thread depends on are processed while waiting. stop() is called once,
    // and only after the icon exists, since corvane_tray may still be null early on.
    pump_until(
        [&] {
          if (!stopped && program->corvane_tray) {
            program->corvane_tray->stop();
            stopped = true;
          }
          return tray_done.load();
        },
        30s);
    tray_thread.join();
  }

  // What the window manager does when the title-bar close button is pressed.
  void press_close_button() {
    // The window's delete-protocol script is what the window manager runs on close; an empty
    // result means no close action is bound.
    const std::string action = tk::call({"wm", "protocol", ".", "WM_DELETE_WINDOW"});
    ASSERT_FALSE(action.empty()) << "the main window has no close action";
    tk::call({action});
  }

  static std::string state(const std::string& w) { return tk::call({"wm", "state", w}); }

  std::thread tray_thread;
  std::atomic<bool> tray_done{false};
  std::string tray_failure;
};

TEST_F(tray_window_test, the_tray_thread_sets_the_close_action_and_makes_the_icon_with_its_menu) {
  start();
  // Before the tray body runs, no close action is bound; the tray thread binds it (checked after
  // the icon shows).
  EXPECT_EQ(tk::call({"wm", "protocol", ".", "WM_DELETE_WINDOW"}), "");
  start_tray();
  ASSERT_TRUE(wait_until_shown()) << "tray thread: " << tray_failure
                                  << " (the tests need a tray host on the display, e.g. trayer)";
  EXPECT_NE(tk::call({"wm", "protocol", ".", "WM_DELETE_WINDOW"}), "");
  EXPECT_EQ(program->corvane_tray->menu_texts(), (std::vector<std::string>{"打開視窗", "重新啟動排程", "退出"}));
}

TEST_F(tray_window_test, closing_hides_the_main_window_and_every_secondary_window_stays_open) {
  start();
  const std::string about = tk::make_toplevel(".", "關於", "480x320");
  const std::string nested = tk::make_toplevel(about, "排程", "200x100");
  tk::call({"update"});
  start_tray();
  ASSERT_TRUE(wait_until_shown()) << tray_failure;

  // Two rounds show that hiding and reopening can repeat.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    press_close_button();
    tk::call({"update"});
    EXPECT_EQ(state("."), "withdrawn");
    EXPECT_EQ(tk::call({"winfo", "ismapped", "."}), "0");
    for (const auto& w : {about, nested}) {
      EXPECT_TRUE(tk::window_exists(w)) << w;
      EXPECT_EQ(state(w), "normal") << w;
      EXPECT_EQ(tk::call({"winfo", "ismapped", w}), "1") << w;
    }
    // Item 0 is "打開視窗"; its effect arrives through the UI thread, hence the pumping wait.
    program->corvane_tray->press_item(0);
    EXPECT_TRUE(pump_until([] { return state(".") == "normal"; }));
  }
  // With an icon present, closing never requests a quit.
  EXPECT_FALSE(tk::quit_requested());
}

TEST_F(tray_window_test, open_window_shows_a_hidden_main_window_and_raises_a_shown_one) {
  struct start_case {
    const char* what;
    std::vector<std::string> args;
    bool close_first;
  };
  const std::vector<start_case> cases = {
      {"closed with its close button", {}, true},
      {"started with --background", {"--background"}, false},
      {"already shown, under another window", {}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    start(c.args);
    const std::string other = tk::make_toplevel(".", "關於", "300x200");
    tk::call({"update"});
    start_tray();
    ASSERT_TRUE(wait_until_shown()) << tray_failure;
    if (c.close_first) press_close_button();
    tk::call({"update"});
    const bool hidden = state(".") == "withdrawn";
    // Here only --background is passed as an argument, so any argument means a hidden start.
    EXPECT_EQ(hidden, c.close_first || !c.args.empty());
    // For a shown main window, the other window is raised above it first; the ASSERT checks that
    // precondition so the later "isabove" proves a real raise.
    if (!hidden) {
      tk::call({"raise", other});
      tk::call({"update"});
      ASSERT_EQ(tk::call({"wm", "stackorder", ".", "isbelow", other}), "1");
    }

    program->corvane_tray->press_item(0);
    EXPECT_TRUE(pump_until([] { return state(".") == "normal" && tk::call({"winfo", "ismapped", "."}) == "1"; }));
    EXPECT_TRUE(pump_until([&] { return tk::call({"wm", "stackorder", ".", "isabove", other}) == "1"; }))
        << "the main window was not raised";
    EXPECT_TRUE(tk::window_exists(other));

    // Per-case reset: the tray flag is reused, the extra window is destroyed, and the program is
    // dropped so the next start() makes a fresh one.
    stop_tray();
    tray_done = false;
    tk::destroy(other);
    program.reset();
  }
}

TEST_F(tray_window_test, show_window_posts_its_work_and_returns_at_once) {
  start({"--background"});
  ASSERT_EQ(state("."), "withdrawn");
  // The UI thread handles no event while the other thread runs: a show that
  // waited for the UI thread would never return.
  auto returned = std::async(std::launch::async, [this] { program->show_window(); });
  if (returned.wait_for(10s) != std::future_status::ready) {
    ADD_FAILURE() << "show_window waited for the UI thread";
    // A std::async future blocks in its destructor until the task ends, so events keep being
    // processed until show_window returns instead of hanging there.
    pump_until([&] { return returned.wait_for(0s) == std::future_status::ready; });
    return;
  }
  // Right after returning the window is still withdrawn: show_window only posted the work, which
  // runs once events are pumped.
  EXPECT_EQ(state("."), "withdrawn");
  EXPECT_TRUE(pump_until([] { return state(".") == "normal"; }));
}

TEST_F(tray_window_test, an_icon_that_cannot_be_made_leaves_the_close_action_set_and_no_tray) {
  struct picture_case {
    const char* what;
    std::function<void(const std::string& path)> spoil;
  };
  const std::vector<picture_case> cases = {
      {"missing", [](const std::string& p) { fs::remove(p); }},
      {"not a picture", [](const std::string& p) { write_bytes(p, "no picture in here\n"); }},
      {"a folder", [](const std::string& p) { fs::remove(p); fs::create_directory(p); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    start();
    // The file is spoiled after the program is made but before the tray body reads it.
    c.spoil(program->corvane_icon_file);
    start_tray();
    ASSERT_TRUE(pump_until([this] { return tray_done.load(); }));
    tray_thread.join();
    EXPECT_FALSE(tray_failure.empty());
    // The failed icon leaves no tray object, yet the close action stays bound (which, without an
    // icon, ends the run, as the last test shows).
    EXPECT_EQ(program->corvane_tray, nullptr);
    EXPECT_NE(tk::call({"wm", "protocol", ".", "WM_DELETE_WINDOW"}), "");
    tray_done = false;
    tray_failure.clear();
    // remove_all also handles the folder case; the real icon is copied back for the next case.
    fs::remove_all(program->corvane_icon_file);
    fs::copy_file(fs::path(CORVANE_SOURCE_DIR) / "assets" / "Corvane.ico", program->corvane_icon_file);
    program.reset();
  }
}

// The cases below end the event loop for good, so each runs in a process of
// its own; the child reports what went wrong on stderr and exits 1.
[[noreturn]] void finish(const std::vector<std::string>& problems) {
  for (const auto& p : problems) std::fprintf(stderr, "problem: %s\n", p.c_str());
  // _Exit skips destructors and atexit handlers, so the child ends at once with status 0 when
  // nothing went wrong and 1 otherwise.
  std::_Exit(problems.empty() ? 0 : 1);
}

// An event loop that should have ended but runs on fails the child instead
// of hanging the test.
void end_if_still_running_after(std::chrono::seconds span, const char* what) {
  // A detached timer: if the event loop has not ended within the span, the child exits 1 with this
  // message.
  std::thread([span, what] {
    std::this_thread::sleep_for(span);
    finish({what});
  }).detach();
}

TEST_F(tray_window_test, quit_destroys_every_window_and_ends_the_event_loop) {
  // The threadsafe style runs the child as a fresh run of the test binary, which the tray thread
  // and Tk state need.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        std::vector<std::string> problems;
        start();
        const std::string about = tk::make_toplevel(".", "關於", "480x320");
        const std::string nested = tk::make_toplevel(about, "排程", "200x100");
        std::atomic<int> destroyed{0};
        tk::on_destroy(about, [&] { ++destroyed; });
        tk::on_destroy(nested, [&] { ++destroyed; });
        start_tray();
        if (!wait_until_shown()) finish({"no tray icon in a tray: " + tray_failure});
        press_close_button();  // quitting works on a hidden main window too
        if (state(".") != "withdrawn") problems.push_back("closing did not hide the main window");
        program->corvane_tray->press_item(2);
        end_if_still_running_after(30s, "the event loop did not end");
        tk::run_event_loop();
        if (Tk_GetNumMainWindows() != 0) problems.push_back("the main window is still there");
        if (destroyed != 2) problems.push_back("secondary windows destroyed: " + std::to_string(destroyed));
        if (!eventually([] { return tk::quit_requested(); }, 10s)) problems.push_back("no quit was requested");
        finish(problems);
      },
      ::testing::ExitedWithCode(0), "");
}

// Removing the icon file makes the tray body fail, so the test checks that closing the main window
// then ends the event loop.
TEST_F(tray_window_test, without_a_tray_icon_closing_the_main_window_ends_the_run) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        std::vector<std::string> problems;
        start();
        const std::string about = tk::make_toplevel(".", "關於", "480x320");
        fs::remove(program->corvane_icon_file);
        start_tray();
        if (!pump_until([this] { return tray_done.load(); })) finish({"the tray thread did not end"});
        if (tray_failure.empty()) problems.push_back("the tray thread ended without a failure");
        press_close_button();
        end_if_still_running_after(30s, "the event loop did not end");
        tk::run_event_loop();
        if (Tk_GetNumMainWindows() != 0) problems.push_back("the main window is still there");
        finish(problems);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
