// `main`: fills the main window, starts the threads and runs the event loop.
#include "books/config_file_io.h"
#include "common/console.h"
#include "corvane.h"
#include "tk/event_loop.h"

void corvane::main() {
  build_main_window();
  start_threads();
  tk::run_event_loop();
}

void corvane::build_main_window() {
  // Configuration: load it, or create it with the default text (no load then:
  // the initial values are what the default text would give).
  if (books::path_exists(config)) {
    load_config();
  } else {
    console_line("[info]正在建立配置檔案...");
    create_config();
  }
}

void corvane::start_threads() {}
