#include "corvane.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <utility>
#include <vector>

#include "books/config_text.h"
#include "common/paths.h"
#include "platform/window_conventions.h"
#include "tk/call.h"
#include "tk/interp.h"
#include "window/main_window_texts.h"
#include "window/picture_prefetch.h"
#include "window/startup_warm_up.h"

std::string root_dir;
std::string config;
const std::string version = "3.0beta1";

std::string_view default_config_data() { return books::default_config_text(); }

corvane::corvane(const startup_options& options) {
  // The root window is the main window; every other window is its child.
  tk::create_interp();
  tk::call({"wm", "title", window, "Corvane"});
  tk::call({"wm", "geometry", window, "1280x800"});

  // The attributes' initial values: the picture files under "assets" and
  // the look settings until the configuration file is read.
  auto asset = [](const char* name) { return join_path(join_path(root_dir, "assets"), name); };
  half_life_icon = asset("half_life.ico");
  // The stored icon is written as "Corvane.ico"; this one spelling serves
  // every window and the tray on a case-sensitive file system.
  corvane_icon_file = asset("Corvane.ico");
  open_book_picture = asset("open_book.png");
  open_book_icon = asset("open_book.ico");
  add_book_picture = asset("add_book.png");
  setting_icon = asset("settings_icon.png");
  refresh_icon = asset("refresh.png");
  search_picture = asset("search_icon.png");
  search_icon = asset("search_icon.ico");
  beach_ball_icon = asset("beach_ball.png");
  download_picture = asset("download.png");
  download_icon = asset("download.ico");
  clock_picture = asset("clock.png");
  clock_icon = asset("clock.ico");
  set_books(book_lists{});
  main_label_background_path.reset();
  no_book_in_list = false;
  tool_bar_color = "#ffb60a";
  main_label_background_color = "#ffffff";
  main_label_height.reset();
  main_label_width.reset();
  set_auto_open_list({});
  stop_auto_book_thread_flag.clear();

  // A fixed 0.2 s pause before the window is filled: a deliberate part of
  // the start, which bench/start_vs_wish.sh counts apart. It is put to use:
  // the pictures `main` puts on the window are decoded meanwhile on a helper
  // thread, and the toolkit readies the window's fonts; the pause lasts
  // 0.2 s whether that work ends sooner or not.
  const auto pause_end = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
  if (options.run_main) {
    std::vector<picture_prefetch::request> pictures = {{open_book_picture, 100, 100}, {add_book_picture, 100, 100},
                                                       {search_picture, 100, 100},    {beach_ball_icon, 95, 95},
                                                       {download_picture, 95, 95},    {clock_picture, 100, 100},
                                                       {setting_icon, 32, 32},        {refresh_icon, 32, 32}};
    // The window icon is set first; Windows takes it from the ICO file itself.
    if (!platform::window_icons_from_ico_files()) pictures.insert(pictures.begin(), {corvane_icon_file, 0, 0});
    startup_pictures_ = picture_prefetch::start(std::move(pictures));
  }
  if (options.run_main)
    startup_toolkit_ = std::make_unique<startup_warm_up>(
        std::vector<std::string>(main_window_texts::picture_buttons.begin(), main_window_texts::picture_buttons.end()),
        std::vector<std::string>{main_window_texts::about_button});
  std::this_thread::sleep_until(pause_end);

  // "--background" (the autostart entry's argument) starts hidden; the tray
  // menu shows the window later.
  if (std::find(options.args.begin(), options.args.end(), "--background") != options.args.end())
    tk::call({"wm", "withdraw", window});

  // Fills the window and runs the event loop; returns when the program quits.
  if (options.run_main) main();
}

corvane::~corvane() = default;

std::shared_ptr<const book_lists> corvane::books() const {
  std::lock_guard<std::mutex> g(snapshot_lock_);
  return books_;
}

void corvane::set_books(book_lists lists) {
  auto fresh = std::make_shared<const book_lists>(std::move(lists));
  std::lock_guard<std::mutex> g(snapshot_lock_);
  books_ = std::move(fresh);
}

std::shared_ptr<const std::vector<std::string>> corvane::auto_open_list() const {
  std::lock_guard<std::mutex> g(snapshot_lock_);
  return auto_open_list_;
}

void corvane::set_auto_open_list(std::vector<std::string> lines) {
  auto fresh = std::make_shared<const std::vector<std::string>>(std::move(lines));
  std::lock_guard<std::mutex> g(snapshot_lock_);
  auto_open_list_ = std::move(fresh);
}
