#pragma once
// The folder search as the user runs it: the progress window over the window
// that asked, and the search thread that waits, walks, shows each file and
// hands the hits to the results list of that window.
#include <chrono>
#include <string>
#include <vector>

namespace dialogs {

struct search_request {
  std::string in_window;                                     // parent of the progress window
  std::string search_path;                                   // as the folder chooser gave it; may be empty
  std::vector<std::string> filter_list;                      // stems to look for
  std::string results_variable;                              // list variable that receives the hits
  std::string icon_file;                                     // the progress window's icon
  std::chrono::milliseconds wait = std::chrono::seconds(2);  // before the bar starts
};

struct search_window_parts {
  std::string window;    // the progress window
  std::string label;     // "等待中....", then the file being examined
  std::string progress;  // the bar
};

// UI thread: builds the progress window, starts the search thread and returns.
search_window_parts open_search(const search_request& request);

}  // namespace dialogs
