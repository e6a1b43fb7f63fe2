#pragma once
// Shared by the hostile-input tests: a working folder with the window icons,
// books that record how they were started, and helpers that drive the book
// windows through their real widgets.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "dialogs/book_entry_window_support.h"
#include "platform/record_run_log.h"
#include "support/gui_fixture.h"
#include "tk/call.h"
#include "tk/vars.h"

namespace hostile {

// The line a book addition writes for these texts.
inline std::string book_line_of(const std::string& name, const std::string& path) {
  return "Add>{" + name + "}~{" + path + "}";
}

// The entry the reader makes of such a line: braces leave the name, braces and
// double quotes leave the path.
inline std::string without(std::string text, const std::string& chars) {
  std::string out;
  for (char c : text)
    if (chars.find(c) == std::string::npos) out += c;
  return out;
}
inline std::string name_as_read(const std::string& typed) { return without(typed, "{}"); }
inline std::string path_as_read(const std::string& typed) { return without(typed, "{}\""); }

inline std::string crlf_lines(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& l : lines) out += l + "\r\n";
  return out;
}

// Replaces a text box's whole text, as a user who selected all and typed would.
inline void type_into(const std::string& text_box, const std::string& text) {
  tk::call({text_box, "delete", "1.0", "end"});
  tk::call({text_box, "insert", "1.0", text});
}

inline double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

class hostile_test : public gui_test {
 protected:
  void SetUp() override {
    gui_test::SetUp();
    namespace fs = std::filesystem;
    // The icons every book window and the editor set, the program's own.
    fs::create_directory(dir->file("assets"));
    for (const char* name : {"open_book.ico", "Corvane.ico", "clock.ico"})
      fs::copy_file(fs::path(CORVANE_SOURCE_DIR) / "assets" / name, fs::path(dir->file("assets")) / name);
    runs = dir->file("runs.txt");
    out_env = std::make_unique<book_test::scoped_env>("RECORD_RUN_OUT", runs);
  }
  void TearDown() override {
    out_env.reset();
    gui_test::TearDown();
  }

  // All of the program's pictures, for tests that build the main window.
  void copy_every_picture() {
    namespace fs = std::filesystem;
    for (const auto& entry : fs::directory_iterator(fs::path(CORVANE_SOURCE_DIR) / "assets")) {
      const fs::path to = fs::path(dir->file("assets")) / entry.path().filename();
      if (entry.is_regular_file() && !fs::exists(to)) fs::copy_file(entry.path(), to);
    }
  }

  corvane& program_with(const std::string& config_bytes) {
    write_config(config_bytes);
    corvane& p = make_program();
    p.load_config();
    return p;
  }

  // A copy of the recording book at dir/<file_name>; returns its path.
  std::string book_at(const std::string& file_name) {
    const std::string path = dir->file(file_name);
    if (!std::filesystem::exists(path)) book_test::copy_executable(book_test::record_run_program(), path);
    return path;
  }

  // Nothing was ever run as a Tcl script: the marker a hostile name would
  // have made is in none of the folders the interpreter could have used.
  void expect_no_marker() {
    EXPECT_FALSE(std::filesystem::exists(dir->file("X")));
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::current_path() / "X"));
  }

  std::vector<std::string> names() { return program->books()->book_name_list; }
  std::vector<std::string> paths() { return program->books()->book_executable_list; }

  std::string runs;
  std::unique_ptr<book_test::scoped_env> out_env;
};

}  // namespace hostile
