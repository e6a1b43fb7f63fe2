// The schedule editor's line reaches config.ini only when it reads back
// unchanged and the write succeeds; otherwise a box says why, the editor
// takes the focus back, and neither the schedule in memory nor the
// scheduler changes.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "books/read_back_rule.h"
#include "corvane.h"
#include "scheduler/schedule_editor.h"
#include "scheduler/scheduler_thread.h"
#include "support/gui_fixture.h"
#include "tk/call.h"
#include "tk/vars.h"

namespace {

// SetUp runs in order: assets, a default config.ini, the program, then one old schedule entry.
// Every case checks that this entry is still the only one afterwards.
class schedule_editor_write_test : public gui_test {
 protected:
  void SetUp() override {
    gui_test::SetUp();
    copy_assets({"clock.ico", "Corvane.ico"});
    write_config(std::string(default_config_data()));
    make_program();
    program->set_auto_open_list({"AutoOpen>[Old]~[FORMAT-A=Week:1Hour:1Min:1]"});
  }
  void TearDown() override {
    if (program) {
      // A running scheduler thread is asked to stop, so running_count can reach zero before the
      // GUI fixture is torn down.
      if (const auto current = program->auto_book_thread.get()) current->stop.request_stop();
    }
    EXPECT_TRUE(pump_until([] { return scheduler::scheduler_thread::running_count() == 0; }));
    gui_test::TearDown();
  }
};

TEST_F(schedule_editor_write_test, a_refused_or_failed_line_is_reported_and_nothing_changes) {
  struct write_case {
    const char* label;
    std::string book;
    bool config_is_a_folder;
    recorded_box box;
  };
  // This is the line the editor is expected to build from the name "a\nb" and the entry "7:14:5".
  // The refusal text names the line feed it contains.
  const std::string refused_line = "AutoOpen>[a\nb]~[FORMAT-A=Week:7Hour:14Min:5]";
  const std::vector<write_case> cases{
      {"config.ini is a folder", "Book", true, {"error", "錯誤", "寫入設定檔失敗! [Errno 21] Is a directory"}},
      {"a line end in the book's name", "a\nb", false,
       {"warning", "警告", books::refusal_text(refused_line, {"\\n"})}},
  };
  for (const write_case& c : cases) {
    SCOPED_TRACE(c.label);
    boxes->clear();
    program->set_books(book_lists{{c.book}, {"/books/b.exe"}});
    // A folder named config.ini makes the write fail with Errno 21, while the line itself is still
    // accepted.
    if (c.config_is_a_folder) {
      std::filesystem::remove(config);
      std::filesystem::create_directory(config);
    }
    // The folder case has no file to read, so "before" is only used for the plain-file case.
    const std::string before = c.config_is_a_folder ? "" : read_config();
    const scheduler::schedule_editor_widgets w = scheduler::build_schedule_editor(*program);
    // With exportselection off, Tk keeps the listbox selection when the focus moves, so row 0
    // stays selected.
    tk::call({w.listbox, "configure", "-exportselection", "0"});
    tk::call({w.listbox, "selection", "set", "0"});
    // "selection set" alone does not raise <<ListboxSelect>>, so the event is generated to run the
    // editor's selection handler.
    tk::call({"event", "generate", w.listbox, "<<ListboxSelect>>"});
    tk::set_var(w.entry_var1, "7:14:5");
    tk::set_var(w.entry_var2, "");
    tk::call({"focus", w.listbox});
    // Each box moves the focus to the listbox. The focus check below therefore shows that the
    // editor takes the focus back after the box, not just that it never lost it.
    boxes->on_box([&](const recorded_box&) { tk::call({"focus", w.listbox}); });

    tk::call({w.add_auto_btn, "invoke"});

    EXPECT_EQ(boxes->boxes(), std::vector<recorded_box>{c.box});
    EXPECT_EQ(tk::call({"focus", "-lastfor", w.view}), w.view) << "the editor takes the focus back";
    EXPECT_EQ(*program->auto_open_list(),
              std::vector<std::string>{"AutoOpen>[Old]~[FORMAT-A=Week:1Hour:1Min:1]"});
    EXPECT_EQ(program->auto_book_thread.get(), nullptr) << "no restart";
    if (c.config_is_a_folder) {
      EXPECT_TRUE(std::filesystem::is_directory(config));
      std::filesystem::remove(config);
      // A fresh config.ini is written so the next case and TearDown find a normal file.
      write_config(std::string(default_config_data()));
    } else {
      EXPECT_EQ(read_config(), before);
    }
    // The hook captures w, so it is cleared before the editor's view is destroyed.
    boxes->on_box(nullptr);
    tk::call({"destroy", w.view});
  }
}

}  // namespace
