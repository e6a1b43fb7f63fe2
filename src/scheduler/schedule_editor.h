#pragma once
// The schedule editor ("排程"): pick a book, type a weekly or a one-time
// time, and add the "AutoOpen>" line. Its widget paths are handed back so the
// caller (and tests) can reach them.
#include <string>

class corvane;

namespace scheduler {

struct schedule_editor_widgets {
  std::string view;  // the toplevel
  std::string frame;
  std::string list_name;
  std::string listbox;
  std::string exists_books;  // list variable of the list box
  std::string info_frame;
  std::string info_name;  // "尚未選擇" / "目前已選擇:\n {}"
  std::string info_full;  // the help text
  std::string entry1;     // weekly form
  std::string entry_var1;
  std::string entry2;  // one-time form
  std::string entry_var2;
  std::string add_auto_btn;
};

// The ten lines of help beside the entries.
const std::string& schedule_editor_help_text();

// Builds one editor and returns at once. A failure while building ends it
// where it happened, leaving the window with what was already made.
schedule_editor_widgets build_schedule_editor(corvane& program);

}  // namespace scheduler
