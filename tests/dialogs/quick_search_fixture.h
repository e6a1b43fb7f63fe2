#pragma once
// The quick-search window opened on the default config.ini, with its icon in
// place and the folder chooser answered as the test says.
#include <string>

#include "common/paths.h"
#include "corvane.h"
#include "dialogs/quick_search_window.h"
#include "dialogs/search_cache_support.h"
#include "support/gui_fixture.h"

class quick_search_test : public gui_test {
 protected:
  void SetUp() override {
    gui_test::SetUp();
    test_windows::make_icon(join_path(root_dir, "assets/search_icon.ico"));
    write_config(std::string(default_config_data()));
    make_program();
  }

  // An empty `chosen` leaves the chooser unanswered, as a cancel would.
  dialogs::quick_search_parts open_with(const std::string& chosen) {
    if (!chosen.empty()) boxes->answer_directory(chosen);
    return dialogs::open_quick_search_window(*program);
  }
};
