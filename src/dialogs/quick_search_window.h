#pragma once
// The quick-search window: one folder chosen at opening, filter names typed in,
// searches of the folder and the registration of every hit as a book.
#include <string>

class corvane;

namespace dialogs {

inline constexpr const char* entry_placeholder = "請輸入內容...按下Enter後即可加入列表!";

// The widgets and variables of one quick-search window.
struct quick_search_parts {
  std::string window;
  std::string path;  // the chosen folder, "" when the chooser was cancelled
  std::string path_info;
  std::string found_book_listbox;
  std::string results_variable;  // this window's results list (also stored in found_list)
  std::string scrollbar_found;
  std::string listbox;  // filter names
  std::string filter_variable;
  std::string entry;
  std::string entry_variable;
  std::string search_btn;
  std::string add_all_btn;
};

// UI thread: builds the window (asking for the folder once) and returns.
quick_search_parts open_quick_search_window(corvane& program);

}  // namespace dialogs
