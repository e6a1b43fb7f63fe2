// The settings window's buttons: what each one changes on screen, in memory
// and in config.ini, which box it shows, and where the focus goes after it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "books/config_text.h"
#include "books/read_back_rule.h"
#include "platform/desktop_open.h"
#include "scheduler/scheduler_thread.h"
#include "tk/call.h"
#include "tk/widgets.h"
#include "tk/dialogs.h"
#include "window/picture_files.h"
#include "window/settings_window.h"
#include "window_fixture.h"

namespace {

// Config lines are separated by CR LF, so every appended line is expected as crlf followed by the
// line.
const std::string crlf = "\r\n";

// Each test builds a fresh settings window on the fixture's program and runs update so the widgets
// have real sizes before any press; TearDown drops the test opener, whose lambda points at a
// vector local to one test.
class SettingsActions : public window_test {
 protected:
  void SetUp() override {
    window_test::SetUp();
    w = ui::build_settings_window(*program);
    tk::call({"update"});
  }
  void TearDown() override {
    platform::set_opener_for_tests(nullptr);
    window_test::TearDown();
  }

  // invoke runs the button's command as a click would; a Tcl error from it comes back as a thrown
  // tk::error, as the folder test relies on.
  void press(const std::string& button) { tk::call({button, "invoke"}); }
  // Every item on the main canvas; an empty list means no picture is drawn.
  std::vector<std::string> canvas_items() {
    return tk::split_list(tk::call({program->main_label, "find", "all"}));
  }
  // A box with this text, then the focus back on the settings window.
  std::vector<std::string> confirmed(const std::string& text) {
    // The steps expected from an action that shows one box and then gives the focus back to the
    // settings window.
    return {"box " + text, "focus " + w.settings};
  }
  std::string canvas_color() { return tk::call({program->main_label, "cget", "-background"}); }
  std::string tool_bar_frame_color() { return tk::call({program->tool_bar, "cget", "-background"}); }

  // A copy of the JPEG picture under another name.
  std::string picture_named(const std::string& name) {
    // copy_file throws when the target already exists, so each name may be used only once per
    // test, and a name containing a folder needs that folder made first.
    std::filesystem::copy_file(asset("IMG_0228.JPG"), dir->file(name));
    return dir->file(name);
  }

  ui::settings_widgets w;
};

// ---- background image ----

TEST_F(SettingsActions, ChosenImageIsStoredShownAndConfirmed) {
  // Any letter case: the program's own picture is "IMG_0228.JPG".
  for (const std::string name : {"sky.jpeg", "a.b.png", "IMG_0228.JPG", "photo.Jpeg"}) {
    SCOPED_TRACE(name);
    // Boxes and steps are cleared on every pass, so each check sees only this one press.
    boxes->clear();
    steps.clear();
    const std::string path = picture_named(name);
    const std::string before = read_config();
    // The scripted answer is what the next open-file chooser returns; pressing btn2 opens that
    // chooser.
    boxes->answer_open_file(path);
    press(w.btn2);

    EXPECT_EQ(program->main_label_background_path, path);
    // The path is appended as a quoted SetBackground line after CR LF, and every byte that was
    // already there stays unchanged.
    EXPECT_EQ(read_config(), before + crlf + "SetBackground>{\"" + path + "\"}");
    const std::vector<std::string> items = canvas_items();
    ASSERT_EQ(items.size(), 1u);
    const std::string image = tk::call({program->main_label, "itemcget", items[0], "-image"});
    // The single canvas image must match the canvas's current width and height.
    EXPECT_EQ(tk::call({"image", "width", image}), tk::call({"winfo", "width", program->main_label}));
    EXPECT_EQ(tk::call({"image", "height", image}), tk::call({"winfo", "height", program->main_label}));
    EXPECT_EQ(boxes->boxes(), (std::vector<recorded_box>{{"info", "資訊", "背景圖片更換成功!"}}));
    EXPECT_EQ(steps, confirmed("背景圖片更換成功!"));
  }
}

TEST_F(SettingsActions, FileWithAnUnregisteredExtensionIsRefusedAndNothingIsStored) {
  struct row {
    std::string name, shown;
  };
  // Names that begin with dots, such as "..png" and ".JPG", are expected to show an empty
  // extension, and the extension shown keeps its case, so "photo.TXT" is refused while
  // "IMG_0228.JPG" was accepted above.
  const std::vector<row> rows{
      {"notes.txt", ".txt"}, {"photo", ""}, {"..png", ""}, {".JPG", ""}, {"photo.TXT", ".TXT"}};
  // Read once, outside the loop: no refused row may change the file, so every row compares against
  // the same text.
  const std::string before = read_config();
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    boxes->clear();
    steps.clear();
    boxes->answer_open_file(picture_named(r.name));
    press(w.btn2);
    EXPECT_EQ(boxes->boxes(), (std::vector<recorded_box>{{"error", "錯誤", "不支援的圖片格式: " + r.shown}}));
    EXPECT_EQ(steps, confirmed("不支援的圖片格式: " + r.shown));
    EXPECT_EQ(program->main_label_background_path, std::nullopt);
    EXPECT_EQ(read_config(), before);
    EXPECT_TRUE(canvas_items().empty());
  }
}

TEST_F(SettingsActions, CancelledChooserChangesNothingAndShowsNothing) {
  const std::string before = read_config();
  press(w.btn2);  // no scripted answer: the chooser gives ""
  // all() also records the chooser call itself, whereas boxes(), used elsewhere, lists only
  // message boxes.
  EXPECT_EQ(boxes->all(), (std::vector<recorded_box>{{"open_file", "", ""}}));
  EXPECT_EQ(program->main_label_background_path, std::nullopt);
  EXPECT_EQ(read_config(), before);
  // No box is shown and the focus is not moved.
  EXPECT_TRUE(steps.empty());
}

TEST_F(SettingsActions, UnreadableImageIsStoredAndWarnedOfWhileTheOldPictureStays) {
  struct row {
    const char* name;
    void (*write)(const std::string& path);
  };
  const std::vector<row> rows{
      {"cut.jpg", [](const std::string& p) { picture_files::write_truncated_jpeg(p); }},
      {"broken.png", [](const std::string& p) { write_bytes(p, "not a picture"); }},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    // A good picture first: it is what must stay on screen.
    boxes->answer_open_file(picture_named(std::string("before-") + r.name + ".jpg"));
    press(w.btn2);
    ASSERT_EQ(canvas_items().size(), 1u);
    const std::string shown = tk::call({program->main_label, "itemcget", canvas_items()[0], "-image"});
    boxes->clear();
    steps.clear();

    const std::string path = dir->file(r.name);
    r.write(path);
    const std::string before = read_config();
    boxes->answer_open_file(path);
    // Through the chooser and the button's own command, as a click runs it:
    // an error escaping the action would come back from `invoke`.
    EXPECT_NO_THROW(press(w.btn2));
    // Even an unreadable picture has its path stored in memory and written to the file; only the
    // screen keeps the old image, and a warning replaces the success box.
    EXPECT_EQ(program->main_label_background_path, path);
    EXPECT_EQ(read_config(), before + crlf + "SetBackground>{\"" + path + "\"}");
    ASSERT_EQ(canvas_items().size(), 1u);
    EXPECT_EQ(tk::call({program->main_label, "itemcget", canvas_items()[0], "-image"}), shown);
    EXPECT_EQ(boxes->boxes(), (std::vector<recorded_box>{{"warning", "警告", "指定的背景圖片可能已損壞"}}));
    EXPECT_EQ(steps, std::vector<std::string>{"box 指定的背景圖片可能已損壞"}) << "no success box, no focus change";
  }
}

TEST_F(SettingsActions, MissingConfigFileIsReportedAndTheLookStaysAsItWas) {
  std::filesystem::remove(config);
  const std::string path = picture_named("sky.jpeg");
  boxes->answer_open_file(path);
  press(w.btn2);
  // The message carries the system's text for errno 2, which is the error raised when the file
  // does not exist.
  const std::string text = "寫入設定檔失敗! [Errno 2] No such file or directory";
  EXPECT_EQ(boxes->boxes(), (std::vector<recorded_box>{{"error", "錯誤", text}}));
  EXPECT_EQ(steps, confirmed(text));
  EXPECT_EQ(program->main_label_background_path, std::nullopt);
  // The failed write must not create the config file again.
  EXPECT_FALSE(std::filesystem::exists(config));
  EXPECT_TRUE(canvas_items().empty()) << "no redraw";
}

TEST_F(SettingsActions, ImagePathsThatWouldNotReadBackAreRefusedNamingTheCharacter) {
  struct row {
    std::string folder, file;
    std::vector<std::string> characters;
  };
  // Each row lists the characters the refusal must name, with a newline shown as \n and the 0xff
  // byte as \xff; the "lines" name holds newlines around text shaped like an Add line, and that
  // text must never reach the file.
  const std::vector<row> rows{
      {"a>b", "wall.png", {">"}},
      {"{brace}", "wall.png", {"{", "}"}},
      {"say \"hi\"", "wall.png", {"\""}},
      {"lines", "a\nAdd>{evil}~{evil.sh}\nb.png", {"\\n", ">", "{", "}"}},
      {"bytes", "\xff.png", {"\\xff"}},
  };
  const std::string before = read_config();
  for (const row& r : rows) {
    SCOPED_TRACE(r.folder + "/" + r.file);
    boxes->clear();
    steps.clear();
    std::filesystem::create_directories(dir->file(r.folder));
    // picture_named copies into folder/file, which is why the folder is created just before.
    const std::string path = picture_named(r.folder + "/" + r.file);
    boxes->answer_open_file(path);
    press(w.btn2);
    const std::string text = books::refusal_text(path, r.characters);
    EXPECT_EQ(boxes->boxes(), (std::vector<recorded_box>{{"warning", "警告", text}}));
    EXPECT_EQ(steps, confirmed(text));
    EXPECT_EQ(program->main_label_background_path, std::nullopt);
    EXPECT_EQ(read_config(), before);
    EXPECT_TRUE(canvas_items().empty());
  }
  // The file still loads: nothing was written that a start would fail on.
  program->refresh_config(".", false);
  EXPECT_TRUE(program->books()->book_name_list.empty());
}

// ---- resets ----

TEST_F(SettingsActions, BackgroundResetRemovesImageAndColourLinesAndWhitensTheArea) {
  const std::string path = picture_named("sky.jpeg");
  // A look line of each kind sits next to an indented SetBackground and a commented one; the
  // expected result drops the indented line too, but keeps the #-prefixed line and every unrelated
  // line.
  write_config("Add>{Book}~{/bin/true}\r\nSetBackground>{\"" + path + "\"}\r\n" +
               "SetBackgroundColor>{\"#ff0000\"}\r\nSetToolBarColor>{\"#00a2ff\"}\r\n" +
               "  SetBackground>{\"/old.png\"}\r\n#SetBackground>{\"/kept.png\"}");
  program->main_label_background_color = "#ff0000";
  program->main_label_background_path = path;
  // resize_main_label(true) draws the picture, so the reset has a canvas item to remove.
  program->resize_main_label(true);
  ASSERT_EQ(canvas_items().size(), 1u);

  press(w.btn3);
  EXPECT_EQ(read_config(),
            "Add>{Book}~{/bin/true}\r\nSetToolBarColor>{\"#00a2ff\"}\r\n#SetBackground>{\"/kept.png\"}");
  EXPECT_EQ(program->main_label_background_path, std::nullopt);
  EXPECT_EQ(program->main_label_background_color, std::nullopt);
  EXPECT_TRUE(canvas_items().empty());
  EXPECT_EQ(canvas_color(), "#ffffff");
  EXPECT_EQ(boxes->boxes(), (std::vector<recorded_box>{{"info", "資訊", "背景重置成功!"}}));
  EXPECT_EQ(steps, confirmed("背景重置成功!"));

  // A reload keeps it white: no look line is left to bring a picture back.
  const books::config_values values = program->read_config_file();
  EXPECT_EQ(values.background_path, std::nullopt);
}

TEST_F(SettingsActions, ToolBarResetRestoresTheDefaultColourWithOrWithoutLines) {
  for (const bool with_lines : {true, false}) {
    SCOPED_TRACE(with_lines);
    boxes->clear();
    steps.clear();
    const std::string rest = "Add>{Book}~{/bin/true}\r\nSetBackgroundColor>{\"#ff0000\"}";
    // With lines, two SetToolBarColor lines surround the rest and both are removed; the expected
    // rest + crlf shows that the kept last line still ends with the CR LF that followed it in the
    // file, while without lines the text stays byte for byte.
    write_config(with_lines ? "SetToolBarColor>{\"#00a2ff\"}\r\n" + rest + "\r\nSetToolBarColor>{\"#630000\"}"
                            : rest);
    // A non-default colour is set first, so the reset to #ffb60a is a visible change.
    program->change_tool_bar_color("#630000");
    press(w.btn6);
    // The kept lines keep their own line ends.
    EXPECT_EQ(read_config(), with_lines ? rest + crlf : rest);
    EXPECT_EQ(program->tool_bar_color, "#ffb60a");
    EXPECT_EQ(tool_bar_frame_color(), "#ffb60a");
    EXPECT_EQ(boxes->boxes(), (std::vector<recorded_box>{{"info", "資訊", "按鍵條顏色重置成功!"}}));
    EXPECT_EQ(steps, confirmed("按鍵條顏色重置成功!"));
  }
}

// ---- colour choice ----

TEST_F(SettingsActions, ColourButtonsDoNothingForATextThatIsNoColourName) {
  const std::string before = read_config();
  // Empty box, the empty 16th entry, a typed code, a near miss, other text.
  const std::vector<std::function<void()>> fill{
      [&] { tk::call({w.color_box, "set", ""}); },
      [&] { tk::call({w.color_box, "current", "15"}); },
      [&] { tk::call({w.color_box, "set", "#ff0000"}); },
      [&] { tk::call({w.color_box, "set", "紅色 "}); },
      [&] { tk::call({w.color_box, "set", "[exit 3]"}); },
  };
  for (std::size_t i = 0; i < fill.size(); ++i) {
    SCOPED_TRACE(i);
    // Each filler sets the box and then both colour buttons are pressed; none may write, recolour,
    // show a box or move the focus, and "[exit 3]" in particular must be taken as plain text and
    // not run as a Tcl command that would end the process.
    fill[i]();
    press(w.btn4);
    press(w.btn5);
    EXPECT_EQ(read_config(), before);
    EXPECT_EQ(program->tool_bar_color, "#ffb60a");
    EXPECT_EQ(tool_bar_frame_color(), "#ffb60a");
    EXPECT_EQ(program->main_label_background_color, "#ffffff");
    EXPECT_EQ(canvas_color(), "#ffffff");
    EXPECT_TRUE(boxes->all().empty());
    EXPECT_TRUE(steps.empty());
  }
}

TEST_F(SettingsActions, TypedColourNameColoursTheToolBarAsPickingItDoes) {
  const std::string before = read_config();
  // Typing a listed name must act as choosing it from the list: one line is appended and the tool
  // bar recolours, with no box and no focus step.
  tk::call({w.color_box, "set", "紅色"});
  press(w.btn4);
  EXPECT_EQ(tool_bar_frame_color(), "#ff0000");
  EXPECT_EQ(program->tool_bar_color, "#ff0000");
  EXPECT_EQ(read_config(), before + crlf + "SetToolBarColor>{\"#ff0000\"}");
  EXPECT_TRUE(boxes->all().empty());
  EXPECT_TRUE(steps.empty()) << "the focus is not moved";

  // current takes a zero-based index into the colour list.
  tk::call({w.color_box, "current", "9"});  // 水藍色 picked from the list
  press(w.btn4);
  EXPECT_EQ(tool_bar_frame_color(), "#00a2ff");
  EXPECT_EQ(read_config(),
            before + crlf + "SetToolBarColor>{\"#ff0000\"}" + crlf + "SetToolBarColor>{\"#00a2ff\"}");
}

TEST_F(SettingsActions, BackgroundColourShowsAtOnceInColourMode) {
  const std::string before = read_config();
  tk::call({w.color_box, "current", "4"});  // 藍色
  // With no picture set, the canvas takes the colour at once and no canvas item is drawn.
  press(w.btn5);
  EXPECT_EQ(program->main_label_background_color, "#001eff");
  EXPECT_EQ(canvas_color(), "#001eff");
  EXPECT_TRUE(canvas_items().empty());
  EXPECT_EQ(read_config(), before + crlf + "SetBackgroundColor>{\"#001eff\"}");
  EXPECT_TRUE(boxes->all().empty());
  EXPECT_TRUE(steps.empty());
}

TEST_F(SettingsActions, BackgroundColourWhileAnImageIsSetIsOnlyStored) {
  const std::string path = picture_named("sky.jpeg");
  program->main_label_background_path = path;
  program->resize_main_label(true);
  ASSERT_EQ(canvas_items().size(), 1u);
  const std::string before = read_config();
  tk::call({w.color_box, "set", "青色"});
  // While a picture is shown, the colour is stored and written, but the canvas stays white and the
  // image item stays.
  press(w.btn5);
  EXPECT_EQ(program->main_label_background_color, "#00ffea");
  EXPECT_EQ(read_config(), before + crlf + "SetBackgroundColor>{\"#00ffea\"}");
  EXPECT_EQ(canvas_items().size(), 1u) << "the image stays";
  EXPECT_EQ(canvas_color(), "#ffffff");
}

TEST_F(SettingsActions, FivePressesAppendFiveLinesAndAReloadTakesTheLast) {
  const std::string before = read_config();
  const std::vector<std::pair<std::string, std::string>> picks{
      {"紅色", "#ff0000"}, {"橙色", "#ff7b00"}, {"紅色", "#ff0000"}, {"薄荷綠", "#91ffbf"}, {"奶白色", "#fff8cc"}};
  std::string expected = before;
  // Every press appends one line and never replaces an earlier one; reading the file back takes
  // the last line of each kind.
  for (const auto& [name, code] : picks) {
    tk::call({w.color_box, "set", name});
    press(w.btn4);
    expected += crlf + "SetToolBarColor>{\"" + code + "\"}";
  }
  EXPECT_EQ(read_config(), expected);
  EXPECT_EQ(program->read_config_file().tool_bar_color, "#fff8cc");

  expected = read_config();
  // The first five list entries, at indexes 0 to 4, paired with the codes each is expected to
  // write.
  const std::vector<std::string> first_five{"#ff0000", "#ff7b00", "#ffea00", "#09ff00", "#001eff"};
  for (std::size_t i = 0; i < first_five.size(); ++i) {
    tk::call({w.color_box, "current", std::to_string(i)});
    press(w.btn5);
    expected += crlf + "SetBackgroundColor>{\"" + first_five[i] + "\"}";
  }
  EXPECT_EQ(read_config(), expected);
  EXPECT_EQ(program->read_config_file().background_color, "#001eff");
}

TEST_F(SettingsActions, TwoWindowsUseTheirOwnColourBoxes) {
  // Each window's buttons read their own colour box; once the second window is destroyed, the
  // first window's button still works.
  const ui::settings_widgets other = ui::build_settings_window(*program);
  tk::call({w.color_box, "set", "紅色"});
  tk::call({other.color_box, "set", "藍色"});
  press(w.btn4);
  EXPECT_EQ(tool_bar_frame_color(), "#ff0000");
  press(other.btn4);
  EXPECT_EQ(tool_bar_frame_color(), "#001eff");
  tk::destroy(other.settings);
  press(w.btn4);
  EXPECT_EQ(tool_bar_frame_color(), "#ff0000");
}

TEST_F(SettingsActions, ColourAndResetActionsWithoutConfigFileAreReportedAndChangeNothing) {
  // The state set before the file is removed, which every failed action must leave exactly as it
  // is.
  program->change_tool_bar_color("#123456");
  program->main_label_background_path = "/kept.png";
  std::filesystem::remove(config);
  tk::call({w.color_box, "set", "紫色"});
  const std::string text = "寫入設定檔失敗! [Errno 2] No such file or directory";
  // All four buttons must fail the same way at the write, the resets included, so none of them may
  // clear the path or the colours held in memory.
  for (const std::string& button : {w.btn4, w.btn5, w.btn3, w.btn6}) {
    SCOPED_TRACE(button);
    boxes->clear();
    steps.clear();
    press(button);
    EXPECT_EQ(boxes->boxes(), (std::vector<recorded_box>{{"error", "錯誤", text}}));
    EXPECT_EQ(steps, confirmed(text));
  }
  EXPECT_EQ(tool_bar_frame_color(), "#123456");
  EXPECT_EQ(program->tool_bar_color, "#123456");
  EXPECT_EQ(program->main_label_background_color, "#ffffff");
  EXPECT_EQ(program->main_label_background_path, "/kept.png");
  EXPECT_EQ(canvas_color(), "#ffffff");
  EXPECT_FALSE(std::filesystem::exists(config));
}

// ---- configuration file, program folder ----

TEST_F(SettingsActions, CleanWritesTheDefaultTextAndLeavesTheLookInMemory) {
  write_config("Add>{Book}~{/bin/true}\r\nSetToolBarColor>{\"#ff0000\"}");
  program->change_tool_bar_color("#ff0000");
  press(w.btn);
  // The file must hold exactly the text of default_config_data.
  EXPECT_EQ(read_config(), std::string(default_config_data()));
  const std::vector<recorded_box> shown = boxes->boxes();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].kind, "info");
  EXPECT_EQ(steps, confirmed(shown[0].text));
  // The memory is not reloaded after cleaning, so the tool bar colour stays red.
  EXPECT_EQ(program->tool_bar_color, "#ff0000");
}

TEST_F(SettingsActions, FolderAndFileOpenWithTheDesktopsDefaultApplication) {
  std::vector<std::vector<std::string>> opened;
  // The test opener records each command line instead of launching anything; TearDown removes it
  // again.
  platform::set_opener_for_tests([&](const std::vector<std::string>& argv) { opened.push_back(argv); });
  press(w.btn9);
  press(w.btn10);
  // The folder button opens root_dir and the file button the config path, each with xdg-open as
  // the command.
  EXPECT_EQ(opened, (std::vector<std::vector<std::string>>{{"xdg-open", root_dir}, {"xdg-open", config}}));
  EXPECT_TRUE(boxes->all().empty());

  // A configuration file deleted by hand: the action ends with no message.
  opened.clear();
  std::filesystem::remove(config);
  // With the file gone, the file button's command raises a Tcl error out of invoke, without
  // calling the opener or showing a box.
  EXPECT_THROW(press(w.btn10), tk::error);
  EXPECT_TRUE(opened.empty());
  EXPECT_TRUE(boxes->all().empty());
}

// ---- scheduler restart ----

TEST_F(SettingsActions, RestartButtonStartsANewSchedulerThreadAndConfirms) {
  press(w.btn8);
  // get() hands back a shared_ptr, so the first thread object stays alive after it is replaced and
  // the test can still wait on it.
  const std::shared_ptr<scheduler::scheduler_thread> started = program->auto_book_thread.get();
  ASSERT_NE(started, nullptr);
  EXPECT_TRUE(started->started());
  EXPECT_FALSE(program->stop_auto_book_thread_flag.is_set());
  EXPECT_EQ(boxes->boxes(), (std::vector<recorded_box>{{"info", "資訊", "排程已重新啟動!"}}));
  EXPECT_EQ(steps, std::vector<std::string>{"box 排程已重新啟動!"}) << "the restart moves no focus";

  // A second press replaces the thread and the first one ends.
  press(w.btn8);
  EXPECT_NE(program->auto_book_thread.get(), started);
  // The first thread must end within ten seconds once a second press replaces it.
  EXPECT_TRUE(started->wait_finished(std::chrono::seconds(10)));

  // The thread must be gone before the program object is.
  program->auto_book_thread.get()->stop.request_stop();
  EXPECT_TRUE(program->auto_book_thread.get()->wait_finished(std::chrono::seconds(10)));
}

}  // namespace
