// Characters beyond U+FFFF (emoji): whatever way they come back out of Tcl,
// the program gets standard UTF-8, so a line written from them is valid
// UTF-8 and reads back as the same text. Tcl 8.6 hands such characters out as
// surrogate halves after its own string work (file names listed by `glob`,
// which the file chooser uses, string operations in Tcl code).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "books/config_text.h"
#include "dialogs/edit_book_window.h"
#include "dialogs/open_book_window.h"
#include "hostile/hostile_support.h"
#include "tk/call.h"
#include "tk/callback.h"
#include "tk/dialogs.h"
#include "tk/vars.h"
#include "window/settings_window.h"

namespace {

using namespace hostile;

const std::string grin = "\xF0\x9F\x98\x80";        // U+1F600
const std::string music = "\xF0\x9D\x84\x9E";       // U+1D11E
const std::string last_plane = "\xF4\x8F\xBF\xBD";  // U+10FFFD

// Tcl's own file names follow the system encoding; fix it to UTF-8 so the
// result does not depend on the locale the tests run in.
void use_utf8_file_names() { tk::call({"encoding", "system", "utf-8"}); }

class non_bmp_test : public hostile::hostile_test {};

TEST_F(non_bmp_test, text_that_tcl_reworked_comes_back_as_standard_utf8_on_every_way_out) {
  make_program();
  use_utf8_file_names();
  const std::string text = "書" + grin + "a" + music + last_plane;

  // A call's result.
  EXPECT_EQ(tk::call({"string", "range", text, "0", "end"}), text);
  EXPECT_EQ(tk::call({"string", "map", tk::join_list({"a", "b"}), text}), "書" + grin + "b" + music + last_plane);
  // A file name listed by Tcl, as the file chooser lists them.
  const std::string file = "a" + grin + " 書.png";
  book_at(file);
  const strings listed = tk::split_list(tk::call({"glob", "-directory", dir->path(), "-tails", "a*.png"}));
  EXPECT_EQ(listed, strings{file});
  EXPECT_EQ(tk::call({"file", "tail", dir->file(file)}), file);
  // A variable Tcl code set, a list element, a callback's arguments.
  tk::call({"apply", "{t} {set ::hostile_v [string range $t 0 end]}", text});
  EXPECT_EQ(tk::get_var("::hostile_v"), text);
  tk::call({"apply", "{t} {set ::hostile_l [list [string range $t 0 end] x]}", text});
  EXPECT_EQ(tk::get_list_var("::hostile_l"), (strings{text, "x"}));
  strings received;
  const std::string cmd = tk::make_command(".", tk::callback([&](const strings& args) {
                                             received = args;
                                             return std::string();
                                           }));
  tk::call({"apply", "{c t} {$c [string range $t 0 end] [string range $t 1 2]}", cmd, text});
  EXPECT_EQ(received, (strings{text, grin}));
  for (const std::string& s : received) EXPECT_TRUE(books::is_valid_utf8(s));
}

TEST_F(non_bmp_test, emoji_in_the_add_delete_text_boxes_give_a_valid_line_that_reads_back_the_same) {
  corvane& p = program_with(std::string(books::default_config_text()));
  const dialogs::edit_book_widgets w = dialogs::build_edit_book_window(p);
  tk::call({"update"});
  const std::string name = "笑" + grin + " book " + music;
  const std::string path = book_at("run" + grin + last_plane);
  hostile::type_into(w.name, name);
  hostile::type_into(w.path, path);
  console_of([&] { tk::call({w.add_btn, "invoke"}); });

  const std::string written = read_config();
  EXPECT_TRUE(books::is_valid_utf8(written));
  EXPECT_EQ(written, std::string(books::default_config_text()) + "\r\n" + book_line_of(name, path));
  EXPECT_EQ(names(), strings{name});
  EXPECT_EQ(paths(), strings{path});
  EXPECT_EQ(listbox_rows(w.listbox), (strings{"無可用電子書", name + ">" + path}));
  ASSERT_EQ(boxes->boxes().size(), 2u);
  EXPECT_EQ(boxes->boxes()[0].text, "電子書名稱 " + name + " 已新增到設定檔!");

  // Listed and started as written.
  const dialogs::open_book_widgets open = dialogs::build_open_book_window(p);
  tk::call({"update"});
  EXPECT_EQ(listbox_rows(open.listbox), strings{name});
  choose_row(open.listbox, 0);
  EXPECT_EQ(text_of(open.left_label), "目前已選擇: " + name);
  tk::call({open.open_button, "invoke"});
  const auto records = record_run_log::wait_for(runs, 1);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].argv, strings{path});
}

// The file chooser of the toolkit itself, answered the way a user does: the
// file is picked from the chooser's own list, then "Open".
class chooser_picks : public dialog_recorder {
 public:
  std::string ask_open_file() override {
    pick_when_listed();
    return tk::toolkit_dialogs()->ask_open_file();
  }
  bool picked = false;

 private:
  void pick_when_listed() {
    const std::string cmd = tk::make_command(".", std::function<void()>([this] {
      const std::string icons = ".__tk_filedialog.contents.icons";
      if (tk::call({"winfo", "exists", icons}) == "1") {
        const int count = std::stoi(tk::call({icons, "index", "end"}));
        for (int i = 0; i < count; ++i) {
          // The one picture in the folder; its name is matched by its ASCII
          // end, so the pick does not depend on how the name comes back.
          const std::string shown = tk::call({icons, "get", std::to_string(i)});
          if (!shown.ends_with(".png")) continue;
          tk::call({icons, "selection", "set", std::to_string(i)});
          tk::call({".__tk_filedialog.contents.f2.ok", "invoke"});
          picked = true;
          return;
        }
      }
      if (++tries_ < 200) pick_when_listed();
      else tk::call({".__tk_filedialog.contents.f2.cancel", "invoke"});
    }));
    tk::call({"after", "20", cmd});
  }
  int tries_ = 0;
};

class non_bmp_chooser_test : public hostile::hostile_test {
 protected:
  void SetUp() override {
    picture = "背景" + grin + ".png";
    chooser = std::make_shared<chooser_picks>();
    boxes = chooser;
    hostile::hostile_test::SetUp();
    copy_every_picture();
    std::filesystem::copy_file(std::filesystem::path(CORVANE_SOURCE_DIR) / "assets" / "half_life.png",
                               dir->file(picture));
  }
  std::string picture;
  std::shared_ptr<chooser_picks> chooser;
};

TEST_F(non_bmp_chooser_test, a_background_picked_in_the_file_chooser_is_written_as_valid_utf8) {
  write_config(std::string(books::default_config_text()));
  corvane& p = make_program();
  use_utf8_file_names();
  p.build_main_window();
  const ui::settings_widgets w = ui::build_settings_window(p);
  tk::call({"update"});
  boxes->clear();

  tk::call({w.btn2, "invoke"});
  ASSERT_TRUE(chooser->picked);
  const std::string path = dir->file(picture);
  const std::string written = read_config();
  EXPECT_TRUE(books::is_valid_utf8(written));
  EXPECT_EQ(written, std::string(books::default_config_text()) + "\r\n" + books::look_line("SetBackground>", path));
  EXPECT_EQ(p.main_label_background_path, path);
  EXPECT_EQ(boxes->boxes(), (std::vector<recorded_box>{{"info", "資訊", "背景圖片更換成功!"}}));

  // The next load reads the same path back.
  p.load_config();
  EXPECT_EQ(p.main_label_background_path, path);
}

}  // namespace
