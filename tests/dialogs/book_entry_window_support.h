#pragma once
// Helpers shared by the tests of the book operations and the book windows:
// window icons in the test's folder, driving a list box, capturing console
// lines, and looking at started processes.
#include <Magick++.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/dialog_recorder.h"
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

// Sets an environment variable for the life of the object.
class scoped_env {
 public:
  scoped_env(const char* name, const std::optional<std::string>& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value)
      setenv(name, value->c_str(), 1);
    else
      unsetenv(name);
  }
  ~scoped_env() {
    if (old_)
      setenv(name_.c_str(), old_->c_str(), 1);
    else
      unsetenv(name_.c_str());
  }
  scoped_env(const scoped_env&) = delete;
  scoped_env& operator=(const scoped_env&) = delete;

 private:
  std::string name_;
  std::optional<std::string> old_;
};

inline const std::string& record_run_program() {
  static const std::string path = std::string(CORVANE_TEST_PROGRAMS) + "/record_run";
  return path;
}

inline void copy_executable(const std::string& from, const std::string& to) {
  std::filesystem::copy_file(from, to);
  std::filesystem::permissions(to, std::filesystem::perms::owner_all | std::filesystem::perms::group_exec |
                                       std::filesystem::perms::others_exec);
}

struct proc_state {
  bool exists = false;
  char state = '?';
  long ppid = 0;
};

inline proc_state read_proc_state(long pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string text;
  if (!in || !std::getline(in, text)) return {};
  const auto close = text.rfind(')');
  if (close == std::string::npos || close + 4 >= text.size()) return {};
  proc_state result;
  result.exists = true;
  result.state = text[close + 2];
  result.ppid = std::stol(text.substr(close + 4));
  return result;
}

// Our own children that are zombies right now.
inline std::vector<long> zombie_children() {
  std::vector<long> zombies;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    const proc_state state = read_proc_state(std::stol(name));
    if (state.exists && state.ppid == getpid() && state.state == 'Z') zombies.push_back(std::stol(name));
  }
  return zombies;
}

// Polls until done() holds or a generous deadline passes; returns done().
inline bool eventually(const std::function<bool()>& done) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return done();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

}  // namespace book_test
