#pragma once
// Fixtures for tests that drive the book windows through their real widgets:
// a program built on the config text the test gives, the lists it holds, the
// two error boxes every book window shows, and the focus log.
#include <string>
#include <vector>

#include "corvane.h"
#include "dialogs/book_entry_window_support.h"
#include "support/dialog_recorder.h"
#include "support/gui_fixture.h"
#include "tk/call.h"

namespace book_test {

inline const recorded_box no_book_box{"error", "錯誤", "無可用電子書。"};
inline const recorded_box not_found_box{"error", "錯誤", "無法找到指定的電子書對應目錄。"};

inline std::string option(const std::string& widget, const char* name) { return tk::call({widget, "cget", name}); }

// The value of one option in `pack info`.
inline std::string packed(const std::string& widget, const std::string& name) {
  const std::vector<std::string> info = tk::split_list(tk::call({"pack", "info", widget}));
  for (std::size_t i = 0; i + 1 < info.size(); i += 2)
    if (info[i] == name) return info[i + 1];
  return "?";
}

// Helpers only; each derived fixture puts its own icons in place.
class book_program_test : public gui_test {
 protected:
  corvane& program_with(const std::string& config_bytes) {
    write_config(config_bytes);
    corvane& p = make_program();
    p.load_config();
    return p;
  }
  // From here on, focus requests and boxes are logged in order.
  void start_focus_log() { watch_focus(*boxes); }

  std::vector<std::string> names() { return program->books()->book_name_list; }
  std::vector<std::string> paths() { return program->books()->book_executable_list; }
};

// With small generated icons where the book windows look for theirs.
class book_window_test : public book_program_test {
 protected:
  void SetUp() override {
    book_program_test::SetUp();
    write_window_icons(dir->path());
  }
};

}  // namespace book_test
