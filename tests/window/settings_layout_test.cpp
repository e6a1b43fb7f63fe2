// The settings window as built: its window options, the grid of ten buttons,
// four labels, two separators and the colour box, and the keyboard order.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "tk/call.h"
#include "tk/widgets.h"
#include "window/settings_window.h"
#include "window_fixture.h"

namespace {

// Adds nothing to window_test; the helpers these tests use unqualified, such as program, asset and
// new_root_children, come from it or from window_fixture.h.
class SettingsLayout : public window_test {};

// "grid info" / "pack info" as option -> value.
std::map<std::string, std::string> manager_info(const char* manager, const std::string& w) {
  // Tk answers "info" with a flat list that alternates option and value, such as "-in .f -row 0
  // -column 1", so the words are taken in pairs.
  const std::vector<std::string> words = tk::split_list(tk::call({manager, "info", w}));
  std::map<std::string, std::string> info;
  // The bound i + 1 < size drops an unpaired last word; an option that is absent reads back later
  // through operator[] as an empty string.
  for (std::size_t i = 0; i + 1 < words.size(); i += 2) info[words[i]] = words[i + 1];
  return info;
}
std::map<std::string, std::string> grid_info(const std::string& w) { return manager_info("grid", w); }

TEST_F(SettingsLayout, WindowIsAFixedSizeToplevelOverTheMainWindow) {
  const ui::settings_widgets w = ui::build_settings_window(*program);
  // The window must be mapped and laid out before winfo reports its real width and height, not the
  // size of an unmapped window.
  tk::call({"update"});
  EXPECT_EQ(tk::call({"winfo", "class", w.settings}), "Toplevel");
  EXPECT_EQ(tk::call({"winfo", "parent", w.settings}), ".");
  EXPECT_EQ(tk::call({"wm", "title", w.settings}), "設定");
  // At least 500x220, and large enough that no button is cut off.
  const int width = std::stoi(tk::call({"winfo", "width", w.settings}));
  // The requested size of settings_layout is what the grid needs to show every widget whole, so
  // the fixed size must reach at least that far.
  const int height = std::stoi(tk::call({"winfo", "height", w.settings}));
  EXPECT_GE(width, 500);
  EXPECT_GE(height, 220);
  EXPECT_GE(width, std::stoi(tk::call({"winfo", "reqwidth", w.settings_layout})));
  EXPECT_GE(height, std::stoi(tk::call({"winfo", "reqheight", w.settings_layout})));
  // btn7, btn8 and btn9 sit in column 6, the rightmost column, so each one's right edge is its x
  // plus its width: at x 400 with width 110 it needs a window at least 510 wide.
  for (const auto& b : {w.btn7, w.btn8, w.btn9}) {
    const int right = std::stoi(tk::call({"winfo", "x", b})) + std::stoi(tk::call({"winfo", "width", b}));
    EXPECT_LE(right, width) << b;
  }
  // "0 0" means neither the width nor the height can be changed by the user.
  EXPECT_EQ(tk::call({"wm", "resizable", w.settings}), "0 0");
  // An empty answer from "grab current" means no window in the application holds a grab.
  EXPECT_EQ(tk::call({"grab", "current"}), "") << "not modal";
  EXPECT_EQ(tk::call({"wm", "attributes", w.settings, "-topmost"}), "0");

  // The frame is the toplevel's only child, so every widget checked below lives in that one grid.
  EXPECT_EQ(tk::split_list(tk::call({"winfo", "children", w.settings})),
            std::vector<std::string>{w.settings_layout});
  auto pack = manager_info("pack", w.settings_layout);
  EXPECT_EQ(pack["-side"], "top");
  EXPECT_EQ(pack["-fill"], "x");
  // Rows 0 to 3 share any spare height equally, while row 4 takes none.
  for (const char* row : {"0", "1", "2", "3"})
    EXPECT_EQ(tk::call({"grid", "rowconfigure", w.settings_layout, row, "-weight"}), "1") << row;
  EXPECT_EQ(tk::call({"grid", "rowconfigure", w.settings_layout, "4", "-weight"}), "0");
  save_screenshot_if_asked(w.settings, "settings_window.png");
  // Only with a screenshot folder set does the test print the grid's own size and take a second
  // picture.
  if (std::getenv("CORVANE_SCREENSHOT_DIR") != nullptr) {
    // The grid at the size it asks for, to compare with the fixed size above.
    std::cout << "settings grid asks for " << tk::call({"winfo", "reqwidth", w.settings_layout}) << "x"
              << tk::call({"winfo", "reqheight", w.settings_layout}) << "\n";
    // An empty geometry drops the fixed size, so the window takes the size the grid asks for; the
    // update lays it out before the picture is taken.
    tk::call({"wm", "geometry", w.settings, ""});
    tk::call({"update"});
    save_screenshot_if_asked(w.settings, "settings_window_whole_grid.png");
  }
}

TEST_F(SettingsLayout, WidgetsStandInTheirCellsWithTheirOptions) {
  const ui::settings_widgets w = ui::build_settings_window(*program);
  // Tk reports every option as a string, so the expected values are kept as strings; a width or
  // height of "0" for a label is Tk's default size.
  struct cell {
    std::string widget, klass, text, row, column, padx, pady, width, height;
  };
  const std::vector<cell> cells{
      {w.label_config_info, "Label", "設定檔", "0", "1", "10", "4", "0", "0"},
      {w.btn, "Button", "清理設定檔", "1", "1", "10", "8", "13", "2"},
      {w.btn10, "Button", "編輯設定檔", "2", "1", "10", "8", "13", "2"},
      {w.label_theme_info, "Label", "主題", "0", "3", "3", "4", "0", "0"},
      {w.btn2, "Button", "更換背景圖片", "1", "3", "3", "8", "13", "2"},
      {w.btn3, "Button", "重置背景", "1", "4", "3", "8", "13", "2"},
      {w.label_color_box_info, "Label", "可用顏色列表", "2", "3", "10", "4", "0", "0"},
      {w.btn4, "Button", "更改按鍵條顏色", "3", "3", "3", "8", "13", "2"},
      {w.btn5, "Button", "更改背景顏色", "3", "4", "3", "8", "13", "2"},
      {w.btn6, "Button", "重置按鍵條顏色", "4", "3", "3", "8", "13", "2"},
      {w.label_global_info, "Label", "全域設定", "0", "6", "10", "4", "0", "0"},
      {w.btn7, "Button", "將排程加入\n系統啟動項", "1", "6", "10", "8", "13", "0"},
      {w.btn8, "Button", "重啟排程", "2", "6", "10", "8", "13", "2"},
      {w.btn9, "Button", "打開工具根目錄", "3", "6", "10", "8", "13", "2"},
  };
  for (const cell& c : cells) {
    // A failure names the cell by its text, so one loop can cover all fourteen widgets.
    SCOPED_TRACE(c.text);
    EXPECT_EQ(tk::call({"winfo", "parent", c.widget}), w.settings_layout);
    EXPECT_EQ(tk::call({"winfo", "class", c.widget}), c.klass);
    EXPECT_EQ(tk::call({c.widget, "cget", "-text"}), c.text);
    EXPECT_EQ(tk::call({c.widget, "cget", "-width"}), c.width);
    EXPECT_EQ(tk::call({c.widget, "cget", "-height"}), c.height);
    auto info = grid_info(c.widget);
    EXPECT_EQ(info["-row"], c.row);
    EXPECT_EQ(info["-column"], c.column);
    EXPECT_EQ(info["-padx"], c.padx);
    EXPECT_EQ(info["-pady"], c.pady);
    EXPECT_EQ(info["-rowspan"], "1");
    EXPECT_EQ(info["-columnspan"], "1");
    // An empty sticky leaves the widget at its own size in the middle of its cell.
    EXPECT_EQ(info["-sticky"], "") << "centred in its cell";
  }

  // The two separators fall between the column groups 1, 3 to 4 and 6.
  for (const auto& [separator, column] : {std::pair{w.separator, "2"}, std::pair{w.separator2, "5"}}) {
    SCOPED_TRACE(column);
    EXPECT_EQ(tk::call({"winfo", "class", separator}), "Frame");
    EXPECT_EQ(tk::call({separator, "cget", "-background"}), "#999999");
    EXPECT_EQ(tk::call({separator, "cget", "-width"}), "2");
    auto info = grid_info(separator);
    EXPECT_EQ(info["-row"], "0");
    EXPECT_EQ(info["-column"], column);
    EXPECT_EQ(info["-rowspan"], "6");
    // With a rowspan of 6 and sticky "ns", each separator stretches over the full height of rows 0
    // to 5.
    EXPECT_EQ(info["-sticky"], "ns");
    EXPECT_EQ(info["-padx"], "5");
  }

  EXPECT_EQ(tk::call({"winfo", "class", w.color_box}), "TCombobox");
  EXPECT_EQ(tk::call({w.color_box, "cget", "-width"}), "15");
  // Sixteen values: fifteen names and one empty string as the last entry, which split_list returns
  // as an empty element.
  const std::vector<std::string> names{"紅色",   "橙色", "黃色",   "綠色",   "藍色",   "紫色",
                                       "深藍色", "深綠色", "暗紅色", "水藍色", "青色",   "橘黃色",
                                       "淡粉色", "薄荷綠", "奶白色", ""};
  EXPECT_EQ(tk::split_list(tk::call({w.color_box, "cget", "-values"})), names);
  EXPECT_EQ(tk::call({w.color_box, "get"}), "") << "starts empty";
  // In the "normal" state the user can type any text into the box, not only pick from the list.
  EXPECT_EQ(tk::call({w.color_box, "cget", "-state"}), "normal") << "editable";
  auto info = grid_info(w.color_box);
  EXPECT_EQ(info["-row"], "2");
  EXPECT_EQ(info["-column"], "4");
  EXPECT_EQ(info["-padx"], "3");
  EXPECT_EQ(info["-pady"], "8");
  EXPECT_EQ(info["-sticky"], "");

  // Column 0 holds nothing; nothing else is in the grid.
  EXPECT_EQ(tk::call({"grid", "slaves", w.settings_layout, "-column", "0"}), "");
  // 17 is the fourteen cells, the two separators and the colour box.
  EXPECT_EQ(tk::split_list(tk::call({"grid", "slaves", w.settings_layout})).size(), 17u);
}

TEST_F(SettingsLayout, KeyboardFocusVisitsTheTenButtonsInNumberOrderThenTheColourBox) {
  const ui::settings_widgets w = ui::build_settings_window(*program);
  tk::call({"update"});
  const std::vector<std::string> order{w.btn,  w.btn2, w.btn3, w.btn4, w.btn5,     w.btn6,
                                       w.btn7, w.btn8, w.btn9, w.btn10, w.color_box};
  // Each step asks Tk for the next widget after the current one; labels and separators never
  // appear in the order, and btn10 comes after btn9 even though its cell is in column 1.
  std::string at = w.btn;
  for (std::size_t i = 1; i < order.size(); ++i) {
    at = tk::call({"tk_focusNext", at});
    EXPECT_EQ(at, order[i]) << "step " << i;
  }
  // The colour box is the last stop of the window.
  EXPECT_EQ(tk::call({"tk_focusNext", w.color_box}), w.btn);
}

TEST_F(SettingsLayout, EveryOpeningBuildsAnotherIndependentWindow) {
  const ui::settings_widgets a = ui::build_settings_window(*program);
  const ui::settings_widgets b = ui::build_settings_window(*program);
  // Each build makes new widget paths, so the two windows share no widgets.
  EXPECT_NE(a.settings, b.settings);
  EXPECT_NE(a.color_box, b.color_box);
  // Destroying the first window must leave every widget of the second in place.
  tk::destroy(a.settings);
  EXPECT_TRUE(tk::window_exists(b.settings));
  EXPECT_TRUE(tk::window_exists(b.color_box));
}

TEST_F(SettingsLayout, OpeningMethodReturnsWithTheWindowBuilt) {
  // Exactly one toplevel with the settings title is expected, showing that the call built the
  // window once and returned.
  program->settings_window();  // returns: no loop of its own
  const std::vector<std::string> tops = tk::split_list(tk::call({"winfo", "children", "."}));
  int settings_windows = 0;
  for (const std::string& t : tops)
    if (tk::call({"winfo", "class", t}) == "Toplevel" && tk::call({"wm", "title", t}) == "設定") ++settings_windows;
  EXPECT_EQ(settings_windows, 1);
}

TEST_F(SettingsLayout, MissingIconEndsTheBuildingWithTheBareWindowLeft) {
  // With the icon file gone, the build fails partway through.
  std::filesystem::remove(asset("Corvane.ico"));
  const std::vector<std::string> before = tk::split_list(tk::call({"winfo", "children", "."}));
  EXPECT_ANY_THROW(ui::build_settings_window(*program));
  // new_root_children keeps only the root's children that were not in before, that is, the window
  // the failed build left.
  const std::vector<std::string> fresh = new_root_children(before);
  ASSERT_EQ(fresh.size(), 1u);
  EXPECT_EQ(tk::call({"wm", "title", fresh[0]}), "設定");
  // The toplevel already has its title but no children, so the failure comes before any widget is
  // made.
  EXPECT_EQ(tk::call({"winfo", "children", fresh[0]}), "");
}

}  // namespace
