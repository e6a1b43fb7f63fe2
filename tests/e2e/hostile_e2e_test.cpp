// Hostile input against the real program and real keys: a config.ini that is
// not UTF-8 or is a folder, an "assets" that is a file, a 100,000-book file,
// and text typed on the keyboard (characters beyond U+FFFF, Tcl's special
// characters) into the add/delete window. Boxes are answered with keys.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "books/config_text.h"
#include "dialogs/book_entry_window_support.h"
#include "dialogs/edit_book_window.h"
#include "support/gui_fixture.h"
#include "support/keymap.h"
#include "support/program_runner.h"
#include "support/temp_dir.h"
#include "tk/call.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using strings = std::vector<std::string>;

namespace {

// The first visible window with this title that is not one of `seen`.
std::string wait_for_new_window(const std::string& title, const strings& seen, std::chrono::milliseconds deadline) {
  const auto end = std::chrono::steady_clock::now() + deadline;
  while (std::chrono::steady_clock::now() < end) {
    for (const std::string& id : find_windows(title, true))
      if (std::find(seen.begin(), seen.end(), id) == seen.end()) return id;
    std::this_thread::sleep_for(100ms);
  }
  return "";
}

// Visible Tk main windows with this title: the tray icon a tray host shows
// carries the program's name as well, so the class tells them apart.
bool tk_main_window_shown(const std::string& title) {
  std::istringstream tree(run_and_read({"xwininfo", "-root", "-tree"}));
  const std::string wanted = "\"" + title + "\": (\"tk\" \"Tk\")";
  for (std::string line; std::getline(tree, line);) {
    const auto at = line.find("0x");
    if (at == std::string::npos || line.find(wanted) == std::string::npos) continue;
    const std::string id = line.substr(at, line.find(' ', at) - at);
    if (run_and_read({"xwininfo", "-id", id}).find("Map State: IsViewable") != std::string::npos) return true;
  }
  return false;
}

void answer(const std::string& id) {
  run_and_read({"xdotool", "windowfocus", "--sync", id});
  run_and_read({"xdotool", "key", "--clearmodifiers", "Return"});
}

// Every file and folder below `root` with its bytes, to see that nothing
// under it changed.
std::vector<std::pair<std::string, std::string>> snapshot(const std::string& root) {
  std::vector<std::pair<std::string, std::string>> out;
  if (fs::is_regular_file(root)) return {{root, read_bytes(root)}};
  for (const auto& e : fs::recursive_directory_iterator(root))
    out.emplace_back(e.path().string(), e.is_regular_file() ? read_bytes(e.path().string()) : "<dir>");
  std::sort(out.begin(), out.end());
  return out;
}

// A start that must end with exactly the boxes counted, each answered, and
// exit status 0.
void expect_start_ends_after_boxes(running_program& p, int count) {
  strings seen;
  for (int i = 0; i < count; ++i) {
    const std::string id = wait_for_new_window("錯誤", seen, 20s);
    ASSERT_FALSE(id.empty()) << "box " << i + 1 << " of " << count << " did not come\n" << p.errors();
    EXPECT_TRUE(p.running());
    seen.push_back(id);
    answer(id);
  }
  EXPECT_EQ(p.wait_exit(10s), std::optional<int>(0)) << p.errors();
}

TEST(hostile_e2e, a_config_ini_that_is_not_utf8_ends_the_start_with_the_box_and_stays_unchanged) {
  temp_dir d;
  const std::string bad = "Add>{Good}~{/bin/good}\r\nAdd>{B\xFF\xFEk}~{/bin/b}\r\n# \xED\xA0\xBD\xED\xB8\x80\r\n";
  write_bytes(d.file("config.ini"), bad);
  running_program p(d.path(), {CORVANE_BINARY});
  expect_start_ends_after_boxes(p, 1);
  EXPECT_EQ(read_bytes(d.file("config.ini")), bad);
  EXPECT_NE(p.output().find("[info]加載配置檔案"), std::string::npos) << p.output();
}

TEST(hostile_e2e, a_config_ini_that_is_a_folder_ends_the_start_with_the_box_and_the_folder_stays) {
  temp_dir d;
  fs::create_directories(d.file("config.ini/sub"));
  write_bytes(d.file("config.ini/inside.txt"), "kept");
  write_bytes(d.file("config.ini/sub/deeper.ini"), "Add>{A}~{/a}\r\n");
  const auto before = snapshot(d.file("config.ini"));
  running_program p(d.path(), {CORVANE_BINARY});
  expect_start_ends_after_boxes(p, 1);
  EXPECT_TRUE(fs::is_directory(d.file("config.ini")));
  EXPECT_EQ(snapshot(d.file("config.ini")), before);
}

TEST(hostile_e2e, an_assets_file_gives_the_icon_box_then_the_start_box_and_stays_unchanged) {
  temp_dir d;
  const std::string bytes = "not a folder of pictures\n";
  write_bytes(d.file("assets"), bytes);
  running_program p(d.path(), {CORVANE_BINARY});
  expect_start_ends_after_boxes(p, 2);
  EXPECT_EQ(read_bytes(d.file("assets")), bytes);
  EXPECT_TRUE(fs::is_regular_file(d.file("assets")));
  // Nothing was written out of the stored pictures, and the pictures' text is empty.
  EXPECT_EQ(read_bytes(d.file("build/data.txt")), "");
  EXPECT_EQ(p.output().rfind("[info]正在設定icon中...\n", 0), 0u) << p.output();
}

TEST(hostile_e2e, a_100000_book_config_ini_starts_without_a_box_and_stays_unchanged) {
  temp_dir d;
  std::string text(books::default_config_text());
  for (int i = 0; i < 100000; ++i) {
    char line[96];
    std::snprintf(line, sizeof line, "Add>{書 %06d}~{/opt/books/%06d/run}\r\n", i, i);
    text += line;
  }
  write_bytes(d.file("config.ini"), text);
  const auto start = std::chrono::steady_clock::now();
  running_program p(d.path(), {CORVANE_BINARY});
  const auto until = start + 60s;
  while (!tk_main_window_shown("Corvane") && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(50ms);
  ASSERT_TRUE(tk_main_window_shown("Corvane")) << p.errors();
  std::cout << "note: the main window came after "
            << std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count()
            << " s (first start: pictures written too)\n";
  // The tray thread's line comes once the event loop runs, after every box
  // the start could show.
  const auto ready_until = std::chrono::steady_clock::now() + 60s;
  auto settled = [&] {
    return p.output().find("[info]背景程式已創建\n") != std::string::npos || !find_windows("錯誤", true).empty() ||
           !find_windows("警告", true).empty();
  };
  while (!settled() && std::chrono::steady_clock::now() < ready_until) std::this_thread::sleep_for(50ms);
  EXPECT_TRUE(find_windows("錯誤", true).empty());
  EXPECT_TRUE(find_windows("警告", true).empty());
  EXPECT_NE(p.output().find("[info]背景程式已創建\n"), std::string::npos) << p.output();
  EXPECT_TRUE(p.running());
  EXPECT_EQ(read_bytes(d.file("config.ini")), text);
  EXPECT_NE(p.output().find("[info]加載配置檔案"), std::string::npos);
}

// Keys typed on the display into the add/delete window of this process.
class typed_text_test : public gui_test {
 protected:
  void SetUp() override {
    gui_test::SetUp();
    fs::create_directory(dir->file("assets"));
    fs::copy_file(fs::path(CORVANE_SOURCE_DIR) / "assets" / "Corvane.ico", dir->file("assets/Corvane.ico"));
  }
  // Gives the text box the keyboard focus and types `text` with xdotool while
  // this process handles its events. xdotool types a character the keymap
  // lacks by remapping a spare key, and now and then the key arrives before
  // the toolkit has seen the new mapping and the character is lost: the box
  // is then emptied and the text typed again, a few times at most.
  void type_keys(const std::string& view, const std::string& text_box, const std::string& text) {
    for (int attempt = 0; attempt < 4; ++attempt) {
      tk::call({text_box, "delete", "1.0", "end"});
      tk::call({"raise", view});
      tk::call({"focus", "-force", text_box});
      ASSERT_TRUE(pump_until([&] { return tk::call({"focus"}) == text_box; }));
      ASSERT_TRUE(test_support::map_keys_for(text));
      std::atomic<bool> done{false};
      std::thread typist([&] {
        // xdotool reads its text in the locale it runs in.
        run_and_read({"env", "LC_ALL=C.UTF-8", "xdotool", "type", "--delay", "40", text});
        done = true;
      });
      pump_until([&] { return done.load(); }, 60s);
      typist.join();
      // The last keys may still be on their way.
      pump_until([&] { return tk::call({text_box, "get", "1.0", "end-1c"}) == text; }, 10s);
      if (tk::call({text_box, "get", "1.0", "end-1c"}) == text) return;
    }
  }
};

TEST_F(typed_text_test, characters_beyond_the_bmp_and_tcl_specials_typed_give_a_valid_line_read_back_the_same) {
  write_config(std::string(books::default_config_text()));
  corvane& p = make_program();
  const dialogs::edit_book_widgets w = dialogs::build_edit_book_window(p);
  ASSERT_TRUE(pump_until([&] { return tk::call({"winfo", "ismapped", w.name}) == "1"; }));

  const std::string grin = "\xF0\x9F\x98\x80", music = "\xF0\x9D\x84\x9E";
  // Braces would not read back (the reader drops them) and are refused
  // elsewhere; every other Tcl special stays as typed.
  const std::string name = "笑" + grin + " [exec touch X] $env(HOME) (a) \\ \" ; " + music;
  const std::string path = dir->file("run" + grin);
  type_keys(w.view, w.name, name);
  type_keys(w.view, w.path, path);
  ASSERT_EQ(tk::call({w.name, "get", "1.0", "end-1c"}), name);
  ASSERT_EQ(tk::call({w.path, "get", "1.0", "end-1c"}), path);

  ::testing::internal::CaptureStdout();
  tk::call({w.add_btn, "invoke"});
  ::testing::internal::GetCapturedStdout();
  const std::string written = read_config();
  EXPECT_TRUE(books::is_valid_utf8(written));
  EXPECT_EQ(written, std::string(books::default_config_text()) + "\r\nAdd>{" + name + "}~{" + path + "}");
  EXPECT_EQ(p.books()->book_name_list,
            strings{name});
  EXPECT_EQ(p.books()->book_executable_list, strings{path});
  EXPECT_FALSE(fs::exists(dir->file("X")));
}

}  // namespace
