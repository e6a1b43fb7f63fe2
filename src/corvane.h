#pragma once
// The program's one object: the main window, the book lists, the look
// settings, the schedule lines and the threads. Each subsystem's methods live
// in the folder of that subsystem.
#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "scheduler/thread_slot.h"
#include "scheduler/thread_succession.h"

// Module-level values, fixed at start-up and never changed afterwards.
extern std::string root_dir;  // the working directory at start
extern std::string config;    // root_dir joined with "config.ini"
extern const std::string version;
std::string_view default_config_data();  // the text a new configuration file starts with

class image_button;
class picture_prefetch;
class startup_warm_up;
class wallpaper_redraw;
namespace tk {
class photo;
}
namespace scheduler {
class clock;
struct scheduler_thread;
}
namespace platform {
class tray_icon;
}
namespace books {
struct config_values;
}

// The two book lists of one load, published together so that a reader on
// another thread always sees names and paths of the same state.
struct book_lists {
  std::vector<std::string> book_name_list;
  std::vector<std::string> book_executable_list;
};

// What the constructor needs from the start-up sequence.
struct startup_options {
  std::vector<std::string> args;  // the process's arguments ("--background" matters)
  bool run_main = true;           // tests build the object without running `main`
};

class corvane {
 public:
  explicit corvane(const startup_options& options);
  ~corvane();
  corvane(const corvane&) = delete;
  corvane& operator=(const corvane&) = delete;

  // ---- attributes set by the constructor, in this order ----
  std::string window = ".";  // the main window
  std::string half_life_icon;
  std::string corvane_icon_file;  // the program icon: window, tray and dialogs
  std::string open_book_picture;
  std::string open_book_icon;
  std::string add_book_picture;
  std::string setting_icon;
  std::string refresh_icon;
  std::string search_picture;
  std::string search_icon;
  std::string beach_ball_icon;
  std::string download_picture;
  std::string download_icon;
  std::string clock_picture;
  std::string clock_icon;
  // book_name_list / book_executable_list: see books() below.
  std::optional<std::string> main_label_background_path;
  bool no_book_in_list = false;  // set by the window opened last; each window keeps its own copy
  std::string tool_bar_color = "#ffb60a";
  std::optional<std::string> main_label_background_color = std::string("#ffffff");
  std::optional<int> main_label_height;
  std::optional<int> main_label_width;
  // auto_open_list: see auto_open_list() below.
  // Setting it stops the running scheduler thread (see scheduler/thread_slot.h).
  scheduler::stop_flag stop_auto_book_thread_flag{auto_book_thread};

  // ---- attributes that later operations add ----
  std::string main_label;  // the background canvas
  std::shared_ptr<tk::photo> main_label_image;  // the picture the canvas shows, held while shown
  std::shared_ptr<wallpaper_redraw> main_label_redraw;  // the wallpaper at a new size, off the UI thread
  std::vector<std::shared_ptr<image_button>> btn_list;
  std::string tool_bar;
  std::vector<std::shared_ptr<tk::photo>> tool_bar_pictures;  // keep the tool bar icons alive
  scheduler::thread_slot auto_book_thread;  // the scheduler thread that watches now
  std::shared_ptr<platform::tray_icon> corvane_tray;
  std::string booK_name;
  std::string found_list;  // list variable of the latest quick-search window
  std::optional<std::string> now_book;
  std::shared_ptr<scheduler::clock> scheduler_clock;  // replaced by tests; none: the system clock
  scheduler::thread_succession auto_book_succession;  // what one scheduler thread hands to the next

  // ---- shared snapshots (read from other threads) ----
  std::shared_ptr<const book_lists> books() const;
  void set_books(book_lists lists);
  std::shared_ptr<const std::vector<std::string>> auto_open_list() const;
  void set_auto_open_list(std::vector<std::string> lines);

  // ---- book registry ----
  void create_config();
  books::config_values read_config_file();
  void load_config();
  void refresh_config(const std::string& window, bool alert = true);
  void write_new_line_to_config(const std::string& new_data);
  void delete_match_startswith_value_in_config(const std::string& startswith_string);
  void clean_config(const std::string& window);
  // True when the book line was written (false: refused with a warning box).
  bool add_book_to_config(const std::string& window, const std::string& book_name,
                          const std::string& book_path, bool normal_name = false,
                          bool no_message = false);
  void delete_book(const std::string& book_name, const std::string& book_path);
  void open_book(const std::string& window, const std::string& book_name,
                 const std::string& book_path);

  // ---- start-up and main window ----
  void main();
  void build_main_window();  // steps of `main` before its threads and event loop
  void start_threads();
  void resize_main_label(bool do_resize_now = false);
  void reset_main_label();
  void change_tool_bar_color(const std::string& color);
  void settings_window();
  void about_window();

  // ---- book dialogs ----
  void open_book_window();
  void edit_book();
  void lightweight_search_window();
  void search_book(const std::string& in_window, const std::string& search_path,
                   const std::vector<std::string>& filter_list,
                   const std::string& results_variable);
  void cache_book();

  // ---- scheduler, tray and autostart ----
  void auto_book_main(std::shared_ptr<scheduler::scheduler_thread> self);
  std::shared_ptr<scheduler::scheduler_thread> create_auto_book_thread_var();
  void reset_auto_book_thread();
  void automatic_window();
  void corvane_tray_main();
  void close_window();
  void show_window();
  void quit_corvane();
  // A hidden start whose icon no tray has taken a few seconds later shows the
  // main window, so the program can always be reached (UI thread).
  void watch_hidden_start();
  void show_unless_reachable();
  void add_corvane_to_background_program(const std::string& window);

 private:
  // The main window's pictures, made during the start's pause; gone once the
  // window is built.
  std::shared_ptr<picture_prefetch> startup_pictures_;
  // The toolkit's fonts and colour table, readied during the same pause.
  std::unique_ptr<startup_warm_up> startup_toolkit_;
  mutable std::mutex snapshot_lock_;
  std::shared_ptr<const book_lists> books_ = std::make_shared<book_lists>();
  std::shared_ptr<const std::vector<std::string>> auto_open_list_ =
      std::make_shared<std::vector<std::string>>();
};
