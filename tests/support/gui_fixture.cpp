#include "support/gui_fixture.h"

#include <thread>

#include "common/paths.h"
#include "tk/call.h"
#include "tk/dialogs.h"
#include "tk/event_loop.h"
#include "tk/interp.h"

void gui_test::SetUp() {
  dir = std::make_unique<temp_dir>(true);
  root_dir = dir->path();
  config = join_path(root_dir, "config.ini");
  tk::set_dialogs(boxes);
}

void gui_test::TearDown() {
  // Windows of this test go with it, so tests run alone or in one process alike.
  if (tk::interp_exists() && tk::call({"winfo", "exists", "."}) == "1") {
    for (const auto& w : tk::split_list(tk::call({"winfo", "children", "."}))) {
      try {
        tk::call({"destroy", w});
      } catch (const tk::error&) {
      }
    }
  }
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

bool pump_until(const std::function<bool()>& pred, std::chrono::milliseconds deadline) {
  auto end = std::chrono::steady_clock::now() + deadline;
  while (!pred()) {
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
