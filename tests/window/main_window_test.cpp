// Building the main window: its layout, the boxes of its failures in order,
// and what its buttons start.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "corvane.h"
#include "platform/desktop_open.h"
#include "tk/call.h"
#include "tk/photo.h"
#include "window/main_window_support.h"
#include "window/picture_files.h"

namespace {

using boxes_t = std::vector<recorded_box>;

// Only newline-terminated lines are kept: "x\ny\n" gives {"x", "y"}, "x\n\ny" gives {"x", ""}, and
// any text after the last newline is dropped.
std::vector<std::string> console_lines(const std::string& out) {
  std::vector<std::string> lines;
  size_t start = 0;
  // After each line, start moves one past the newline that ended it.
  for (size_t end; (end = out.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(out.substr(start, end - start));
  return lines;
}

TEST_F(main_window_test, first_start_lays_out_canvas_six_picture_buttons_and_tool_bar) {
  testing::internal::CaptureStdout();
  // With nullopt no config is written, so the program creates one itself, as the second console
  // line and the exists check confirm.
  corvane& p = build(std::nullopt);
  const auto lines = console_lines(testing::internal::GetCapturedStdout());
  // The three console lines must appear exactly and in this order, with nothing else printed.
  EXPECT_EQ(lines, (std::vector<std::string>{"[info]正在設定icon中...", "[info]正在建立配置檔案...",
                                             "[info]主版面加載中..."}));
  EXPECT_TRUE(std::filesystem::exists(config));
  EXPECT_EQ(boxes->boxes(), boxes_t{});

  // Root grid.
  auto row0 = options(tk::call({"grid", "rowconfigure", ".", "0"}));
  // Row 0 holds the canvas and grows (weight 1, at least 750 pixels); row 1 holds the tool bar and
  // stays fixed at 50; the single column is at least 1280 wide.
  auto row1 = options(tk::call({"grid", "rowconfigure", ".", "1"}));
  auto col0 = options(tk::call({"grid", "columnconfigure", ".", "0"}));
  EXPECT_EQ(row0["-weight"], "1");
  EXPECT_EQ(row0["-minsize"], "750");
  EXPECT_EQ(row1["-weight"], "0");
  EXPECT_EQ(row1["-minsize"], "50");
  EXPECT_EQ(col0["-weight"], "1");
  EXPECT_EQ(col0["-minsize"], "1280");

  // The background area.
  const std::string canvas = p.main_label;
  EXPECT_EQ(tk::call({"winfo", "class", canvas}), "Canvas");
  // No border and no highlight ring, so the whole widget is drawing area.
  EXPECT_EQ(tk::call({canvas, "cget", "-bd"}), "0");
  EXPECT_EQ(tk::call({canvas, "cget", "-highlightthickness"}), "0");
  EXPECT_EQ(bg(canvas), "#ffffff");
  auto canvas_grid = options(tk::call({"grid", "info", canvas}));
  EXPECT_EQ(canvas_grid["-in"], ".");
  EXPECT_EQ(canvas_grid["-row"], "0");
  EXPECT_EQ(canvas_grid["-column"], "0");
  // Sticky on all four sides, so the canvas follows the window when it grows.
  EXPECT_EQ(canvas_grid["-sticky"], "nesw");
  // Straight after building there is no item yet, but both stored sizes already have values.
  EXPECT_TRUE(items().empty());
  EXPECT_TRUE(p.main_label_width.has_value());
  EXPECT_TRUE(p.main_label_height.has_value());

  // The six picture buttons, in grid order.
  struct expected_button {
    const char* text;
    const char* picture_size;
  };
  // The buttons are listed in grid order with the square pixel size of each picture; two of the
  // six are 95 instead of 100.
  const std::vector<expected_button> table{{"OpenBook", "100"}, {"新增電子書", "100"},
                                           {"快速搜索", "100"}, {"打開瀏覽器", "95"},
                                           {"緩存電子書檔案", "95"}, {"排程", "100"}};
  ASSERT_EQ(p.btn_list.size(), table.size());
  for (size_t i = 0; i < table.size(); ++i) {
    const image_button& b = *p.btn_list[i];
    SCOPED_TRACE(table[i].text);
    EXPECT_EQ(b.text(), table[i].text);
    // The label item drawn on the button shows the same text the button object reports.
    EXPECT_EQ(tk::call({b.path(), "itemcget", "label", "-text"}), table[i].text);
    EXPECT_EQ(tk::call({b.path(), "itemcget", "label", "-fill"}), "black");
    const std::string photo = tk::call({b.path(), "itemcget", "picture", "-image"});
    EXPECT_EQ(tk::call({"image", "width", photo}), table[i].picture_size);
    EXPECT_EQ(tk::call({"image", "height", photo}), table[i].picture_size);
    auto g = options(tk::call({"grid", "info", b.path()}));
    // The buttons are gridded inside the canvas itself, all in row 0, with column i taken from
    // their position in btn_list.
    EXPECT_EQ(g["-in"], canvas);
    EXPECT_EQ(g["-row"], "0");
    EXPECT_EQ(g["-column"], std::to_string(i));
    EXPECT_EQ(g["-padx"], "30");
    EXPECT_EQ(g["-pady"], "10");
    EXPECT_EQ(b.fill_color(), "#ffffff");
    EXPECT_EQ(face(b), "#ffffff");
  }

  // The tool bar.
  EXPECT_EQ(bg(p.tool_bar), "#ffb60a");
  // The tool bar sits under the canvas in root row 1 and stretches on all sides.
  auto bar_grid = options(tk::call({"grid", "info", p.tool_bar}));
  EXPECT_EQ(bar_grid["-row"], "1");
  EXPECT_EQ(bar_grid["-column"], "0");
  EXPECT_EQ(bar_grid["-sticky"], "nesw");
  const auto packed = tk::split_list(tk::call({"pack", "slaves", p.tool_bar}));
  ASSERT_EQ(packed.size(), 3u);
  // Pack order is About first, packed on the right, then settings and refresh on the left; the
  // index checks below depend on this order.
  const std::vector<std::string> sides{"right", "left", "left"};
  for (size_t i = 0; i < packed.size(); ++i) {
    SCOPED_TRACE(i);
    const std::string& b = packed[i];
    EXPECT_EQ(tk::call({"winfo", "class", b}), "Button");
    EXPECT_EQ(options(tk::call({"pack", "info", b}))["-side"], sides[i]);
    EXPECT_EQ(options(tk::call({"pack", "info", b}))["-padx"], "10");
    EXPECT_EQ(tk::call({b, "cget", "-padx"}), "10");
    EXPECT_EQ(tk::call({b, "cget", "-pady"}), "10");
    EXPECT_EQ(tk::call({b, "cget", "-borderwidth"}), "2");
    EXPECT_EQ(tk::call({b, "cget", "-relief"}), "groove");
    EXPECT_EQ(tk::call({b, "cget", "-bg"}), "#85e2ff");
    EXPECT_EQ(tk::call({b, "cget", "-fg"}), "black");
  }
  // Only About carries text; the other two show 32x32 pictures.
  EXPECT_EQ(tk::call({packed[0], "cget", "-text"}), "關於");
  for (size_t i : {1u, 2u}) {
    const std::string photo = tk::call({packed[i], "cget", "-image"});
    EXPECT_EQ(tk::call({"image", "width", photo}), "32");
    EXPECT_EQ(tk::call({"image", "height", photo}), "32");
  }

  // On screen: 1280 x 750 above 50, settings and refresh at the left, About at the right.
  settle();
  // The on-screen sizes are only checked after settle, once the window is mapped.
  EXPECT_EQ(tk::call({"winfo", "width", canvas}), "1280");
  EXPECT_EQ(tk::call({"winfo", "height", canvas}), "750");
  EXPECT_EQ(tk::call({"winfo", "height", p.tool_bar}), "50");
  auto x = [](const std::string& w) { return std::stoi(tk::call({"winfo", "x", w})); };
  // From left to right: settings, refresh, then About near the right edge past x 1000; the picture
  // buttons also run left to right in list order.
  EXPECT_LT(x(packed[1]), x(packed[2]));
  EXPECT_LT(x(packed[2]), x(packed[0]));
  EXPECT_GT(x(packed[0]), 1000);
  for (size_t i = 1; i < p.btn_list.size(); ++i)
    EXPECT_LT(x(p.btn_list[i - 1]->path()), x(p.btn_list[i]->path()));
  // The first redraw has stored the canvas size.
  EXPECT_EQ(p.main_label_width, 1280);
  // The stored size matches the on-screen one, so the first redraw has already run.
  EXPECT_EQ(p.main_label_height, 750);
}

// The redraw binding sits on the root "." for <Configure>, and destroying the canvas removes it.
TEST_F(main_window_test, redraw_binding_sits_on_the_main_window_and_goes_with_the_canvas) {
  corvane& p = build(std::nullopt);
  EXPECT_NE(tk::call({"bind", ".", "<Configure>"}), "");
  tk::call({"destroy", p.main_label});
  EXPECT_EQ(tk::call({"bind", ".", "<Configure>"}), "");
}

TEST_F(main_window_test, missing_icon_shows_its_box_and_the_window_is_built_all_the_same) {
  std::filesystem::remove(dir->file("assets/Corvane.ico"));
  corvane& p = build(std::nullopt);
  const auto shown = boxes->boxes();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].kind, "error");
  EXPECT_EQ(shown[0].title, "錯誤");
  EXPECT_TRUE(shown[0].text.starts_with("預設ico文件遺失。 ")) << shown[0].text;
  // The box text goes on past the fixed prefix with the failure's own message.
  EXPECT_GT(shown[0].text.size(), std::string("預設ico文件遺失。 ").size()) << "the failure's own text follows";
  EXPECT_EQ(p.btn_list.size(), 6u);
  EXPECT_FALSE(p.tool_bar.empty());
}

TEST_F(main_window_test, hidden_start_builds_everything_and_shows_its_boxes) {
  std::filesystem::remove(dir->file("assets/Corvane.ico"));
  // With "--background" the window is built but starts withdrawn.
  make_program({"--background"});
  program->build_main_window();
  // Events are pumped for 200 ms so the box can appear while the window stays withdrawn.
  pump_for(std::chrono::milliseconds(200));
  EXPECT_EQ(tk::call({"wm", "state", "."}), "withdrawn");
  EXPECT_EQ(boxes->boxes().size(), 1u);
  EXPECT_EQ(program->btn_list.size(), 6u);
  // The main window is shown again afterwards.
  tk::call({"wm", "deiconify", "."});
}

TEST_F(main_window_test, duplicate_names_give_two_boxes_before_the_background_is_built) {
  // "Book" appears twice; the expected list fixes the order: the duplicate warning, then its info
  // box, and only then the missing-background error.
  build(config_lines({"Add>{Book}~{/a/reader}", "Add>{Other}~{/b/reader}", "Add>{Book}~{/c/reader}",
                      "SetBackground>{" + dir->file("gone.png") + "}"}));
  EXPECT_EQ(boxes->boxes(),
            (boxes_t{{"warning", "警告", "已在設定檔中檢測到重名的電子書!"},
                     {"info", "資訊",
                      "多個重名電子書可能會導致本程式無法正常解析或取得電子書資訊。請檢查設定檔並刪除重名的項目。"},
                     {"error", "錯誤", "指定背景文件不存在!"}}));
}

TEST_F(main_window_test, names_differing_in_case_or_blanks_are_not_duplicates) {
  // Names are compared exactly: different case or leading and trailing blanks make different
  // names, so no box appears.
  build(config_lines({"Add>{Book}~{/a}", "Add>{book}~{/b}", "Add>{Book }~{/c}", "Add>{ Book}~{/d}"}));
  EXPECT_EQ(boxes->boxes(), boxes_t{});
}

struct background_case {
  const char* name;
  const char* file;  // made in the test folder
  recorded_box expected;
};

// Runs the same check once for each background_case value listed below.
class stored_background : public main_window_test, public testing::WithParamInterface<background_case> {};

TEST_P(stored_background, unusable_file_gives_its_box_and_the_colour_shows) {
  const background_case& c = GetParam();
  const std::string path = dir->file(c.file);
  const std::string name = c.name;
  // The case name chooses how the file is made; for "missing" nothing is created, so the path does
  // not exist.
  if (name == "empty_file") write_bytes(path, "");
  if (name == "not_an_image") write_bytes(path, "Add>{x}~{y}\n");
  if (name == "truncated_png") picture_files::write_truncated_png(path);
  if (name == "truncated_jpeg") picture_files::write_truncated_jpeg(path);
  if (name == "huge_png") picture_files::write_huge_black_png(path, 20000);
  if (name == "folder") std::filesystem::create_directory(path);
  // Both the path and the colour are written in quotes, as the program's config lines allow.
  const std::string text =
      config_lines({"SetBackground>{\"" + path + "\"}", "SetBackgroundColor>{\"#00ff00\"}"});

  testing::internal::CaptureStdout();
  corvane& p = build(text);
  const auto lines = console_lines(testing::internal::GetCapturedStdout());

  // The "background found" line is printed even when the picture then turns out unusable.
  EXPECT_NE(std::find(lines.begin(), lines.end(), "[info]檢測到可用背景! 套用中..."), lines.end());
  EXPECT_EQ(boxes->boxes(), boxes_t{c.expected});
  // After the failure the stored path is cleared, so this and every later redraw uses colour mode.
  EXPECT_FALSE(p.main_label_background_path.has_value());
  EXPECT_TRUE(items().empty());
  EXPECT_EQ(bg(p.main_label), "#00ff00");
  ASSERT_EQ(p.btn_list.size(), 6u);
  for (const auto& b : p.btn_list) EXPECT_EQ(b->fill_color(), "#00ff00");
  // The config file keeps its SetBackground line even though the picture was rejected.
  EXPECT_EQ(read_config(), text) << "the configuration keeps its line";
  // The area stays in colour mode from then on.
  settle();
  EXPECT_TRUE(items().empty());
}

// Every unreadable-picture case expects the same warning box; only the missing file gets the error
// box instead.
const recorded_box broken{"warning", "警告", "指定的背景圖片可能已損壞"};

INSTANTIATE_TEST_SUITE_P(
    failures, stored_background,
    testing::Values(background_case{"missing", "missing.png", {"error", "錯誤", "指定背景文件不存在!"}},
                    background_case{"empty_file", "empty.png", broken},
                    background_case{"not_an_image", "notes.png", broken},
                    background_case{"truncated_png", "cut.png", broken},
                    background_case{"truncated_jpeg", "cut.JPG", broken},
                    background_case{"huge_png", "huge.png", broken},
                    background_case{"folder", "folder.jpg", broken}),
    [](const testing::TestParamInfo<background_case>& info) { return std::string(info.param.name); });

TEST_F(main_window_test, stored_background_is_drawn_at_1280x750_and_buttons_take_the_colour) {
  picture_files::write_two_halves(dir->file("wall.jpg"), 640, 360, "red", "blue");
  const std::string text =
      config_lines({"SetBackground>{\"" + dir->file("wall.jpg") + "\"}", "SetBackgroundColor>{#00ff00}"});
  corvane& p = build(text);
  EXPECT_EQ(boxes->boxes(), boxes_t{});
  // The wallpaper is already drawn when build returns, without settle, at the full 1280x750.
  ASSERT_EQ(items().size(), 1u);
  const std::string item = items()[0];
  EXPECT_EQ(tk::call({p.main_label, "type", item}), "image");
  EXPECT_EQ(tk::call({p.main_label, "coords", item}), "0.0 0.0");
  EXPECT_EQ(tk::call({p.main_label, "itemcget", item, "-anchor"}), "nw");
  ASSERT_TRUE(p.main_label_image);
  EXPECT_EQ(tk::call({p.main_label, "itemcget", item, "-image"}), p.main_label_image->name());
  EXPECT_EQ(p.main_label_image->width(), 1280);
  EXPECT_EQ(p.main_label_image->height(), 750);
  EXPECT_EQ(bg(p.main_label), "#00ff00");
  for (const auto& b : p.btn_list) EXPECT_EQ(b->fill_color(), "#00ff00");
  // A usable picture keeps its path stored, unlike the failure cases above.
  EXPECT_EQ(p.main_label_background_path, dir->file("wall.jpg"));
}

TEST_F(main_window_test, colour_the_toolkit_does_not_know_ends_the_start_and_changes_no_file) {
  const std::vector<std::string> texts{
      config_lines({"SetBackgroundColor>{#zzzzzz}"}),
      config_lines({"SetBackgroundColor>{}"}),
      config_lines({"SetToolBarColor>{no such colour}"}),
  };
  // For each bad colour the build throws, shows no box and leaves the file as written; clean_slate
  // then clears windows, program and boxes for the next text.
  for (const auto& text : texts) {
    SCOPED_TRACE(text);
    EXPECT_THROW(build(text), std::exception);
    EXPECT_EQ(read_config(), text);
    EXPECT_EQ(boxes->boxes(), boxes_t{});
    clean_slate();
  }
}

TEST_F(main_window_test, missing_picture_of_a_button_ends_the_start) {
  for (const char* name : {"clock.png", "settings_icon.png"}) {
    SCOPED_TRACE(name);
    const std::string kept = dir->file(std::string(name) + ".kept");
    // The picture is moved aside and put back after the build; EXPECT_THROW does not abort, so the
    // rename back always runs.
    std::filesystem::rename(dir->file(std::string("assets/") + name), kept);
    EXPECT_THROW(build(std::nullopt), std::exception);
    std::filesystem::rename(kept, dir->file(std::string("assets/") + name));
    clean_slate();
  }
}

TEST_F(main_window_test, browser_button_opens_the_search_engine_without_a_shell) {
  std::vector<std::vector<std::string>> opened;
  // The test opener records argv instead of launching anything; it is cleared again before the
  // assertions, so the hook holding a reference to the local vector does not outlive the test.
  platform::set_opener_for_tests([&](const std::vector<std::string>& argv) { opened.push_back(argv); });
  corvane& p = build(std::nullopt);
  // Index 3 is the "打開瀏覽器" button in grid order.
  p.btn_list[3]->invoke();
  platform::set_opener_for_tests(nullptr);
  ASSERT_EQ(opened.size(), 1u);
  // The URL arrives as its own argv word next to xdg-open, with no shell command line built around
  // it.
  EXPECT_EQ(opened[0], (std::vector<std::string>{"xdg-open", "https://duckduckgo.com/"}));
}

TEST_F(main_window_test, picture_and_tool_bar_buttons_open_their_windows) {
  corvane& p = build(std::nullopt);
  const auto packed = tk::split_list(tk::call({"pack", "slaves", p.tool_bar}));
  struct opener {
    std::function<void()> press;
    const char* title;
  };
  // The browser button (index 3) and refresh (packed[2]) are left out because they open no window.
  const std::vector<opener> table{
      {[&] { p.btn_list[0]->invoke(); }, "OpenBook"},
      {[&] { p.btn_list[1]->invoke(); }, "新增電子書"},
      {[&] { p.btn_list[2]->invoke(); }, "快速搜索"},
      {[&] { p.btn_list[4]->invoke(); }, "緩存電子書檔案"},
      {[&] { p.btn_list[5]->invoke(); }, "排程"},
      {[&] { tk::call({packed[0], "invoke"}); }, "關於"},
      {[&] { tk::call({packed[1], "invoke"}); }, "設定"},
  };
  for (const auto& o : table) {
    SCOPED_TRACE(o.title);
    // Only root children that appear after the press and are of class Toplevel count as opened by
    // it.
    const auto before = tk::split_list(tk::call({"winfo", "children", "."}));
    o.press();
    auto after = tk::split_list(tk::call({"winfo", "children", "."}));
    std::vector<std::string> fresh;
    for (const auto& w : after)
      if (std::find(before.begin(), before.end(), w) == before.end() && tk::call({"winfo", "class", w}) == "Toplevel")
        fresh.push_back(w);
    ASSERT_EQ(fresh.size(), 1u);
    EXPECT_EQ(tk::call({"wm", "title", fresh[0]}), o.title);
    // Destroying the window keeps it out of the next entry's comparison.
    tk::call({"destroy", fresh[0]});
  }
}

TEST_F(main_window_test, refresh_button_reloads_and_confirms_without_redrawing) {
  corvane& p = build(std::nullopt);
  const auto packed = tk::split_list(tk::call({"pack", "slaves", p.tool_bar}));
  // The config is rewritten after the build, so the refresh has new values to load.
  write_config(config_lines({"SetBackgroundColor>{#0000ff}", "SetToolBarColor>{#000080}"}));
  tk::call({packed[2], "invoke"});
  EXPECT_EQ(boxes->boxes(), (boxes_t{{"info", "資訊", "配置檔案刷新成功!"}}));
  EXPECT_EQ(p.main_label_background_color, "#0000ff");
  EXPECT_EQ(p.tool_bar_color, "#000080");
  // The reload updates only the stored colours; the canvas and tool bar keep the colours they were
  // drawn with.
  EXPECT_EQ(bg(p.main_label), "#ffffff");
  EXPECT_EQ(bg(p.tool_bar), "#ffb60a");
}

}  // namespace
