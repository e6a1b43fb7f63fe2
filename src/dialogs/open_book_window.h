#pragma once
// The open-book window, built over the main window; its widget paths are
// handed back so the caller (and tests) can reach them.
#include <string>

class corvane;

namespace dialogs {

struct open_book_widgets {
  std::string view;         // the toplevel
  std::string listbox;
  std::string left_label;   // "尚未選擇" / "目前已選擇: …", or "選擇框已關閉"
  std::string count_label;  // "電子書數量 {}"
  std::string open_button;
};

// Builds one open-book window (reloading config.ini silently first) and
// returns at once. A failure while building ends it where it happened,
// leaving the window with what was already made.
open_book_widgets build_open_book_window(corvane& program);

}  // namespace dialogs
