// The toolkit layer: argument-vector calls, callbacks tied to windows, work
// handed to the UI thread from other threads, and the dialog interface.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <thread>

#include "support/dialog_recorder.h"
#include "support/gui_fixture.h"
#include "support/temp_dir.h"
#include "tk/call.h"
#include "tk/callback.h"
#include "tk/dialogs.h"
#include "tk/interp.h"
#include "tk/ui_thread.h"
#include "tk/vars.h"
#include "tk/widgets.h"

namespace {

class toolkit_layer : public ::testing::Test {
 protected:
  void SetUp() override { tk::create_interp(); }
};

// The worker and the main thread take turns through stage: 1 means the worker's first change is
// done, 2 means the main thread has destroyed the label, and 3 means the worker's second attempt
// has finished.
TEST_F(toolkit_layer, background_thread_changes_label_and_learns_when_it_is_gone) {
  std::string label = tk::child_path(".", "lbl");
  tk::call({"label", label, "-text", "before"});

  std::atomic<int> stage{0};
  std::string failure;
  std::thread worker([&] {
    tk::invoke_on_ui([&] { tk::call({label, "configure", "-text", "from worker"}); });
    stage = 1;
    while (stage.load() != 2) std::this_thread::yield();
    try {
      tk::invoke_on_ui([&] { tk::call({label, "configure", "-text", "too late"}); });
    } catch (const tk::error& e) {
      failure = e.what();
    }
    stage = 3;
  });
  // The worker's first invoke_on_ui can only finish when the UI thread runs its work, so the main
  // thread processes events here instead of blocking.
  ASSERT_TRUE(pump_until([&] { return stage.load() == 1; }));
  EXPECT_EQ(tk::call({label, "cget", "-text"}), "from worker");
  // The label is destroyed before stage becomes 2, so the worker's second call finds that the
  // label's command is gone. The toolkit's "invalid command name" failure must then reach the
  // worker as a tk::error.
  tk::destroy(label);
  stage = 2;
  ASSERT_TRUE(pump_until([&] { return stage.load() == 3; }));
  worker.join();
  // The worker writes failure, and it is read only after the join.
  EXPECT_NE(failure.find("invalid command name"), std::string::npos) << failure;
}

// The worker's result is read only after the join. post_to_ui does not wait, so the main thread
// pumps events until the posted work has set posted_ran.
TEST_F(toolkit_layer, invoke_on_ui_returns_results_and_post_returns_at_once) {
  std::atomic<bool> posted_ran{false};
  int result = 0;
  std::thread worker([&] {
    result = tk::invoke_on_ui([] { return std::stoi(tk::call({"expr", "6*7"})); });
    tk::post_to_ui([&] { posted_ran = true; });
  });
  ASSERT_TRUE(pump_until([&] { return posted_ran.load(); }));
  worker.join();
  EXPECT_EQ(result, 42);
  // On the UI thread itself it runs at once.
  EXPECT_EQ(tk::invoke_on_ui([] { return std::string("here"); }), "here");
}

// Each text holds Tcl syntax: brackets, a variable reference, unbalanced braces, a backslash,
// quotes or a semicolon. Each one passes as a single argument word, so it must come back unchanged
// from the label, the listbox and the -listvariable. The marker file would exist only if some exec
// had run.
TEST_F(toolkit_layer, hostile_texts_pass_unchanged_and_nothing_runs) {
  temp_dir d;
  std::string marker = d.file("X");
  const std::vector<std::string> texts = {
      "[exec touch " + marker + "]", "$env(HOME)", "{", "}", "\\", "\"", "a {b} [c] $d \\e \"f\"",
      "書名 {unbalanced", "}{", ";exec touch " + marker};
  std::string label = tk::child_path(".", "lbl");
  tk::call({"label", label});
  std::string var = tk::new_var_name("rows");
  // The variable starts empty, so listbox rows 0 to size-1 are exactly the inserted texts, in
  // order.
  tk::set_list_var(var, {});
  std::string list = tk::child_path(".", "lb");
  tk::call({"listbox", list, "-listvariable", var});
  for (const auto& t : texts) {
    tk::call({label, "configure", "-text", t});
    EXPECT_EQ(tk::call({label, "cget", "-text"}), t);
    tk::call({list, "insert", "end", t});
  }
  std::vector<std::string> rows;
  for (size_t i = 0; i < texts.size(); ++i) rows.push_back(tk::call({list, "get", std::to_string(i)}));
  EXPECT_EQ(rows, texts);
  // The -listvariable follows the inserts. Writing the same list back must leave row 0 holding the
  // first text.
  EXPECT_EQ(tk::get_list_var(var), texts);
  tk::set_list_var(var, texts);
  EXPECT_EQ(tk::call({list, "get", "0"}), texts[0]);
  // update handles any pending events first, so deferred work would have run before the marker is
  // checked.
  tk::call({"update"});
  EXPECT_FALSE(std::filesystem::exists(marker));
}

// make_command ties the command to top, which raises the live count by one. Its arguments arrive
// as written, without substitution. Destroying top runs the on_destroy hooks and drops the
// command, so the count returns to its old value and calling cmd throws.
TEST_F(toolkit_layer, callbacks_receive_arguments_and_die_with_their_window) {
  std::string top = tk::make_toplevel(".", "t", "100x100");
  int before = tk::live_command_count();
  std::vector<std::string> seen;
  std::string cmd = tk::make_command(top, tk::callback([&](const std::vector<std::string>& args) {
                                       seen = args;
                                       return std::string("ok");
                                     }));
  EXPECT_EQ(tk::live_command_count(), before + 1);
  EXPECT_EQ(tk::call({cmd, "[x]", "$y"}), "ok");
  EXPECT_EQ(seen, (std::vector<std::string>{"[x]", "$y"}));
  bool destroyed = false;
  tk::on_destroy(top, [&] { destroyed = true; });
  tk::destroy(top);
  EXPECT_TRUE(destroyed);
  EXPECT_EQ(tk::live_command_count(), before);
  EXPECT_THROW(tk::call({cmd}), tk::error);
}

// An exception thrown inside a callback comes back out of tk::call as tk::error, with the same
// message.
TEST_F(toolkit_layer, a_failing_callback_becomes_a_toolkit_error) {
  std::string cmd = tk::make_command(".", [] { throw std::runtime_error("broken action"); });
  try {
    tk::call({cmd});
    FAIL() << "no error";
  } catch (const tk::error& e) {
    EXPECT_STREQ(e.what(), "broken action");
  }
}

TEST_F(toolkit_layer, send_is_removed) {
  // info commands returns an empty list when no command matches the pattern.
  EXPECT_EQ(tk::call({"info", "commands", "send"}), "");
}

// The recorder must see both boxes from the worker in the order they were shown, while the main
// thread pumps events.
TEST_F(toolkit_layer, boxes_from_a_background_thread_reach_the_recorder_in_order) {
  auto rec = std::make_shared<dialog_recorder>();
  tk::set_dialogs(rec);
  std::atomic<bool> done{false};
  std::thread worker([&] {
    tk::show_info("資訊", "one");
    tk::show_error("錯誤", "two");
    done = true;
  });
  ASSERT_TRUE(pump_until([&] { return done.load(); }));
  worker.join();
  EXPECT_EQ(rec->boxes(), (std::vector<recorded_box>{{"info", "資訊", "one"}, {"error", "錯誤", "two"}}));
  // The recorder is removed so that no later test keeps using it.
  tk::set_dialogs(nullptr);
}

}  // namespace
