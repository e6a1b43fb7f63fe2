/*
 * Gives each GUI test a temporary working folder holding config.ini, with the dialog recorder
 * installed as the toolkit's dialogs. TearDown undoes these steps in reverse. The free helpers
 * drive the Tk event loop from the test thread and read window state through tk::call.
 */
#include "support/gui_fixture.h"

#include <algorithm>
#include <filesystem>
#include <thread>

#include "common/paths.h"
#include "tk/call.h"
#include "tk/dialogs.h"
#include "tk/event_loop.h"
#include "tk/interp.h"

void gui_test::SetUp() {
  // Passing true moves the process's working directory into the folder, so relative paths used by
  // the program land there.
  dir = std::make_unique<temp_dir>(true);
  root_dir = dir->path();
  config = join_path(root_dir, "config.ini");
  tk::set_dialogs(boxes);
}

void gui_test::TearDown() {
  // Windows of this test go with it, so tests run alone or in one process alike.
  // A test that destroyed the main window (the program's end) left nothing.
  bool main_window_left = false;
  // A tk::error leaves main_window_left false, so the rest of the teardown still runs.
  try {
    main_window_left = tk::interp_exists() && tk::call({"winfo", "exists", "."}) == "1";
  } catch (const tk::error&) {
  }
  if (main_window_left) {
    for (const auto& w : tk::split_list(tk::call({"winfo", "children", "."}))) {
      // Each child is destroyed in its own try, so one failure does not stop the others.
      try {
        tk::call({"destroy", w});
      } catch (const tk::error&) {
      }
    }
  }
  // The program is destroyed while the recorder is still installed and the folder still exists;
  // only then are those two removed.
  program.reset();
  tk::set_dialogs(nullptr);
  dir.reset();
}

corvane& gui_test::make_program(std::vector<std::string> args) {
  program = std::make_unique<corvane>(startup_options{std::move(args), false});
  return *program;
}

void gui_test::write_config(const std::string& bytes) { write_bytes(config, bytes); }

std::string gui_test::read_config() { return read_bytes(config); }

namespace {
const std::filesystem::path program_assets = std::filesystem::path(CORVANE_SOURCE_DIR) / "assets";
}

void gui_test::copy_assets(const std::vector<std::string>& names) {
  namespace fs = std::filesystem;
  fs::create_directory(dir->file("assets"));
  // copy_file with default options fails when the target already exists, so a name must not be
  // copied twice.
  for (const std::string& name : names) fs::copy_file(program_assets / name, fs::path(dir->file("assets")) / name);
}

void gui_test::copy_all_assets() {
  namespace fs = std::filesystem;
  fs::create_directory(dir->file("assets"));
  for (const auto& entry : fs::directory_iterator(program_assets)) {
    const fs::path to = fs::path(dir->file("assets")) / entry.path().filename();
    // Existing files are skipped, so this can follow copy_assets. Subfolders are not copied.
    if (entry.is_regular_file() && !fs::exists(to)) fs::copy_file(entry.path(), to);
  }
}

bool pump_until(const std::function<bool()>& pred, std::chrono::milliseconds deadline) {
  auto end = std::chrono::steady_clock::now() + deadline;
  while (!pred()) {
    // On timeout this returns false without testing pred once more.
    if (std::chrono::steady_clock::now() > end) return false;
    tk::process_pending_events();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

void pump_for(std::chrono::milliseconds span) {
  auto end = std::chrono::steady_clock::now() + span;
  while (std::chrono::steady_clock::now() < end) {
    tk::process_pending_events();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

std::vector<std::string> new_root_children(const std::vector<std::string>& before) {
  std::vector<std::string> added;
  for (const std::string& w : tk::split_list(tk::call({"winfo", "children", "."})))
    if (std::find(before.begin(), before.end(), w) == before.end()) added.push_back(w);
  return added;
}

void expect_window_fits(const std::string& toplevel, int width, int height) {
  tk::call({"update", "idletasks"});
  const std::string geometry = tk::call({"wm", "geometry", toplevel});
  // Geometry reads like "400x300+10+20". The width is the text before 'x' (400), and stoi on
  // "300+10+20" stops at '+', giving 300.
  const int w = std::stoi(geometry.substr(0, geometry.find('x')));
  const int h = std::stoi(geometry.substr(geometry.find('x') + 1));
  EXPECT_GE(w, width) << toplevel;
  EXPECT_GE(h, height) << toplevel;
  // The window must also be at least its requested size, which can exceed the fixed size when the
  // fonts need more room.
  EXPECT_GE(w, std::stoi(tk::call({"winfo", "reqwidth", toplevel}))) << toplevel;
  EXPECT_GE(h, std::stoi(tk::call({"winfo", "reqheight", toplevel}))) << toplevel;
}
