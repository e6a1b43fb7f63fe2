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
#include "dialogs/book_window_fixture.h"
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

// The book-window helpers every hostile test drives the windows with; a test
// takes them all with `using namespace hostile;`.
using book_test::choose_row;
using book_test::console_of;
using book_test::listbox_rows;
using book_test::text_of;
using book_test::type_into;
using strings = std::vector<std::string>;

inline double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

class hostile_test : public book_test::book_program_test {
 protected:
  void SetUp() override {
    book_program_test::SetUp();
    // The icons every book window and the editor set, the program's own.
    copy_assets({"open_book.ico", "Corvane.ico", "clock.ico"});
    runs = dir->file("runs.txt");
    out_env = std::make_unique<book_test::scoped_env>("RECORD_RUN_OUT", runs);
  }
  void TearDown() override {
    out_env.reset();
    book_program_test::TearDown();
  }

  // All of the program's pictures, for tests that build the main window.
  void copy_every_picture() { copy_all_assets(); }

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

  std::string runs;
  std::unique_ptr<book_test::scoped_env> out_env;
};

}  // namespace hostile
