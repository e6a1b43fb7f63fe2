#pragma once
// The add/delete window, built over the main window; its widget paths are
// handed back so the caller (and tests) can reach them.
#include <string>

class corvane;

namespace dialogs {

struct edit_book_widgets {
  std::string view;          // the toplevel
  std::string list_name;     // "可用電子書列表:"
  std::string listbox;
  std::string exists_books;  // the list box's list variable (this window's own)
  std::string name;          // text box: display name
  std::string path;          // text box: executable path
  std::string info_layout;   // the notice on characters to avoid
  std::string add_btn;
  std::string delete_btn;
};

// The notice under the two text boxes, six lines.
extern const char* const edit_book_notice;

// Builds one add/delete window listing the book lists as they stand (no
// reload) and returns at once. A failure while building ends it where it
// happened, leaving the window with what was already made.
edit_book_widgets build_edit_book_window(corvane& program);

}  // namespace dialogs
