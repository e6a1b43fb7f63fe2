#pragma once
// The cache window: copies a chosen folder into the cache folder under the
// program's folder, on a background thread per press of its button.
#include <string>

class corvane;

namespace dialogs {

struct cache_window_parts {
  std::string window;        // cache_view
  std::string path;          // the chosen folder, "" when the chooser was cancelled
  std::string cache_folder;  // root_dir joined with "cache"
  std::string start_btn;
  std::string progress;
};

// UI thread: builds the window, asks for the folder once, creates the cache
// folder and returns.
cache_window_parts open_cache_window(corvane& program);

// The cache thread's body: copies `source_folder` under `cache_folder`, shows
// each file in a status label of `window` and on the console, reports the
// outcome in boxes and a log under `log_root`, and closes `window`. A window
// closed meanwhile does not stop the copy.
void do_cache(const std::string& source_folder, const std::string& cache_folder, const std::string& window,
              const std::string& log_root);

}  // namespace dialogs
