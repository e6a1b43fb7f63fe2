// The settings window and its actions. Every change of the look is recorded
// as a line of config.ini and shows at once; a change whose line cannot be
// written is reported and leaves the look as it was.
#include "window/settings_window.h"

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "books/config_text.h"
#include "books/write_guard.h"
#include "corvane.h"
#include "platform/desktop_open.h"
#include "tk/call.h"
#include "tk/callback.h"
#include "tk/dialogs.h"
#include "tk/widgets.h"
#include "window/color_choices.h"
#include "window/fixed_window.h"
#include "window/image_extensions.h"
#include "window/picture.h"

namespace ui {

namespace {

constexpr const char* default_tool_bar_color = "#ffb60a";

void change_wallpaper(corvane& program, const std::string& settings) {
  const std::string path = tk::ask_open_file();
  // A cancelled chooser gives no path: there is nothing to test or report.
  if (path.empty()) return;
  const std::string extension = image_extension(path);
  if (!is_registered_image_extension(extension)) {
    tk::show_error("錯誤", "不支援的圖片格式: " + extension);
    tk::focus_force(settings);
    return;
  }
  // A path the reader would not give back (a ">" or line end would even make
  // every later start fail) is refused before anything changes.
  if (!books::accept_values(settings, {{books::written_value::look_value, path}})) return;
  if (!books::write_or_report(settings, [&] {
        program.write_new_line_to_config(books::look_line("SetBackground>", path));
      }))
    return;
  program.main_label_background_path = path;
  try {
    program.resize_main_label(true);
  } catch (const std::exception&) {
    // A file that passed the extension test but cannot be drawn (damaged,
    // or a format only ever written): the path and its line stay, as does
    // the picture shown, and the user hears it now rather than at the next
    // start, in the same words.
    tk::show_warning("警告", "指定的背景圖片可能已損壞");
    return;
  }
  tk::show_info("資訊", "背景圖片更換成功!");
  tk::focus_force(settings);
}

void reset_wallpaper(corvane& program, const std::string& settings) {
  // "SetBackground>" does not match the colour lines, so both go separately.
  if (!books::write_or_report(settings, [&] {
        program.delete_match_startswith_value_in_config("SetBackground>");
        program.delete_match_startswith_value_in_config("SetBackgroundColor>");
      }))
    return;
  program.reset_main_label();
  tk::show_info("資訊", "背景重置成功!");
  tk::focus_force(settings);
}

void reset_tool_bar_color(corvane& program, const std::string& settings) {
  if (!books::write_or_report(settings,
                              [&] { program.delete_match_startswith_value_in_config("SetToolBarColor>"); }))
    return;
  program.tool_bar_color = default_tool_bar_color;
  tk::call({program.tool_bar, "configure", "-background", program.tool_bar_color});
  tk::show_info("資訊", "按鍵條顏色重置成功!");
  tk::focus_force(settings);
}

// The code named by this window's colour box, if its text is a colour name.
std::optional<std::string> chosen_color(const std::string& color_box) {
  return color_code_for(tk::call({color_box, "get"}));
}

// The colour actions show no box of their own; only a failed write does, and
// then the look stays as it was.
void set_tool_bar_color(corvane& program, const std::string& settings, const std::string& color_box) {
  const std::optional<std::string> code = chosen_color(color_box);
  if (!code) return;
  const std::string line = books::look_line("SetToolBarColor>", *code);
  if (!books::write_or_report(settings, [&] { program.write_new_line_to_config(line); })) return;
  program.change_tool_bar_color(*code);
}

void change_wallpaper_color(corvane& program, const std::string& settings, const std::string& color_box) {
  const std::optional<std::string> code = chosen_color(color_box);
  if (!code) return;
  const std::string line = books::look_line("SetBackgroundColor>", *code);
  if (!books::write_or_report(settings, [&] { program.write_new_line_to_config(line); })) return;
  program.main_label_background_color = *code;
  program.resize_main_label(true);
}

std::string make_button(const std::string& parent, const std::string& text, bool two_lines_high,
                        const std::string& command) {
  const std::string button = tk::child_path(parent, "button");
  std::vector<std::string> argv{"button", button, "-text", text, "-width", "13"};
  if (two_lines_high) {
    argv.push_back("-height");
    argv.push_back("2");
  }
  argv.push_back("-command");
  argv.push_back(command);
  tk::call(argv);
  return button;
}

std::string make_label(const std::string& parent, const std::string& text) {
  const std::string label = tk::child_path(parent, "label");
  tk::call({"label", label, "-text", text});
  return label;
}

std::string make_separator(const std::string& parent) {
  const std::string frame = tk::child_path(parent, "frame");
  tk::call({"frame", frame, "-background", "#999999", "-width", "2"});
  return frame;
}

// A widget's cell in the settings grid, centred in it.
struct grid_cell {
  const std::string* widget;
  const char* row;
  const char* column;
  const char* padx;
  const char* pady;
};

void place(const grid_cell& cell) {
  tk::call({"grid", *cell.widget, "-row", cell.row, "-column", cell.column, "-padx", cell.padx, "-pady",
            cell.pady});
}

// The separators span every row and stretch from top to bottom.
void place_separator(const std::string& widget, const char* column) {
  tk::call({"grid", widget, "-row", "0", "-column", column, "-rowspan", "6", "-sticky", "ns",
            "-padx", "5"});
}

}  // namespace

settings_widgets build_settings_window(corvane& program) {
  settings_widgets w;
  corvane* owner = &program;

  w.settings = make_fixed_window(program.window, "設定", "500x220", program.corvane_icon_file);

  w.settings_layout = tk::child_path(w.settings, "frame");
  tk::call({"frame", w.settings_layout});
  tk::call({"pack", w.settings_layout, "-side", "top", "-fill", "x"});
  for (const char* row : {"0", "1", "2", "3"})
    tk::call({"grid", "rowconfigure", w.settings_layout, row, "-weight", "1"});

  const std::string& settings = w.settings;
  const std::string& frame = w.settings_layout;
  // The colour box is made last (keyboard order), but the colour buttons
  // need its path now; it is reserved here and created below.
  w.color_box = tk::child_path(frame, "combobox");
  const std::string color_box = w.color_box;
  auto command = [&](std::function<void()> action) {
    return tk::make_command(settings, std::move(action));
  };

  // Created in this order so that the keyboard focus follows the numbering.
  w.btn = make_button(frame, "清理設定檔", true, command([owner, settings] { owner->clean_config(settings); }));
  w.btn2 = make_button(frame, "更換背景圖片", true,
                       command([owner, settings] { change_wallpaper(*owner, settings); }));
  w.btn3 = make_button(frame, "重置背景", true,
                       command([owner, settings] { reset_wallpaper(*owner, settings); }));
  w.btn4 = make_button(frame, "更改按鍵條顏色", true,
                       command([owner, settings, color_box] { set_tool_bar_color(*owner, settings, color_box); }));
  w.btn5 = make_button(frame, "更改背景顏色", true,
                       command([owner, settings, color_box] { change_wallpaper_color(*owner, settings, color_box); }));
  w.btn6 = make_button(frame, "重置按鍵條顏色", true,
                       command([owner, settings] { reset_tool_bar_color(*owner, settings); }));
  w.btn7 = make_button(frame, "將排程加入\n系統啟動項", false,
                       command([owner, settings] { owner->add_corvane_to_background_program(settings); }));
  w.btn8 = make_button(frame, "重啟排程", true, command([owner] { owner->reset_auto_book_thread(); }));
  w.btn9 = make_button(frame, "打開工具根目錄", true, command([] { platform::open_folder(root_dir); }));
  w.btn10 = make_button(frame, "編輯設定檔", true, command([] { platform::open_file(config); }));

  w.label_config_info = make_label(frame, "設定檔");
  w.label_theme_info = make_label(frame, "主題");
  w.label_color_box_info = make_label(frame, "可用顏色列表");
  w.label_global_info = make_label(frame, "全域設定");
  w.separator = make_separator(frame);
  w.separator2 = make_separator(frame);

  tk::call({"ttk::combobox", w.color_box, "-width", "15", "-values", tk::join_list(color_list())});

  // Three groups side by side: configuration file, look, global settings.
  const grid_cell cells[] = {
      {&w.label_config_info, "0", "1", "10", "4"},
      {&w.btn, "1", "1", "10", "8"},
      {&w.btn10, "2", "1", "10", "8"},
      {&w.label_theme_info, "0", "3", "3", "4"},
      {&w.btn2, "1", "3", "3", "8"},
      {&w.btn3, "1", "4", "3", "8"},
      {&w.label_color_box_info, "2", "3", "10", "4"},
      {&w.color_box, "2", "4", "3", "8"},
      {&w.btn4, "3", "3", "3", "8"},
      {&w.btn5, "3", "4", "3", "8"},
      {&w.btn6, "4", "3", "3", "8"},
      {&w.label_global_info, "0", "6", "10", "4"},
      {&w.btn7, "1", "6", "10", "8"},
      {&w.btn8, "2", "6", "10", "8"},
      {&w.btn9, "3", "6", "10", "8"},
  };
  for (const grid_cell& cell : cells) place(cell);
  place_separator(w.separator, "2");
  place_separator(w.separator2, "5");

  // 500x220 fits the grid with the Windows default font only.
  tk::grow_to_fit(w.settings);
  return w;
}

}  // namespace ui

void corvane::settings_window() { ui::build_settings_window(*this); }
