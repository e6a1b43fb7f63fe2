#pragma once
// Helpers shared by the tests of the book operations and the book windows:
// window icons in the test's folder, driving a list box, capturing console
// lines, and looking at started processes.
#include <Magick++.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/child_processes.h"
#include "platform/scratch_folder.h"
#include "support/dialog_recorder.h"
#include "support/eventually.h"
#include "tk/call.h"
#include "tk/vars.h"

namespace book_test {

// The icons the two windows set, as small ICO files under root/assets.
inline void write_window_icons(const std::string& root) {
  static bool started = false;
  if (!started) {
    Magick::InitializeMagick(nullptr);
    started = true;
  }
  std::filesystem::create_directories(root + "/assets");
  for (const char* name : {"open_book.ico", "Corvane.ico"}) {
    Magick::Image icon(Magick::Geometry(16, 16), Magick::Color("orange"));
    icon.magick("ICO");
    icon.write(root + "/assets/" + name);
  }
}

// Chooses row n as a click would: the selection, then the virtual event.
inline void choose_row(const std::string& listbox, int n) {
  tk::call({listbox, "selection", "clear", "0", "end"});
  tk::call({listbox, "selection", "set", std::to_string(n)});
  tk::call({"event", "generate", listbox, "<<ListboxSelect>>"});
}

inline std::vector<std::string> listbox_rows(const std::string& listbox) {
  return tk::split_list(tk::call({listbox, "get", "0", "end"}));
}

inline std::string text_of(const std::string& widget) { return tk::call({widget, "cget", "-text"}); }

// Every "focus -force" request and every message box, in the order they
// happened. Tests look at the requests rather than at the keyboard focus
// itself, which another test program on the same display may take at any time.
inline void watch_focus(dialog_recorder& boxes) {
  if (tk::call({"info", "commands", "::corvane_test_real_focus"}).empty()) {
    tk::call({"rename", "focus", "::corvane_test_real_focus"});
    tk::call({"proc", "::focus", "args",
              "if {[lindex $args 0] eq \"-force\"} {lappend ::corvane_test_focus_trail \"focus $args\"}\n"
              "uplevel 1 [list ::corvane_test_real_focus {*}$args]"});
  }
  tk::set_list_var("::corvane_test_focus_trail", {});
  boxes.on_box([](const recorded_box&) { tk::call({"lappend", "::corvane_test_focus_trail", "box"}); });
}

inline std::vector<std::string> focus_trail() { return tk::get_list_var("::corvane_test_focus_trail"); }
inline void clear_focus_trail() { tk::set_list_var("::corvane_test_focus_trail", {}); }

// The last box was followed by a request that gives `view` the focus.
inline bool focus_returns_to(const std::string& view) {
  const std::vector<std::string> trail = focus_trail();
  return trail.size() >= 2 && trail[trail.size() - 2] == "box" && trail.back() == "focus -force " + view;
}

// Replaces a text box's whole text, as a user who selected all and typed would.
inline void type_into(const std::string& text_box, const std::string& text) {
  tk::call({text_box, "delete", "1.0", "end"});
  tk::call({text_box, "insert", "1.0", text});
}

// Runs fn with standard output captured; returns what was written.
inline std::string console_of(const std::function<void()>& fn) {
  ::testing::internal::CaptureStdout();
  try {
    fn();
  } catch (...) {
    ::testing::internal::GetCapturedStdout();
    throw;
  }
  return ::testing::internal::GetCapturedStdout();
}

// The environment, the recording book and the look at started processes are
// the platform tests' own helpers.
using platform_test::copy_executable;
using platform_test::proc_state;
using platform_test::read_proc_state;
using platform_test::record_run_program;
using platform_test::scoped_env;
using platform_test::zombie_children;
using test_support::eventually;

}  // namespace book_test
