// `main`: fills the main window, starts the threads and runs the event loop.
#include <fmt/format.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

#include "books/config_file_io.h"
#include "common/console.h"
#include "common/detached_thread.h"
#include "corvane.h"
#include "platform/dark_title_bar.h"
#include "platform/desktop_open.h"
#include "platform/tray.h"
#include "scheduler/scheduler_thread.h"
#include "tk/button_look.h"
#include "tk/call.h"
#include "tk/callback.h"
#include "tk/dialogs.h"
#include "tk/event_loop.h"
#include "tk/photo.h"
#include "tk/ui_thread.h"
#include "tk/widgets.h"
#include "window/image_button.h"
#include "window/main_window_texts.h"
#include "window/picture.h"
#include "window/picture_prefetch.h"
#include "window/startup_warm_up.h"
#include "window/wallpaper.h"

namespace {

const char* const search_engine_home = "https://duckduckgo.com/";

bool has_duplicates(const std::vector<std::string>& names) {
  std::unordered_set<std::string> check_list(names.begin(), names.end());
  return check_list.size() < names.size();
}

// The tool bar's buttons share one look.
std::vector<std::string> tool_bar_button(const std::string& path, const std::string& command) {
  return {"button", path, "-command", command, "-padx", "10", "-pady", "10", "-borderwidth", "2",
          "-relief", "groove", "-bg", "#85e2ff", "-fg", "black"};
}

}  // namespace

void corvane::main() {
  build_main_window();
  start_threads();
  tk::run_event_loop();
}

void corvane::build_main_window() {
  // The program icon on the window. A missing icon file is told in a box and
  // the start goes on: the window then keeps the toolkit's own icon.
  console_line("[info]正在設定icon中...");
  picture_prefetch* ready = startup_pictures_.get();
  try {
    set_prefetched_window_icon(ready, window, corvane_icon_file);
  } catch (const std::exception& e) {
    tk::show_error("錯誤", fmt::format("預設ico文件遺失。 {}", e.what()));
  }

  // Row 0 is the background area, row 1 the tool bar; a larger window gives
  // all its extra height to the background area.
  tk::call({"grid", "rowconfigure", window, "0", "-weight", "1", "-minsize", "750"});
  tk::call({"grid", "rowconfigure", window, "1", "-weight", "0", "-minsize", "50"});
  tk::call({"grid", "columnconfigure", window, "0", "-weight", "1", "-minsize", "1280"});

  // A dark title bar where the platform has one; failing that is only logged.
  try {
    platform::set_dark_title_bar(tk::call({"winfo", "id", window}));
  } catch (const std::exception& e) {
    console_line(fmt::format("[err]設定黑色標題欄失敗 {}", e.what()));
  }

  // The configuration: load it, or create it with the default text (no load
  // then: the initial values are what the default text would give).
  if (books::path_exists(config)) {
    load_config();
  } else {
    console_line("[info]正在建立配置檔案...");
    create_config();
  }

  // Books are told apart by name (a schedule line names its book), so
  // duplicate names are pointed out, once per start.
  if (has_duplicates(books()->book_name_list)) {
    tk::show_warning("警告", "已在設定檔中檢測到重名的電子書!");
    tk::show_info("資訊", "多個重名電子書可能會導致本程式無法正常解析或取得電子書資訊。請檢查設定檔並刪除重名的項目。");
  }

  // The background area: a canvas that takes the rest of the window and
  // shows a picture or a colour.
  console_line("[info]主版面加載中...");
  const std::string canvas = tk::child_path(window, "main_label");
  std::vector<std::string> canvas_args{"canvas", canvas, "-bd", "0", "-highlightthickness", "0"};
  if (main_label_background_color) {
    canvas_args.push_back("-bg");
    canvas_args.push_back(*main_label_background_color);
  }
  tk::call(canvas_args);
  tk::call({"grid", canvas, "-row", "0", "-column", "0", "-sticky", "nsew"});
  main_label = canvas;

  // The chosen background picture, when it can still be shown; the
  // configuration file keeps its line whatever happens here.
  if (main_label_background_path) {
    console_line("[info]檢測到可用背景! 套用中...");
    if (books::path_exists(*main_label_background_path)) {
      std::shared_ptr<tk::photo> background_img;
      try {
        background_img = wallpaper_photo(*main_label_background_path, 1280, 750, resample_filter::lanczos);
      } catch (const std::exception&) {
        tk::show_warning("警告", "指定的背景圖片可能已損壞");
        main_label_background_path.reset();
      }
      if (background_img) {
        try {
          tk::call({main_label, "create", "image", "0", "0", "-anchor", "nw", "-image",
                    background_img->name()});
          main_label_image = background_img;
        } catch (const std::exception& e) {
          tk::show_error("錯誤", fmt::format("設定背景失敗! {}", e.what()));
        }
      }
    } else {
      tk::show_error("錯誤", "指定背景文件不存在!");
      main_label_background_path.reset();
    }
  }

  // The pictures of the six buttons, in order (decoded during the start's
  // pause when the start asked for them).
  auto open_book_img = prefetched_picture_ctk(ready, open_book_picture, 100, 100);
  auto add_book_img = prefetched_picture_ctk(ready, add_book_picture, 100, 100);
  auto search_img = prefetched_picture_ctk(ready, search_picture, 100, 100);
  auto beach_ball_img = prefetched_picture_ctk(ready, beach_ball_icon, 95, 95);
  auto download_img = prefetched_picture_ctk(ready, download_picture, 95, 95);
  auto clock_img = prefetched_picture_ctk(ready, clock_picture, 100, 100);

  // The canvas's size now: the first redraw compares against it.
  main_label_width = std::stoi(tk::call({"winfo", "width", main_label}));
  main_label_height = std::stoi(tk::call({"winfo", "height", main_label}));

  // The buttons are filled with the canvas's own colour, read back from it.
  const std::string main_label_color = tk::call({main_label, "cget", "-background"});

  // The six picture buttons, in one row on the background area.
  auto make = [&](const char* text, std::shared_ptr<sized_image> img, std::function<void()> command) {
    return std::make_shared<image_button>(main_label, text, std::move(img), main_label_color,
                                          std::move(command));
  };
  const auto& texts = main_window_texts::picture_buttons;
  auto btn1 = make(texts[0], open_book_img, [this] { open_book_window(); });
  auto btn2 = make(texts[1], add_book_img, [this] { edit_book(); });
  auto btn3 = make(texts[2], search_img, [this] { lightweight_search_window(); });
  auto btn4 = make(texts[3], beach_ball_img, [] { platform::open_address(search_engine_home); });
  auto btn5 = make(texts[4], download_img, [this] { cache_book(); });
  auto btn6 = make(texts[5], clock_img, [this] { automatic_window(); });
  const std::vector<std::shared_ptr<image_button>> buttons{btn1, btn2, btn3, btn4, btn5, btn6};
  for (size_t column = 0; column < buttons.size(); ++column)
    tk::call({"grid", buttons[column]->path(), "-row", "0", "-column", std::to_string(column),
              "-padx", "30", "-pady", "10"});
  btn_list = buttons;

  // The tool bar: About at the right end, settings and refresh at the left.
  tool_bar = tk::child_path(window, "tool_bar");
  tk::call({"frame", tool_bar, "-bg", tool_bar_color});
  tk::call({"grid", tool_bar, "-row", "1", "-column", "0", "-sticky", "nsew"});

  const std::string about_btn = tk::child_path(tool_bar, "about_btn");
  auto about_args = tool_bar_button(about_btn, tk::make_command(tool_bar, [this] { about_window(); }));
  about_args.insert(about_args.end(), {"-text", main_window_texts::about_button});
  tk::call(about_args);
  tk::keep_colours_under_mouse(about_btn);
  tk::call({"pack", about_btn, "-side", "right", "-padx", "10"});

  // Picture buttons packed from the left, the picture kept while the bar lives.
  auto add_picture_button = [&](const std::string& icon, const char* name, std::function<void()> action) {
    auto picture = prefetched_photo(ready, icon, 32, 32);
    tool_bar_pictures.push_back(picture);
    const std::string btn = tk::child_path(tool_bar, name);
    auto args = tool_bar_button(btn, tk::make_command(tool_bar, std::move(action)));
    args.insert(args.end(), {"-image", picture->name()});
    tk::call(args);
    tk::keep_colours_under_mouse(btn);
    tk::call({"pack", btn, "-side", "left", "-padx", "10"});
  };
  add_picture_button(setting_icon, "setting_btn", [this] { settings_window(); });
  add_picture_button(refresh_icon, "refresh_btn", [this] { refresh_config(window, true); });
  startup_pictures_.reset();
  startup_toolkit_.reset();

  // Redraw on every configure event of the window and its widgets. The
  // command belongs to the canvas, and the binding goes with it.
  const std::string redraw = tk::make_command(main_label, [this] { resize_main_label(false); });
  tk::call({"bind", window, "<Configure>", redraw});
  tk::on_destroy(main_label, [main_window = window, redraw] {
    try {
      if (tk::window_exists(main_window) && tk::call({"bind", main_window, "<Configure>"}) == redraw)
        tk::call({"bind", main_window, "<Configure>", ""});
    } catch (const tk::error&) {
      // The main window is going away itself.
    }
  });
}

void corvane::start_threads() {
  // The tray first: its first step gives the main window its close action.
  // Its toolkit starts on its own thread, after the window's first frame;
  // nothing here waits for it.
  start_detached_thread([this] {
    try {
      corvane_tray_main();
    } catch (const std::exception& e) {
      std::fprintf(stderr, "Exception in the tray thread\n%s\n", e.what());
      tk::post_to_ui([this] { show_unless_reachable(); });
    }
  });
  watch_hidden_start();

  // The scheduler thread second. The tray thread may restart it already, so
  // it is stored through the same guarded step as a restart.
  auto_book_thread.replace_and_start(create_auto_book_thread_var());
}
